// Package cards built from search hits, looked at widget by widget.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/display_requests.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_helpers.hpp"
#include "ui/widgets/card_grid.hpp"
#include "ui/widgets/package_card.hpp"
#include "ui/shell/window.hpp"

namespace store::testing {
namespace {

struct PackageCardTest : ::testing::Test {
    AdwApplication* app = adw_application_new("io.marrowdale.StoreCardTest", G_APPLICATION_NON_UNIQUE);
    std::shared_ptr<ui::Window> window;

    void SetUp() override {
        g_application_register(G_APPLICATION(app), nullptr, nullptr);
        window = ui::Window::NewWindow(app);
    }
    void TearDown() override {
        window.reset();
        drainMainLoop();
        g_object_unref(app);
    }
    // The card, kept alive by a reference until the test ends.
    GtkWidget* card(const SearchResult& result) {
        GtkWidget* child = ui::buildPackageCard(*window, ui::listedFrom(result));
        g_object_ref_sink(child);
        cards_.push_back(child);
        return child;
    }
    ~PackageCardTest() override {
        for (GtkWidget* child : cards_) g_object_unref(child);
    }

private:
    std::vector<GtkWidget*> cards_;
};

// The children a person sees: a card keeps hidden the parts its hit lacks.
std::vector<GtkWidget*> children(GtkWidget* box) {
    std::vector<GtkWidget*> out;
    for (GtkWidget* c = gtk_widget_get_first_child(box); c; c = gtk_widget_get_next_sibling(c)) {
        if (gtk_widget_get_visible(c)) out.push_back(c);
    }
    return out;
}

// The first shown widget of type below root, depth first.
GtkWidget* shownOfType(GtkWidget* root, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) return root;
    for (GtkWidget* child : children(root)) {
        if (GtkWidget* found = shownOfType(child, type)) return found;
    }
    return nullptr;
}

std::string iconName(GtkWidget* image) {
    // An image showing something other than a named icon has a null name, and building a
    // std::string from null is undefined, so the kind is checked first.
    if (gtk_image_get_storage_type(GTK_IMAGE(image)) != GTK_IMAGE_ICON_NAME) return "";
    return gtk_image_get_icon_name(GTK_IMAGE(image));
}

// The width of the image a picture shows, once decoded; 0 for none.
int shownWidth(GtkWidget* picture) {
    // Decoding ends on a later turn of the main loop. If the wait times out the paintable is still
    // null and the result is 0, which fails the caller's comparison instead of crashing.
    runUntil([picture] { return gtk_picture_get_paintable(GTK_PICTURE(picture)) != nullptr; });
    GdkPaintable* paintable = gtk_picture_get_paintable(GTK_PICTURE(picture));
    return paintable != nullptr ? gdk_paintable_get_intrinsic_width(paintable) : 0;
}

// A PNG file width pixels wide, so a test tells pictures apart.
void writePng(const std::string& path, int width) {
    // One row of four-byte pixels: a width of 8 needs 32 bytes, which is also the stride passed
    // below. g_bytes_new copies them, so the vector may go at any time after that.
    std::vector<guchar> pixels(static_cast<std::size_t>(width) * 4, 0x80);
    GBytes* bytes = g_bytes_new(pixels.data(), pixels.size());
    GdkTexture* texture = gdk_memory_texture_new(width, 1, GDK_MEMORY_R8G8B8A8, bytes, width * 4);
    gdk_texture_save_to_png(texture, path.c_str());
    g_object_unref(texture);
    g_bytes_unref(bytes);
}

// The address of a PNG written as name in dir, width pixels wide.
std::string pngAddress(const TempDir& dir, const std::string& name, int width) {
    writePng(dir.file(name), width);
    return "file://" + dir.file(name);
}

// The result has no AppStream data, so a card made from it unchanged has neither a screenshot nor
// a donation button.
SearchResult hit() {
    SearchResult r;
    r.ID = "org.example.Writer";
    r.Name = "Writer";
    // The blanks, the tags and the second line each test something: Layout expects "Write
    // <b>letters</b>", so the text is trimmed, cut at the line break and keeps its tags as
    // characters.
    r.Summary = "  Write <b>letters</b>\nand more";
    r.Backend = "flatpak";
    // Icon names rather than addresses: the cache shows them as they are.
    r.IconURLs = {{64, "icon-64"}, {128, "icon-128"}};
    return r;
}

TEST_F(PackageCardTest, Layout) {
    GtkWidget* box = card(hit());
    EXPECT_TRUE(gtk_widget_has_css_class(box, "card"));
    EXPECT_TRUE(gtk_widget_has_css_class(box, "activatable"));
    EXPECT_EQ(gtk_widget_get_valign(box), GTK_ALIGN_START);
    EXPECT_FALSE(gtk_widget_get_hexpand(box));

    auto parts = children(box);
    // Fatal checks guard the sizes, because the lines after them index into the vectors.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(ADW_IS_CLAMP(parts[0]));
    auto row = children(parts[1]);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(gtk_image_get_pixel_size(GTK_IMAGE(row[0])), 40);
    // At 40 pixels the row takes the 64 entry, while the hero test expects the 128 entry for its
    // 72-pixel icon.
    EXPECT_EQ(iconName(row[0]), "icon-64");
    auto texts = children(row[1]);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(texts[0])), "Writer");
    // The summary is plain text: shown as sent, as on the app's page, never parsed.
    EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(texts[1])), "Write <b>letters</b>");
    EXPECT_FALSE(gtk_label_get_use_markup(GTK_LABEL(texts[1])));
    EXPECT_TRUE(gtk_widget_has_css_class(texts[1], "caption"));
}

// A card is found by its heading, as a person reading the grid finds it.
TEST_F(PackageCardTest, ACardIsNamedAfterItsHeading) {
    struct Case {
        const char* id;
        const char* backend;
        const char* name;
        const char* appID;
        const char* label;
    };
    const Case cases[] = {
        {"org.example.Writer", "flatpak", "Writer", "", "Writer"},
        {"org.example.Paint", "flatpak", "", "org.example.PaintApp", "org.example.PaintApp"},
        {"python3Packages.requests", "nix", "requests", "", "python3-requests"},
    };
    std::vector<ui::ListedHit> hits;
    for (const auto& c : cases) {
        ui::ListedHit r = ui::listedFrom(hit());
        r.ID = c.id;
        r.Backend = c.backend;
        r.Name = c.name;
        r.AppID = c.appID;
        hits.push_back(r);
    }
    // The cards as a grid shows them: the grid's cell is what a person activates.
    ui::CardGrid grid(*window, [](const SearchResult&) {});
    grid.show(hits);
    GtkWidget* frame = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(frame), 1000, 800);
    gtk_window_set_child(GTK_WINDOW(frame), grid.widget());
    gtk_window_present(GTK_WINDOW(frame));
    ASSERT_TRUE(runUntil([&] { return children(GTK_WIDGET(grid.gridView())).size() >= std::size(cases); }));
    auto cells = children(GTK_WIDGET(grid.gridView()));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].id);
        char* mismatch =
            gtk_test_accessible_check_property(GTK_ACCESSIBLE(cells[i]), GTK_ACCESSIBLE_PROPERTY_LABEL, cases[i].label);
        EXPECT_EQ(mismatch, nullptr) << (mismatch ? mismatch : "");
        g_free(mismatch);
    }
    gtk_window_destroy(GTK_WINDOW(frame));
}

TEST_F(PackageCardTest, ButtonsAndStatus) {
    struct Case {
        const char* name;
        std::string donation;
        int addons;
        bool installed;
        std::vector<std::string> expect;  // tooltip of each button, then the status text
        const char* statusClass;
    };
    // The last part is a label: the backend's name, or "installed". Buttons precede it only when
    // there is something behind them, so "both" expects two buttons and the label, three children
    // in all.
    const Case cases[] = {
        {"plain", "", 0, false, {"flatpak"}, "dim-label"},
        {"installed", "", 0, true, {"installed"}, "accent"},
        {"donation", "https://donate.example/", 0, false, {"Support This Application", "flatpak"}, "dim-label"},
        {"both",
         "https://donate.example/",
         2,
         true,
         {"Support This Application", "Manage Add-Ons (2)", "installed"},
         "accent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchResult r = hit();
        r.Installed = c.installed;
        r.AddonCount = c.addons;
        // Without a donation address AppStream stays unset, so the plain cases also cover a result
        // that has no such data.
        if (!c.donation.empty()) r.AppStream = AppStream{.DonationURL = c.donation};
        GtkWidget* box = card(r);
        auto buttons = children(children(children(box)[1])[2]);
        ASSERT_EQ(buttons.size(), c.expect.size());
        // The bound leaves out the last child, the status label, which is checked on its own
        // below.
        for (std::size_t i = 0; i + 1 < buttons.size(); ++i) {
            EXPECT_EQ(gtk_widget_get_tooltip_text(buttons[i]), c.expect[i]);
        }
        GtkWidget* status = buttons.back();
        EXPECT_EQ(gtk_label_get_label(GTK_LABEL(status)), c.expect.back());
        EXPECT_TRUE(gtk_widget_has_css_class(status, c.statusClass));
    }
}

TEST_F(PackageCardTest, HeroShowsTheFirstScreenshotElseALargeIcon) {
    auto dir = TempDir::create();
    ASSERT_TRUE(dir);
    const std::string big = pngAddress(*dir, "big.png", 8);
    const std::string small = pngAddress(*dir, "small.png", 2);
    struct Case {
        const char* name;
        std::vector<Screenshot> shots;
        int picture;  // width of the image shown, or 0 for the icon
    };
    const Case cases[] = {
        {"no screenshots", {}, 0},
        {"thumbnail first", {{.URL = big, .Thumbnail = small}, {.URL = "file:///2.png"}}, 2},
        {"address without thumbnail", {{.URL = big}}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchResult r = hit();
        r.AppStream = AppStream{.Screenshots = c.shots};
        GtkWidget* hero = children(card(r))[0];
        int width = 0, height = 0;
        gtk_widget_get_size_request(hero, &width, &height);
        EXPECT_EQ(width, 280);
        EXPECT_EQ(height, 160);
        GtkWidget* picture = shownOfType(hero, GTK_TYPE_PICTURE);
        GtkWidget* image = shownOfType(hero, GTK_TYPE_IMAGE);
        if (c.picture == 0) {
            EXPECT_EQ(picture, nullptr);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(gtk_image_get_pixel_size(GTK_IMAGE(image)), 72);
            EXPECT_EQ(iconName(image), "icon-128");
        } else {
            EXPECT_EQ(image, nullptr);
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(gtk_picture_get_content_fit(GTK_PICTURE(picture)), GTK_CONTENT_FIT_COVER);
            EXPECT_EQ(shownWidth(picture), c.picture);
        }
    }
}

// What a card shows: its heading, summary, icon, the tooltip of each button
// and the status text, and whether its hero is a picture or which icon.
std::vector<std::string> shown(GtkWidget* card) {
    auto row = children(children(card)[1]);
    auto texts = children(row[1]);
    std::vector<std::string> out{gtk_label_get_label(GTK_LABEL(texts[0])), gtk_label_get_label(GTK_LABEL(texts[1])),
                                 iconName(row[0])};
    for (GtkWidget* button : children(row[2])) {
        const char* tooltip = gtk_widget_get_tooltip_text(button);
        out.emplace_back(GTK_IS_LABEL(button) ? gtk_label_get_label(GTK_LABEL(button)) : tooltip ? tooltip : "");
        for (const char* look : {"accent", "dim-label"}) {
            if (gtk_widget_has_css_class(button, look)) out.emplace_back(look);
        }
    }
    GtkWidget* hero = children(card)[0];
    GtkWidget* heroIcon = shownOfType(hero, GTK_TYPE_IMAGE);
    out.push_back(shownOfType(hero, GTK_TYPE_PICTURE) != nullptr ? "picture"
                  : heroIcon != nullptr                          ? "icon " + iconName(heroIcon)
                                                                 : "empty");
    return out;
}

// A grid fills a card again with each hit scrolled to its place: nothing of
// the hit before stays.
TEST_F(PackageCardTest, ACardFilledAgainShowsItsNewHitAlone) {
    SearchResult plain = hit();
    SearchResult rich = hit();
    rich.Name = "Painter";
    rich.Summary = "Paint pictures";
    rich.Installed = true;
    rich.AddonCount = 2;
    rich.IconURLs = {{64, "paint-64"}, {128, "paint-128"}};
    rich.AppStream =
        AppStream{.Screenshots = {{.URL = "file:///nowhere.png"}}, .DonationURL = "https://donate.example/"};
    struct Case {
        const char* name;
        SearchResult first;
        SearchResult second;
    };
    const Case cases[] = {{"rich, then plain", rich, plain}, {"plain, then rich", plain, rich}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GtkWidget* refilled = card(c.first);
        ui::fillPackageCard(refilled, *window, ui::listedFrom(c.second));
        EXPECT_EQ(shown(refilled), shown(card(c.second)));
    }
}

// A grid builds a card for each cell it makes as it scrolls, and fills it
// with each hit. GTK asks where the pointer is whenever a shown widget's
// tooltip changes, to show the new tooltip at once: on X11 a round trip to
// the display server, once for each button of each card.
TEST_F(PackageCardTest, BuildingAndFillingACardAsksTheDisplayServerNothing) {
    GdkDisplay* display = gdk_display_get_default();
    if (!x11RequestsSent(display)) GTEST_SKIP() << "counts the requests of an X11 display";
    SearchResult first = hit();
    first.AddonCount = 2;
    first.AppStream = AppStream{.DonationURL = "https://donate.example/"};
    SearchResult second = first;
    second.AddonCount = 3;

    auto before = x11RequestsSent(display);
    GtkWidget* built = card(first);
    ui::fillPackageCard(built, *window, ui::listedFrom(second));
    EXPECT_EQ(x11RequestsSent(display), before);

    auto buttons = children(children(children(built)[1])[2]);
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_STREQ(gtk_widget_get_tooltip_text(buttons[1]), "Manage Add-Ons (3)");
    EXPECT_TRUE(gtk_widget_get_visible(buttons[1]));
}

// A card filled again while its previous hit's picture is still being decoded
// never shows that picture: not instead of the new hit's, nor where the new
// hit has none or cannot get its own.
TEST_F(PackageCardTest, ARefilledCardNeverShowsThePreviousHitsPicture) {
    auto dir = TempDir::create();
    ASSERT_TRUE(dir);
    const std::string previous = pngAddress(*dir, "previous.png", 8);
    const std::string next = pngAddress(*dir, "next.png", 2);
    auto withShot = [](const std::string& address) {
        SearchResult r = hit();
        r.AppStream = AppStream{.Screenshots = {{.URL = address}}};
        return r;
    };
    struct Case {
        const char* name;
        SearchResult next;
        int width;  // of the picture shown in the end; 0 for none
    };
    const Case cases[] = {
        {"another picture", withShot(next), 2},
        {"no picture", hit(), 0},
        {"a picture that cannot be had", withShot("file://" + dir->file("missing.png")), 0},
    };
    int probes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GtkWidget* refilled = card(withShot(previous));
        ui::fillPackageCard(refilled, *window, ui::listedFrom(c.next));
        // Files are decoded one at a time in the order asked: once a later
        // one is shown, both of the card's have been answered.
        GtkWidget* probe = g_object_ref_sink(gtk_picture_new());
        window->icons().ApplyPicture(GTK_PICTURE(probe),
                                     pngAddress(*dir, "probe" + std::to_string(++probes) + ".png", 1));
        ASSERT_TRUE(runUntil([probe] { return gtk_picture_get_paintable(GTK_PICTURE(probe)) != nullptr; }));
        g_object_unref(probe);
        GdkPaintable* shownImage = gtk_picture_get_paintable(GTK_PICTURE(findOfType(refilled, GTK_TYPE_PICTURE)));
        EXPECT_EQ(shownImage != nullptr ? gdk_paintable_get_intrinsic_width(shownImage) : 0, c.width);
    }
}

TEST_F(PackageCardTest, MissingIconsUseTheFallback) {
    SearchResult r = hit();
    r.IconURLs.clear();
    GtkWidget* box = card(r);
    EXPECT_EQ(iconName(children(children(box)[1])[0]), "application-x-executable-symbolic");
    EXPECT_EQ(iconName(shownOfType(children(box)[0], GTK_TYPE_IMAGE)), "application-x-executable-symbolic");
}

// Cards in a grid are as wide as each other, whatever their texts.
TEST_F(PackageCardTest, LongTextsDoNotWidenACard) {
    // Side by side in equal places, as in a grid.
    GtkWidget* flow = gtk_flow_box_new();
    gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(flow), TRUE);
    gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(flow), 6);
    gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(flow), 18);
    gtk_widget_set_halign(flow, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(flow, GTK_ALIGN_START);
    std::vector<SearchResult> hits(3, hit());
    hits[1].Name = "A name much longer than a card can show";
    hits[2].Installed = true;
    hits[2].AddonCount = 3;
    hits[2].AppStream = AppStream{.DonationURL = "https://donate.example/"};
    for (const auto& r : hits) gtk_flow_box_append(GTK_FLOW_BOX(flow), ui::buildPackageCard(*window, ui::listedFrom(r)));
    GtkWidget* frame = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(frame), 1000, 400);
    gtk_window_set_child(GTK_WINDOW(frame), flow);
    gtk_window_present(GTK_WINDOW(frame));

    ASSERT_TRUE(saveCaptureWhenDrawn(frame, "package-cards.png"));
    auto naturalWidth = [](GtkWidget* w) {
        int natural = 0;
        gtk_widget_measure(w, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &natural, nullptr, nullptr);
        return natural;
    };
    auto cards = children(flow);
    EXPECT_EQ(naturalWidth(cards[1]), naturalWidth(cards[0])) << "a long name is ellipsized, not widening its card";
    EXPECT_TRUE(gtk_icon_theme_has_icon(gtk_icon_theme_get_for_display(gdk_display_get_default()),
                                        "emblem-favorite-symbolic"));
    gtk_window_destroy(GTK_WINDOW(frame));
}

}  // namespace
}  // namespace store::testing
