// Sizes, counts and dates are written after the locale. The German locale is
// built here from the system's locale sources into a folder of the test's
// own, so nothing depends on which locales the machine has set up; no
// translation is loaded, so the texts' order stays the English one.

#include <glib.h>
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>

#include "ui/rules/app_page_rules.hpp"
#include "ui/rules/release_rules.hpp"
#include "ui/rules/system_rules.hpp"
#include "ui/rules/text_rules.hpp"

namespace store::ui {
namespace {

class GermanLocale : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gchar* localedef = g_find_program_in_path("localedef");
        if (localedef == nullptr) {
            skipReason() = "localedef is not installed";
            return;
        }
        gchar* made = g_dir_make_tmp("locale-XXXXXX", nullptr);
        folder() = made != nullptr ? made : "";
        g_free(made);
        if (folder().empty()) {
            g_free(localedef);
            skipReason() = "no temporary folder for the locale";
            return;
        }
        std::string target = folder() + "/de_DE.UTF-8";
        const gchar* argv[] = {localedef, "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
        gint status = 0;
        gchar* errors = nullptr;
        bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr,
                                nullptr, nullptr, &errors, &status, nullptr);
        g_free(localedef);
        if (!ran || !g_spawn_check_wait_status(status, nullptr)) {
            skipReason() = std::string("localedef could not build de_DE.UTF-8: ") + (errors ? errors : "");
        }
        g_free(errors);
        g_setenv("LOCPATH", folder().c_str(), TRUE);
    }

    static void TearDownTestSuite() {
        if (!folder().empty()) std::filesystem::remove_all(folder());
    }

    void SetUp() override {
        if (!skipReason().empty()) GTEST_SKIP() << skipReason();
        ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the built locale does not load";
    }

    void TearDown() override { setlocale(LC_ALL, "C"); }

    static std::string& folder() {
        static std::string path;
        return path;
    }
    static std::string& skipReason() {
        static std::string reason;
        return reason;
    }
};

TEST_F(GermanLocale, SizesUseTheDecimalComma) {
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {1023, "1023 B"},
        {1536, "1,5 KiB"},
        {1048575, "1024,0 KiB"},
        {1073741824, "1,0 GiB"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatSize(c.bytes), c.text) << c.bytes;
}

TEST_F(GermanLocale, DownloadCountsUseTheDecimalComma) {
    struct Case {
        std::int64_t count;
        const char* text;
    };
    const Case cases[] = {
        {999, "999"},
        {1500, "1,50K"},
        {182000, "182K"},
        {1250000, "1,25M"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatDownloads(c.count), c.text) << c.count;
}

TEST_F(GermanLocale, DatesNameTheMonthInTheLocale) {
    EXPECT_EQ(formatReleaseDate("2024-03-05"), "Mär 5, 2024");
    EXPECT_EQ(formatReleaseDate("2023-10-31T22:00:00Z"), "Okt 31, 2023");
    EXPECT_EQ(formatOSTime("2026-05-05T10:00:00Z"), "Mai 5 2026");
}

// The same rules in the C locale, side by side, so a failure above is the
// locale's and not the rule's.
TEST(CLocale, WritesTheEnglishForms) {
    EXPECT_EQ(formatSize(1536), "1.5 KiB");
    EXPECT_EQ(formatDownloads(1500), "1.50K");
    EXPECT_EQ(formatReleaseDate("2024-03-05"), "Mar 5, 2024");
    EXPECT_EQ(formatOSTime("2026-05-05T10:00:00Z"), "May 5 2026");
}

}  // namespace
}  // namespace store::ui
