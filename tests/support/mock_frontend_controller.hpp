/*
 * Turns each controller call into a GoogleMock method, so a test can script its result with
 * ON_CALL or check its arguments with EXPECT_CALL. Pages may call it from worker threads, so
 * actions that record or hold a call must do their own locking, as DetailsRequests and CallGate
 * do.
 */
#pragma once

// One GoogleMock FrontendController for every test of the window and its
// pages. NiceMock<MockFrontendController> answers unexpected calls with
// default values (errors for Result, false for DaemonStatus).

#include <gmock/gmock.h>

#include "core/ports.hpp"

namespace store::testing {

// The override on each line makes a changed signature in FrontendController a compile error here.
// A new pure virtual method there needs a line here too, or tests cannot create the mock.
class MockFrontendController : public FrontendController {
public:
    // Status is written with its namespace because the mocked method Status() below hides the
    // type's name inside this class.
    MOCK_METHOD(store::Status, AcceptNixLicense, (const Context&, const Scope&, const std::vector<std::string>&),
                (override));
    // Matchers go by position: backend and scope come before the two strings here, while Install
    // and its like take the string first.
    MOCK_METHOD(Result<bool>, AddRepository,
                (const Context&, const Backend&, const Scope&, const std::string&, const std::string&), (override));
    MOCK_METHOD(Result<std::string>, ApplyAllUpdates, (const Context&, const Scope&), (override));
    MOCK_METHOD(Result<std::string>, ApplyUpdate, (const Context&, const std::string&, const Backend&, const Scope&),
                (override));
    MOCK_METHOD(void, CheckUpdates, (const Context&, const Scope&), (override));
    MOCK_METHOD(store::Status, Clean, (const Context&, const Scope&), (override));
    MOCK_METHOD(store::Status, Close, (), (override));
    MOCK_METHOD(Result<DaemonSettings>, GetDaemonSettings, (const Context&, const Scope&), (override));
    // Returns nothing, so a test sees only the call and its arguments. The name has no overloads,
    // which lets DetailsRequests write ON_CALL without listing matchers.
    MOCK_METHOD(void, GetDetails, (const Context&, const std::string&, const Backend&, const Scope&), (override));
    MOCK_METHOD(Result<EffectivePriority>, GetPriority, (const Context&, const Scope&), (override));
    MOCK_METHOD(Result<std::string>, Install, (const Context&, const std::string&, const Backend&, const Scope&),
                (override));
    MOCK_METHOD(Result<std::string>, InstallFlatpakref, (const Context&, const std::string&, const Scope&), (override));
    MOCK_METHOD(Result<std::vector<AddonSummary>>, ListAddons,
                (const Context&, const std::string&, const Backend&, const Scope&), (override));
    MOCK_METHOD(void, ListBackends, (const Context&), (override));
    MOCK_METHOD(Result<std::vector<CategoryCount>>, ListCategories, (const Context&), (override));
    MOCK_METHOD(void, ListInstalled, (const Context&, const Scope&), (override));
    MOCK_METHOD(void, ListRepositories, (const Context&, const Backend&, const Scope&), (override));
    // The type needs its namespace for the same reason as store::Status: the method OSStatus below
    // has the same name.
    MOCK_METHOD(Result<store::OSStatus>, OSCheckUpgrade, (const Context&), (override));
    MOCK_METHOD(Result<std::string>, OSRollback, (const Context&), (override));
    MOCK_METHOD(Result<store::OSStatus>, OSStatus, (const Context&), (override));
    MOCK_METHOD(Result<std::string>, OSSwitchChannel, (const Context&, const OSChannel&), (override));
    MOCK_METHOD(Result<std::string>, OSUpgrade, (const Context&), (override));
    MOCK_METHOD(store::Status, Reboot, (const Context&), (override));
    MOCK_METHOD(Result<bool>, RemoveRepository, (const Context&, const Backend&, const Scope&, const std::string&),
                (override));
    MOCK_METHOD(void, Search, (const Context&, const SearchQuery&), (override));
    MOCK_METHOD(void, SearchByCategory, (const Context&, const Category&), (override));
    MOCK_METHOD(store::Status, SetAppImageGitHubToken, (const Context&, const Scope&, const std::string&), (override));
    MOCK_METHOD(store::Status, SetDaemonSettings, (const Context&, const Scope&, const DaemonSettings&), (override));
    MOCK_METHOD(store::Status, SetPriority, (const Context&, const Scope&, const Priority&), (override));
    MOCK_METHOD(DaemonStatus, Status, (), (override));
    MOCK_METHOD(Result<std::string>, Uninstall, (const Context&, const std::string&, const Backend&, const Scope&),
                (override));
};

}  // namespace store::testing
