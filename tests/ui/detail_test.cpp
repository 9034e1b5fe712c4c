// The app page on a fake host: which details replies it takes, what each
// section shows, which release it marks installed, where a removal goes, and
// its description's links.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "support/details_requests.hpp"
#include "support/fake_host.hpp"
#include "support/mock_frontend_controller.hpp"
#include "support/ui_helpers.hpp"
#include "ui/widgets/description_view.hpp"
#include "ui/app_page/app_page.hpp"
#include "ui/shell/style.hpp"

namespace store::testing {
namespace {

using ::testing::_;
using ::testing::NiceMock;

// Compares the text as displayed, whereas findLabel compares the label's source string, which
// still holds any markup.
GtkWidget* findText(GtkWidget* root, const std::string& text) {
    return findWidget(root, [&](GtkWidget* w) { return GTK_IS_LABEL(w) && text == gtk_label_get_text(GTK_LABEL(w)); });
}

// The match counts and then answers false, so findWidget goes through the whole tree instead of
// stopping at the first hit. Labels that are hidden, or inside something hidden, are not counted.
int countText(GtkWidget* root, const std::string& text) {
    int count = 0;
    findWidget(root, [&](GtkWidget* w) {
        if (GTK_IS_LABEL(w) && gtk_widget_is_visible(w) && text == gtk_label_get_text(GTK_LABEL(w))) ++count;
        return false;
    });
    return count;
}

// A hit that is not installed, with this user's flatpak source before the system's apt one. The
// offered version 4.2.0 is also the newest release and 4.1.0 the older one; the tests of the
// installed marks rest on these two numbers.
SearchResult tidewater() {
    SearchResult result;
    result.ID = "org.tidewater.Tidewater";
    result.AppID = result.ID;
    result.Name = "Tidewater";
    result.Summary = "Play your music library by mood";
    result.Version = "4.2.0";
    result.Backend = "flatpak";
    result.License = "GPL-3.0-or-later";
    result.Homepage = "https://tidewater.example/";
    result.InstalledSize = 41943040;
    result.RecentDownloads = 182400;
    result.Sources = {{.Backend = "flatpak", .Ref = "org.tidewater.Tidewater", .Version = "4.2.0", .Scope = "user"},
                      {.Backend = "apt", .Ref = "tidewater", .Version = "4.1.0", .Scope = "system"}};
    result.AppStream = store::AppStream{
        .Developer = "Tidewater Audio Guild",
        .Categories = {"AudioVideo", "Music"},
        .Releases = {{"4.2.0", "2026-11-28", "<p>Mood mixes</p><ul><li>Faster scans</li></ul>"},
                     {"4.1.0", "2026-07-02", "<p>A new queue panel</p>"}},
        .ContentRatingAge = 12,
        .OriginRemote = "flathub",
        .Paragraphs = {"Tidewater turns songs into a **library**.", "Learn more at https://tidewater.example/guide."},
        .DonationURL = "https://tidewater.example/donate",
        .Verified = true,
    };
    return result;
}

struct AppPageTest : ::testing::Test {
    FakeHost host;
    std::shared_ptr<NiceMock<MockFrontendController>> ctrl = std::make_shared<NiceMock<MockFrontendController>>();
    // Built from *ctrl, so it must stay declared after ctrl.
    DetailsRequests requests{*ctrl};
    // How many details requests the test has caused so far. A test also raises it by hand where
    // the page asks again on its own; TearDown waits for this number.
    std::size_t shown = 0;

    void SetUp() override {
        host.ctrl = ctrl;
        gtk_window_present(host.gtkWindow());
    }
    // Each Show asks for details on a pool thread, which a loaded machine may
    // run after the test: a test ends once every request has been made.
    void TearDown() override { EXPECT_TRUE(requests.waitFor(shown)); }
    // Tidewater is to be removed from the user daemon, once; removed turns
    // true when the removal is asked for.
    void expectTidewaterRemoved(std::atomic<bool>& removed) {
        // Other arguments or a second call fail the test. The action runs on whichever thread
        // calls the controller, hence the atomic, and it writes through a reference, so a test
        // must wait for removed before that variable goes out of scope.
        EXPECT_CALL(*ctrl, Uninstall(_, "org.tidewater.Tidewater", "flatpak", "user"))
            .WillOnce([&removed](const Context&, const std::string&, const Backend&, const Scope&) {
                removed = true;
                return Result<std::string>("op");
            });
    }
    // Tests open apps through this and not through page.Show, so that the request is counted for
    // TearDown.
    void show(ui::AppPage& page, const SearchResult& result) {
        page.Show(result);
        ++shown;
    }
    GtkWidget* root(ui::AppPage& page) { return GTK_WIDGET(page.page()); }
};

TEST_F(AppPageTest, AsksTheFirstSourceAndKeepsOnlyItsOwnLatestReply) {
    ui::AppPage page(host);
    page.attach(host.navigation());
    show(page, tidewater());
    auto first = requests.tagOf(0);
    // The hit has two sources; the request must carry the ref, backend and scope of the first, the
    // user's flatpak.
    EXPECT_EQ(requests.at(0), std::make_tuple(first, std::string("org.tidewater.Tidewater"), std::string("flatpak"),
                                              std::string("user")));
    EXPECT_EQ(adw_navigation_view_get_visible_page(host.navigation()), page.page());
    EXPECT_NE(findText(root(page), "by Tidewater Audio Guild"), nullptr);

    Package reply = tidewater();
    reply.ID = "tidewater";  // the apt source's ref: still this app
    reply.AppID.clear();
    reply.Summary = "From the daemon";
    struct Step {
        const char* what;
        RequestTokens::Token tag;
        std::string id;
        bool taken;
    };
    // The two refused replies come before the accepted one: once "From the daemon" is on the page,
    // a later refusal could not be told from an acceptance. The first step has a fitting id but no
    // fitting tag, the second the reverse.
    const Step steps[] = {
        {"another page's request", RequestTokens::None, "tidewater", false},
        {"another app", first, "org.other.App", false},
        {"a source's ref", first, "tidewater", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        reply.ID = step.id;
        page.Apply(step.tag, reply);
        EXPECT_EQ(findText(root(page), "From the daemon") != nullptr, step.taken);
    }

    // Opening another app makes the first request's late reply stale.
    SearchResult other = tidewater();
    other.Summary = "Second app";
    show(page, other);
    requests.tagOf(1);
    reply.Summary = "Late reply";
    // The reply carries an id this page has just accepted, so only its old tag can be the reason
    // to drop it.
    page.Apply(first, reply);
    EXPECT_EQ(findText(root(page), "Late reply"), nullptr);
    EXPECT_NE(findText(root(page), "Second app"), nullptr);
}

// "Installed" marks, on the page (less the size tile's caption) and in the
// version history.
std::pair<int, int> installedMarks(FakeHost& host, ui::AppPage& page) {
    // The size tile's caption also reads "Installed" and is taken off: two visible labels give one
    // mark.
    int onPage = countText(GTK_WIDGET(page.page()), "Installed") - 1;
    auto* row = findWidget(GTK_WIDGET(page.page()), [](GtkWidget* w) { return ADW_IS_BUTTON_ROW(w); });
    // Both ways of not reaching the history give -1, which no expected pair holds, so the caller's
    // comparison fails instead of passing for zero marks.
    if (row == nullptr) return {onPage, -1};
    g_signal_emit_by_name(row, "activated");
    AdwNavigationPage* history = adw_navigation_view_get_visible_page(host.navigation());
    if (history == page.page()) return {onPage, -1};
    EXPECT_STREQ(adw_navigation_page_get_title(history), "Tidewater Releases");
    int inHistory = countText(GTK_WIDGET(history), "Installed");
    // Goes back to the app page, so that the next call finds it on top again.
    adw_navigation_view_pop(host.navigation());
    drainMainLoop();
    return {onPage, inHistory};
}

TEST_F(AppPageTest, TheInstalledSourcesReleaseIsMarked) {
    struct Case {
        const char* what;
        bool installed;
        std::string sourceVersion;
        std::pair<int, int> marks;
    };
    // The first number is for the page, the second for the history. With 4.1.0 installed the page,
    // which shows 4.2.0, has no mark while the history marks the older entry: {0, 1}. An empty
    // version matches no release. In the last case 4.1.0 is only what the source offers, so
    // nothing is marked.
    const Case cases[] = {
        // The hit offers 4.2.0; an update is pending for the 4.1.0 installed.
        {"an older version installed", true, "4.1.0", {0, 1}},
        {"the newest installed", true, "4.2.0", {1, 1}},
        {"installed, version unknown", true, "", {0, 0}},
        {"not installed", false, "4.1.0", {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::AppPage page(host);
        page.attach(host.navigation());
        SearchResult result = tidewater();
        result.Installed = c.installed;
        result.Sources[0].Installed = c.installed;
        result.Sources[0].Version = c.sourceVersion;
        show(page, result);
        EXPECT_EQ(installedMarks(host, page), c.marks);
        // The host and its navigation last for all the cases while the page ends with this one, so
        // the page is left first.
        adw_navigation_view_pop(host.navigation());
        drainMainLoop();
    }
}

TEST_F(AppPageTest, AnInstallOrRemovalThatCompletesMovesTheMark) {
    ui::AppPage page(host);
    page.attach(host.navigation());
    show(page, tidewater());
    ASSERT_EQ(installedMarks(host, page), std::make_pair(0, 0));
    struct Step {
        const char* type;
        std::pair<int, int> marks;
    };
    // The steps share one page, so the uninstall has to take away what the install marked. The
    // operation names no version, yet {1, 1} is expected: a completed install counts as the newest
    // release, 4.2.0.
    for (const Step& step : {Step{"install", {1, 1}}, Step{"uninstall", {0, 0}}}) {
        SCOPED_TRACE(step.type);
        page.OperationCompleted({.Type = step.type,
                                 .Scope = "user",
                                 .Backend = "flatpak",
                                 .PackageID = "org.tidewater.Tidewater",
                                 .State = "completed"});
        EXPECT_EQ(installedMarks(host, page), step.marks);
    }
    ++shown;  // the fresh details asked for after the install
}

TEST_F(AppPageTest, SectionsWithNothingToShowAreHidden) {
    ui::AppPage page(host);
    // Fills the sections first, so the second hit has to hide them again on the same page;
    // starting with the bare hit would not show that old content goes away.
    show(page, tidewater());
    SearchResult bare;
    bare.ID = "barefile";
    bare.Name = "Barefile";
    bare.Backend = "apt";
    bare.Description = "Lists files.";
    show(page, bare);
    for (const char* gone : {"by Tidewater Audio Guild", "What's New", "Music", "Support", "Links", "Age"}) {
        EXPECT_EQ(countText(root(page), gone), 0) << gone;
    }
    EXPECT_EQ(countText(root(page), "apt"), 2);  // the meta line and the source tile
}

// The trash button of the installed state.
GtkWidget* trashButton(ui::AppPage& page) {
    // Found by its tooltip; g_strcmp0 copes with buttons that have none. The result is null when
    // the control offers no removal, and the pointer is borrowed, so it can dangle once the
    // control is rebuilt.
    return findWidget(page.installControl().widget(), [](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && g_strcmp0(gtk_widget_get_tooltip_text(w), "Uninstall") == 0;
    });
}

// Opens the question from one trash button, has the control replaced while it is open, and then
// confirms. The button now on screen must turn busy, not the one that was clicked.
TEST_F(AppPageTest, AConfirmedUninstallBusiesTheButtonOnScreen) {
    std::atomic<bool> removed = false;
    expectTidewaterRemoved(removed);
    ui::AppPage page(host);
    SearchResult result = tidewater();
    result.Installed = true;
    result.Sources[0].Installed = true;
    show(page, result);
    GtkWidget* clicked = trashButton(page);
    ASSERT_NE(clicked, nullptr);
    // Keeps the replaced button alive. Its address then cannot be used again for the new one,
    // which the comparison below relies on, and its sensitivity can still be read at the end.
    g_object_ref(clicked);
    g_signal_emit_by_name(clicked, "clicked");
    AdwDialog* dialog = adw_window_get_visible_dialog(ADW_WINDOW(host.gtkWindow()));
    ASSERT_NE(dialog, nullptr);

    // An update of the app ends while the question is open: a new control.
    page.OperationCompleted(
        {.Type = "update", .Backend = "flatpak", .PackageID = "org.tidewater.Tidewater", .State = "completed"});
    ASSERT_NE(trashButton(page), clicked);
    // Emits the answer as a click would and then closes the dialog, which emitting the signal does
    // not do by itself.
    g_signal_emit_by_name(dialog, "response", "uninstall");
    adw_dialog_force_close(dialog);
    EXPECT_FALSE(gtk_widget_get_sensitive(trashButton(page)));
    EXPECT_TRUE(gtk_widget_get_sensitive(clicked));
    // The removal may be asked for on another thread, so the test waits for it while removed still
    // exists.
    EXPECT_TRUE(runUntil([&] { return removed.load(); }));
    g_object_unref(clicked);
}

// The label of the install control's install button, plain or split.
std::string installLabel(ui::AppPage& page) {
    // The search meets a parent before its children, so a split button is found before the plain
    // button inside it. Buttons without a label, such as ones with only an icon, are passed over.
    GtkWidget* button = findWidget(page.installControl().widget(), [](GtkWidget* w) {
        return ADW_IS_SPLIT_BUTTON(w) || (GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)) != nullptr);
    });
    if (button == nullptr) return "";
    return ADW_IS_SPLIT_BUTTON(button) ? adw_split_button_get_label(ADW_SPLIT_BUTTON(button))
                                       : gtk_button_get_label(GTK_BUTTON(button));
}

// Something placed before the control's buttons (a note, a badge) does not
// lose them: the install still counts its progress, and a confirmed removal
// still busies the trash button.
TEST_F(AppPageTest, TheInstallControlFollowsOperationsWhateverItsBoxHolds) {
    std::atomic<bool> removed = false;
    expectTidewaterRemoved(removed);
    ui::AppPage page(host);
    GtkBox* control = GTK_BOX(page.installControl().widget());
    show(page, tidewater());
    // Added after show(), in front of the buttons already there, so code that takes the box's
    // first child for a button would fail here.
    gtk_box_prepend(control, gtk_label_new("A note"));
    OperationView install{.Type = "install",
                          .Scope = "user",
                          .Backend = "flatpak",
                          .PackageID = "org.tidewater.Tidewater",
                          .State = "running",
                          .Progress = 0.5};
    page.OperationProgress(install);
    // Progress 0.5 reads as 50%; this control writes dots before the number, which the add-on rows
    // do not.
    EXPECT_EQ(installLabel(page), "Installing... 50%");

    install.State = "completed";
    page.OperationCompleted(install);
    ++shown;  // the fresh details asked for after the install
    // Put in front once more, since a completed operation can give the control new contents; the
    // trash button must be found and busied behind a note too.
    gtk_box_prepend(control, gtk_label_new("A note"));
    GtkWidget* trash = trashButton(page);
    ASSERT_NE(trash, nullptr);
    g_signal_emit_by_name(trash, "clicked");
    AdwDialog* dialog = adw_window_get_visible_dialog(ADW_WINDOW(host.gtkWindow()));
    ASSERT_NE(dialog, nullptr);
    g_signal_emit_by_name(dialog, "response", "uninstall");
    adw_dialog_force_close(dialog);
    EXPECT_FALSE(gtk_widget_get_sensitive(trash));
    EXPECT_TRUE(runUntil([&] { return removed.load(); }));
}

// Installed for all users from the page, then removed from it: the removal
// goes where the install went, whatever sources the hit came with.
TEST_F(AppPageTest, ARemovalGoesWhereTheInstallWent) {
    struct Case {
        const char* what;
        std::vector<SearchSource> sources;
    };
    // Neither case lets the sources alone give the answer: the first has none, and the second
    // names the user scope first although the install below goes to system.
    const Case cases[] = {
        {"a hit without sources", {}},
        {"a hit both daemons report, this user's first",
         {{.Backend = "flatpak", .Ref = "org.tidewater.Tidewater", .Scope = "user"},
          {.Backend = "flatpak", .Ref = "org.tidewater.Tidewater", .Scope = "system"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> removed = false;
        // Set for each case and verified and cleared at its end, because the action refers to that
        // case's own removed. The scope "system" can only be met if the page remembers where the
        // operation ran.
        EXPECT_CALL(*ctrl, Uninstall(_, "org.tidewater.Tidewater", "flatpak", "system"))
            .WillOnce([&removed](const Context&, const std::string&, const Backend&, const Scope&) {
                removed = true;
                return Result<std::string>("op");
            });
        ui::AppPage page(host);
        SearchResult result = tidewater();
        result.Sources = c.sources;
        show(page, result);
        // The scope of this finished install is what the later removal has to repeat.
        page.OperationCompleted({.Type = "install",
                                 .Scope = "system",
                                 .Backend = "flatpak",
                                 .PackageID = "org.tidewater.Tidewater",
                                 .State = "completed"});
        ++shown;  // the fresh details asked for after the install
        GtkWidget* trash = trashButton(page);
        ASSERT_NE(trash, nullptr);
        g_signal_emit_by_name(trash, "clicked");
        AdwDialog* dialog = adw_window_get_visible_dialog(ADW_WINDOW(host.gtkWindow()));
        ASSERT_NE(dialog, nullptr);
        g_signal_emit_by_name(dialog, "response", "uninstall");
        adw_dialog_force_close(dialog);
        EXPECT_TRUE(runUntil([&] { return removed.load(); }));
        ::testing::Mock::VerifyAndClearExpectations(ctrl.get());
    }
}

TEST(DescriptionView, LinksCountCharactersAndSkipBold) {
    GtkTextBuffer* buffer = gtk_text_buffer_new(nullptr);
    ui::addDescriptionTags(buffer);
    // The é and Ü take two bytes each in UTF-8, so byte offsets would put the links at 29 and 54
    // instead of 28 and 52. The address in bold must not become a link, which leaves two.
    auto links = ui::insertDescription(buffer, "é **https://bold.example/** (at https://a.example/x). Ü https://b.example/");
    ASSERT_EQ(links.size(), 2u);
    // "é " 2, the bold address 21, " (at " 5: the first link starts at character 28.
    EXPECT_EQ(links[0].start, 28);
    // The end is exclusive: 47 is the closing parenthesis, which is not part of the address.
    EXPECT_EQ(links[0].end, 28 + 19);
    EXPECT_EQ(links[0].url, "https://a.example/x");
    GtkTextIter start;
    GtkTextIter end;
    // Reads the second link back through its offsets, so a count that drifted after the first link
    // would give the wrong text.
    gtk_text_buffer_get_iter_at_offset(buffer, &start, links[1].start);
    gtk_text_buffer_get_iter_at_offset(buffer, &end, links[1].end);
    char* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    EXPECT_STREQ(text, "https://b.example/");
    g_free(text);
    GtkTextTag* link = gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(buffer), "link");
    EXPECT_TRUE(gtk_text_iter_has_tag(&start, link));
    g_object_unref(buffer);
}

TEST_F(AppPageTest, LooksRightWideAndNarrow) {
    // Installed before a window is measured, since styles change the sizes checked below.
    ui::installStoreCSS();
    for (int width : {1100, 360}) {
        // A window of its own per width: a mapped window keeps its size.
        FakeHost sized;
        // Shares the fixture's mock, so requests made by this page are counted in shown and waited
        // for in TearDown as well.
        sized.ctrl = ctrl;
        gtk_window_set_default_size(sized.gtkWindow(), width, 900);
        ui::AppPage page(sized);
        page.attach(sized.navigation());
        show(page, tidewater());
        gtk_window_present(sized.gtkWindow());
        drainMainLoop();
        // This is also false when STORE_SCREENSHOTS is not set, so the test needs that variable.
        EXPECT_TRUE(saveCaptureWhenDrawn(GTK_WIDGET(sized.gtkWindow()), "detail-" + std::to_string(width) + ".png"));
        // Nothing on the page forces the window wider.
        EXPECT_LE(gtk_widget_get_width(GTK_WIDGET(sized.gtkWindow())), width);

        GtkWidget* history = findOfType(GTK_WIDGET(page.page()), ADW_TYPE_BUTTON_ROW);
        ASSERT_NE(history, nullptr);
        g_signal_emit_by_name(history, "activated");
        drainMainLoop();
        // Makes sure the row opened the history; otherwise the second picture would show the app
        // page again and its width check would prove nothing new.
        EXPECT_NE(adw_navigation_view_get_visible_page(sized.navigation()), page.page());
        EXPECT_TRUE(saveCaptureWhenDrawn(GTK_WIDGET(sized.gtkWindow()), "releases-" + std::to_string(width) + ".png"));
        EXPECT_LE(gtk_widget_get_width(GTK_WIDGET(sized.gtkWindow())), width);
    }
}

}  // namespace
}  // namespace store::testing
