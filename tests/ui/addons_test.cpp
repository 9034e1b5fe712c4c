// The add-on rows: their texts, their button through an install's progress and
// outcome, and a start that fails; on the app page, the scope they are listed in.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/fake_host.hpp"
#include "support/mock_frontend_controller.hpp"
#include "support/ui_helpers.hpp"
#include "ui/widgets/addon_list.hpp"
#include "ui/app_page/app_page.hpp"

namespace store::testing {
namespace {

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

struct AddonsTest : ::testing::Test {
    FakeHost host;
    std::shared_ptr<NiceMock<MockFrontendController>> ctrl = std::make_shared<NiceMock<MockFrontendController>>();
    // Sinking the floating reference makes the fixture an owner, so the list stays valid until the
    // destructor's unref.
    GtkListBox* list = GTK_LIST_BOX(g_object_ref_sink(gtk_list_box_new()));

    AddonsTest() { host.ctrl = ctrl; }
    // The loop is drained in the destructor's body, while host and ctrl still exist, so closures
    // already posted do not run after those members are gone.
    ~AddonsTest() override {
        g_object_unref(list);
        drainMainLoop();
    }

    static std::string label(GtkButton* button) { return gtk_button_get_label(button); }
    static bool sensitive(GtkButton* button) { return gtk_widget_get_sensitive(GTK_WIDGET(button)); }
};

Package parent() {
    Package p;
    p.ID = p.AppID = "org.a.App";
    p.Name = "App";
    p.Backend = "flatpak";
    return p;
}

// Drives one list through a chain of operations and reads the same button after each, so a step's
// expected label can depend on the step before it.
TEST_F(AddonsTest, RowsFollowProgressAndOutcome) {
    ui::AddonList addons(host, parent(), "system");
    addons.fill(list, {{.ID = "org.a.App.Plugin", .Name = "<b>Plugin</b>"}, {.ID = "org.a.App.Other", .Installed = true}});
    GtkButton* plugin = addons.button("org.a.App.Plugin");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(label(plugin), "Install");
    EXPECT_EQ(label(addons.button("org.a.App.Other")), "Remove");
    // The name is shown as it is, not as markup.
    EXPECT_NE(findLabel(GTK_WIDGET(list), "<b>Plugin</b>"), nullptr);

    struct Step {
        OperationView op;
        bool done;
        const char* label;
        bool sensitive;
    };
    // The order matters. Progress of 0.9 for another package must leave the 50% of the first step
    // standing, and a failure must bring back Install. Progress of 0.999 reads 99%, so the
    // percentage is cut off and not rounded up to 100. The uninstall steps need the completed
    // install before them.
    const Step steps[] = {
        {{.Type = "install", .PackageID = "org.a.App.Plugin", .Progress = 0.5}, false, "Installing 50%", false},
        {{.Type = "install", .PackageID = "org.a.App.Elsewhere", .Progress = 0.9}, false, "Installing 50%", false},
        {{.Type = "install", .PackageID = "org.a.App.Plugin", .State = "failed"}, true, "Install", true},
        {{.Type = "install", .PackageID = "org.a.App.Plugin", .Progress = 0.999}, false, "Installing 99%", false},
        {{.Type = "install", .PackageID = "org.a.App.Plugin", .State = "completed"}, true, "Remove", true},
        {{.Type = "uninstall", .PackageID = "org.a.App.Plugin", .Progress = 0.25}, false, "Removing 25%", false},
        {{.Type = "uninstall", .PackageID = "org.a.App.Plugin", .State = "completed"}, true, "Install", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        addons.onOperation(step.op, step.done);
        EXPECT_EQ(label(plugin), step.label);
        EXPECT_EQ(sensitive(plugin), step.sensitive);
    }
}

// The controller refuses the install, and the row must leave its busy state without an operation
// ever being reported to it.
TEST_F(AddonsTest, AFailedStartGivesTheButtonBack) {
    EXPECT_CALL(*ctrl, Install(_, "org.a.App.Plugin", "flatpak", "system"))
        .WillOnce(Return(std::unexpected(Error("install: no route"))));
    ui::AddonList addons(host, parent(), "system");
    addons.fill(list, {{.ID = "org.a.App.Plugin", .Name = "Plugin"}});
    GtkButton* plugin = addons.button("org.a.App.Plugin");
    g_signal_emit_by_name(plugin, "clicked");
    // Read before the main loop runs again, so this sees the label the click itself set.
    EXPECT_EQ(label(plugin), "Installing...");
    // runUntil asks before it iterates: a button left sensitive by the click would end this wait
    // at once, and the label check below could then still meet the busy label.
    ASSERT_TRUE(runUntil([&] { return sensitive(plugin); }));
    EXPECT_EQ(label(plugin), "Install");
}

TEST_F(AddonsTest, ThePageListsAddOnsWhereTheAppIsInstalled) {
    // Installed for all users: the add-ons are asked of the system daemon.
    EXPECT_CALL(*ctrl, ListAddons(_, "org.a.App", "flatpak", "system"))
        .WillOnce(Return(std::vector<AddonSummary>{{.ID = "org.a.App.Plugin", .Name = "Plugin", .Installed = true}}));
    ui::AppPage page(host);
    SearchResult result;
    // Assigns only the Package part of the hit; the fields that SearchResult adds are set one by
    // one below.
    static_cast<Package&>(result) = parent();
    result.AddonCount = 1;
    result.Installed = true;
    result.Sources = {{.Backend = "flatpak", .Ref = "org.a.App", .Installed = true, .Scope = "system"}};
    page.Show(result);
    ui::AddonsSection& addons = page.addons();
    // The list may not exist yet when Show returns, so the wait covers both the list and its row.
    ASSERT_TRUE(runUntil([&] { return addons.list() != nullptr && addons.list()->button("org.a.App.Plugin"); }));
    // The summary says Installed, hence Remove; the scope comes from the hit's one installed
    // source.
    EXPECT_EQ(label(addons.list()->button("org.a.App.Plugin")), "Remove");
    EXPECT_EQ(addons.list()->scope(), "system");
}

}  // namespace
}  // namespace store::testing
