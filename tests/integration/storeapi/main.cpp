// The test program's entry: starts the private buses and the stand-in daemons
// before the first test, so that every client of the process meets them.

#include <gtest/gtest.h>

#include <optional>

#include "daemons.hpp"
#include "support/private_bus.hpp"

namespace store::testing {

namespace {

class DaemonsEnvironment : public ::testing::Environment {
public:
    // A failed ASSERT returns from here with daemons_ still empty. GoogleTest then runs no tests
    // but still calls TearDown.
    void SetUp() override {
        auto session = PrivateBus::start(PrivateBus::Kind::Session);
        ASSERT_TRUE(session) << session.error().text();
        auto system = PrivateBus::start(PrivateBus::Kind::System);
        ASSERT_TRUE(system) << system.error().text();
        session_.emplace(std::move(*session));
        system_.emplace(std::move(*system));

        auto systemDaemon = ScriptedService::start(system_->address(), SystemName,
                                                   {{SystemPath, SystemName}, {SystemOSPath, SystemOSInterface}});
        ASSERT_TRUE(systemDaemon) << systemDaemon.error().text();
        auto userDaemon = ScriptedService::start(session_->address(), UserName, {{UserPath, UserName}});
        ASSERT_TRUE(userDaemon) << userDaemon.error().text();
        systemDaemon_ = std::move(*systemDaemon);
        userDaemon_ = std::move(*userDaemon);
        // The two services are held by reference but the addresses are copied into strings, so
        // systemAddress stays readable after stopSystemBus().
        daemons_.emplace(*systemDaemon_, *userDaemon_, session_->address(), system_->address());
    }

    // The services go before the buses because they release their names over them. Resetting an
    // empty member does nothing, so this also works after a partial SetUp or stopSystemBus().
    void TearDown() override {
        daemons_.reset();
        systemDaemon_.reset();
        userDaemon_.reset();
        system_.reset();
        session_.reset();
    }

    Daemons& daemons() { return *daemons_; }
    // Ends only the bus. The service object stays until TearDown, so daemons().system remains a
    // valid reference.
    void stopSystemBus() { system_.reset(); }

private:
    std::optional<PrivateBus> session_;
    std::optional<PrivateBus> system_;
    std::unique_ptr<ScriptedService> systemDaemon_;
    std::unique_ptr<ScriptedService> userDaemon_;
    std::optional<Daemons> daemons_;
};

DaemonsEnvironment* environment = nullptr;

}  // namespace

Daemons& daemons() { return environment->daemons(); }

void stopSystemBus() { environment->stopSystemBus(); }

}  // namespace store::testing

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest takes ownership at registration and deletes the object itself.
    store::testing::environment = new store::testing::DaemonsEnvironment;
    ::testing::AddGlobalTestEnvironment(store::testing::environment);
    return RUN_ALL_TESTS();
}
