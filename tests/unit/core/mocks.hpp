#pragma once

// GoogleMock fakes of the core's ports.

#include <gmock/gmock.h>

#include "core/ports.hpp"

namespace store::testing {

// No method takes a scope, so tests show routing by which object of this type gets the call.
class MockStoreClient : public StoreClient {
public:
    // The override on the mocked methods ties them to the port: when a signature there changes,
    // this header stops compiling instead of leaving a mock that is never called.
    MOCK_METHOD(store::Status, AcceptNixLicense, (const Context&, const std::vector<std::string>&), (override));
    MOCK_METHOD(Result<bool>, AddRepository, (const Context&, const Backend&, const std::string&, const std::string&),
                (override));
    MOCK_METHOD(Result<std::string>, ApplyAllUpdates, (const Context&), (override));
    MOCK_METHOD(Result<std::string>, ApplyUpdate, (const Context&, const std::string&, const Backend&), (override));
    MOCK_METHOD(Result<std::vector<UpdateInfo>>, CheckUpdates, (const Context&), (override));
    MOCK_METHOD(store::Status, Clean, (const Context&), (override));
    MOCK_METHOD(store::Status, Close, (), (override));
    MOCK_METHOD(Result<DaemonSettings>, GetDaemonSettings, (const Context&), (override));
    MOCK_METHOD(Result<Package>, GetDetails, (const Context&, const std::string&, const Backend&), (override));
    MOCK_METHOD(Result<EffectivePriority>, GetPriority, (const Context&), (override));
    MOCK_METHOD(Result<std::string>, Install, (const Context&, const std::string&, const Backend&), (override));
    MOCK_METHOD(Result<std::string>, InstallFlatpakref, (const Context&, const std::string&), (override));
    MOCK_METHOD(bool, IsAvailable, (), (override));
    MOCK_METHOD(Result<std::vector<AddonSummary>>, ListAddons, (const Context&, const std::string&, const Backend&),
                (override));
    MOCK_METHOD(Result<std::vector<BackendInfo>>, ListBackends, (const Context&), (override));
    MOCK_METHOD(Result<std::vector<CategoryCount>>, ListCategories, (const Context&), (override));
    MOCK_METHOD(Result<std::vector<EntryDuplicate>>, ListEntryDuplicates, (const Context&), (override));
    MOCK_METHOD(Result<std::vector<InstalledPackage>>, ListInstalled, (const Context&), (override));
    MOCK_METHOD(Result<std::vector<Repository>>, ListRepositories, (const Context&, const Backend&), (override));
    MOCK_METHOD(Result<bool>, RemoveRepository, (const Context&, const Backend&, const std::string&), (override));
    MOCK_METHOD(Result<std::vector<SearchResult>>, Search, (const Context&, const std::string&), (override));
    MOCK_METHOD(Result<std::vector<SearchResult>>, SearchByCategory, (const Context&, const Category&), (override));
    MOCK_METHOD(store::Status, SetAppImageGitHubToken, (const Context&, const std::string&), (override));
    MOCK_METHOD(store::Status, SetDaemonSettings, (const Context&, const DaemonSettings&), (override));
    MOCK_METHOD(store::Status, SetPriority, (const Context&, const Priority&), (override));
    // The handler order here is the order in which CapturedHandlers is filled below; change both
    // together.
    MOCK_METHOD(store::Status, SubscribeOperations,
                (OperationProgressHandler, OperationCompletedHandler, UpdatesAvailableHandler, LicenseRequiredHandler,
                 NameOwnerHandler),
                (override));
    MOCK_METHOD(Result<std::string>, Uninstall, (const Context&, const std::string&, const Backend&), (override));
};

class MockOSClient : public OSClient {
public:
    MOCK_METHOD(Result<OSStatus>, CheckUpgrade, (const Context&), (override));
    MOCK_METHOD(store::Status, Close, (), (override));
    // Without an action set, gmock returns false for a bool, so a test that needs an answering OS
    // manager has to set this one, as the OS tests do with ON_CALL.
    MOCK_METHOD(bool, IsAvailable, (), (override));
    MOCK_METHOD(Result<std::string>, Rollback, (const Context&), (override));
    // Inside this class the method's name hides the type Status, which is why the return types
    // beside it are written store::Status.
    MOCK_METHOD(Result<OSStatus>, Status, (const Context&), (override));
    MOCK_METHOD(store::Status, SubscribeOperations,
                (OperationProgressHandler, OperationCompletedHandler, UpdatesAvailableHandler, LicenseRequiredHandler,
                 NameOwnerHandler),
                (override));
    // The returned string is the operation's ID. The controller tracks the operation under it, and
    // the completed handler later names it again.
    MOCK_METHOD(Result<std::string>, SwitchChannel, (const Context&, const OSChannel&), (override));
    MOCK_METHOD(Result<std::string>, Upgrade, (const Context&), (override));
};

// These methods return nothing, so they need no action, only expectations. Views and lists arrive
// by value, so a test can keep one with SaveArg<0> and look at it after the call has ended.
class MockPresenter : public Presenter {
public:
    MOCK_METHOD(void, LicenseRequired, (OperationView, std::vector<std::string>), (override));
    MOCK_METHOD(void, OperationCompleted, (OperationView), (override));
    MOCK_METHOD(void, OperationProgress, (OperationView), (override));
    MOCK_METHOD(void, OperationStarted, (OperationView), (override));
    MOCK_METHOD(void, ShowBackends, (std::vector<BackendInfo>), (override));
    MOCK_METHOD(void, ShowDaemonStatus, (DaemonStatus), (override));
    MOCK_METHOD(void, ShowDetails, (Package), (override));
    MOCK_METHOD(void, ShowEntryDuplicates, (std::vector<EntryDuplicate>), (override));
    MOCK_METHOD(void, ShowError, (std::string), (override));
    MOCK_METHOD(void, ShowInstalled, (std::vector<InstalledPackage>), (override));
    MOCK_METHOD(void, ShowMessage, (std::string), (override));
    MOCK_METHOD(void, ShowRepositories, (Backend, std::vector<Repository>), (override));
    MOCK_METHOD(void, ShowSearchResults, (std::vector<SearchResult>), (override));
    MOCK_METHOD(void, ShowUpdates, (std::vector<UpdateInfo>), (override));
    MOCK_METHOD(void, UpdatesAvailable, (Scope, std::uint32_t), (override));
};

// The handlers a controller gave one client when it subscribed.
struct CapturedHandlers {
    // The members are filled by position, so their order must match the parameters of
    // SubscribeOperations. They stay empty until a controller has subscribed, and a test may call
    // them only after that.
    OperationProgressHandler progress;
    OperationCompletedHandler completed;
    UpdatesAvailableHandler updatesAvailable;
    LicenseRequiredHandler licenseRequired;
    NameOwnerHandler ownerChanged;
};

// Makes the client's subscription store its handlers in into.
template <class Mock>
void captureSubscription(Mock& client, CapturedHandlers& into) {
    // WillOnce with no other count means exactly one subscription: none at all fails the test, and
    // so does a second. The lambda holds a reference to into, not a copy, so a local that ends
    // before the subscription would be written to after its life.
    EXPECT_CALL(client, SubscribeOperations)
        .WillOnce([&into](OperationProgressHandler p, OperationCompletedHandler c, UpdatesAvailableHandler u,
                          LicenseRequiredHandler l, NameOwnerHandler o) {
            // Replaces all five handlers at once, then reports success, so the controller sees a
            // subscription that worked.
            into = {std::move(p), std::move(c), std::move(u), std::move(l), std::move(o)};
            return store::Status{};
        });
}

}  // namespace store::testing
