/*
 * Checks how the program reads its arguments, the help and version texts, and how backend share
 * directories get into XDG_DATA_DIRS. The parsing tests are tables of argument lists with expected
 * results, where a failure prints the arguments. The directory tests work on the process
 * environment, so their fixture gives each one an empty temporary home and clears the variables
 * that would change the outcome. They must not run in parallel threads of one process, because the
 * environment is shared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/command_line.hpp"
#include "app/data_dirs.hpp"
#include "config.hpp"

namespace store::app {
namespace {

TEST(CommandLine, ParseTarget) {
    struct Case {
        std::vector<std::string> args;
        std::optional<Target> expected;
    };
    // Target lists the app ID, the backend and the scope. Without a non-empty ID there is no
    // target, so a backend alone gives nullopt. A repeated option is decided by its last value:
    // "first" then "second" gives "second". Option names are case-sensitive, and the value is kept
    // as typed, spaces included.
    const Case cases[] = {
        {{"store", "--details=org.example.App", "--scope=user"}, Target{"org.example.App", "", "user"}},
        {{"store", "--backend=flatpak"}, std::nullopt},
        {{"store", "--details=first", "--details=second", "--backend=nix"}, Target{"second", "nix", ""}},
        {{"store", "--details="}, std::nullopt},
        {{"store", "--details", "org.example.App"}, std::nullopt},  // the value must be in the same argument
        {{"store", "--DETAILS=x"}, std::nullopt},
        {{"store", "--details= spaced "}, Target{" spaced ", "", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseTarget(c.args), c.expected) << testing::PrintToString(c.args);
}

TEST(CommandLine, ParseFlatpakrefSource) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    // The result is something to open: "flatpak+" is cut off to leave the https address, and a
    // file URL becomes a decoded path, with %20 turned into a space. The lower-case suffix has to
    // end the argument. An invalid URL is skipped and the search goes on, and the first usable
    // argument wins, whereas --details takes the last.
    const Case cases[] = {
        {{"store", "flatpak+https://example.org/app.flatpakref"}, "https://example.org/app.flatpakref"},
        {{"store", "file:///home/me/My%20Apps/app.flatpakref"}, "/home/me/My Apps/app.flatpakref"},
        {{"store", "/tmp/app.flatpakref"}, "/tmp/app.flatpakref"},
        {{"store", "/tmp/app.flatpakref.bak"}, ""},
        {{"store", ".flatpakref"}, ".flatpakref"},
        {{"store", "file://[bad/app.flatpakref", "second.flatpakref"}, "second.flatpakref"},
        {{"store", "a.flatpakref", "b.flatpakref"}, "a.flatpakref"},
        {{"store", "APP.FLATPAKREF"}, ""},
        {{"store", "--details=x"}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseFlatpakrefSource(c.args), c.expected) << testing::PrintToString(c.args);
    }
}

TEST(CommandLine, LocalRequest) {
    struct Case {
        std::vector<std::string> args;
        LocalRequest expected;
    };
    // The first request wins, so --version before --help gives Version. An argument has to match
    // as a whole, which is why "--help=yes" and "--details=--help" ask for nothing.
    const Case cases[] = {
        {{"store"}, LocalRequest::None},
        {{"store", "--help"}, LocalRequest::Help},
        {{"store", "-h"}, LocalRequest::Help},
        {{"store", "-?"}, LocalRequest::Help},
        {{"store", "--version"}, LocalRequest::Version},
        {{"store", "--details=org.example.App", "--version", "--help"}, LocalRequest::Version},
        {{"store", "--help=yes"}, LocalRequest::None},
        {{"store", "--HELP"}, LocalRequest::None},
        {{"store", "--", "--help"}, LocalRequest::None},  // a file of that name
        {{"--help"}, LocalRequest::None},                 // the program's own name
        {{"store", "--details=--help"}, LocalRequest::None},
    };
    for (const auto& c : cases) EXPECT_EQ(localRequest(c.args), c.expected) << testing::PrintToString(c.args);
}

TEST(CommandLine, HelpNamesEveryOptionAndTheFlatpakrefArgument) {
    std::string help = helpText("marrowdale-store");
    for (const char* part : {"marrowdale-store [OPTION", "[FILE.flatpakref | flatpak+https://ADDRESS]", "--details=ID",
                             "--backend=BACKEND", "--scope=SCOPE", "--version", "--help"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part << " missing from:\n" << help;
    }
}

TEST(CommandLine, VersionIsTheProgramAndItsBuildVersion) {
    // The whole text is compared, including the newline at its end.
    EXPECT_EQ(versionText("marrowdale-store"), std::string("marrowdale-store ") + STORE_VERSION + "\n");
}

// Points HOME at a temporary tree and restores the environment afterwards.
struct DataDirs : testing::Test {
    std::filesystem::path home;
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the generated name over
        // the X characters.
        char pattern[] = "/tmp/data-dirs-XXXXXX";
        home = mkdtemp(pattern);
        setenv("HOME", home.c_str(), 1);
        // Values from the calling shell or an earlier test would add a candidate or change the
        // expected list.
        unsetenv("HOMEBREW_PREFIX");
        unsetenv("XDG_DATA_DIRS");
    }
    void TearDown() override {
        std::filesystem::remove_all(home);
        unsetenv("XDG_DATA_DIRS");
    }
    void makeApplications(const std::filesystem::path& share) {
        std::filesystem::create_directories(share / "applications");
    }
    static std::string dataDirs() {
        const char* v = std::getenv("XDG_DATA_DIRS");
        // Makes an unset variable differ from one set to the empty string, which the untouched
        // cases depend on.
        return v ? v : "(unset)";
    }
};

TEST_F(DataDirs, CandidatesInOrder) {
    // The slash at the end must not be doubled: "/opt/brew/" gives "/opt/brew/share".
    setenv("HOMEBREW_PREFIX", "/opt/brew/", 1);
    auto dirs = backendShareDirs();
    ASSERT_EQ(dirs.size(), 5u);
    EXPECT_EQ(dirs[0], "/nix/var/nix/profiles/default/share");
    EXPECT_EQ(dirs[1], "/home/linuxbrew/.linuxbrew/share");
    EXPECT_EQ(dirs[2], (home / ".nix-profile/share").string());
    EXPECT_EQ(dirs[3], (home / ".linuxbrew/share").string());
    EXPECT_EQ(dirs[4], "/opt/brew/share");

    // An empty HOME takes away its two candidates and the unset prefix one more, so 5 - 3 leaves
    // the two fixed paths.
    setenv("HOME", "", 1);
    unsetenv("HOMEBREW_PREFIX");
    EXPECT_EQ(backendShareDirs().size(), 2u);
}

TEST_F(DataDirs, UntouchedWhenNoCandidateHasApplications) {
    addBackendDataDirs();
    EXPECT_EQ(dataDirs(), "(unset)");
}

TEST_F(DataDirs, NewDirectoriesComeFirstWithTheDefaultsWrittenOut) {
    makeApplications(home / ".nix-profile/share");
    makeApplications(home / ".linuxbrew/share");
    addBackendDataDirs();
    // An unset variable stands for /usr/local/share:/usr/share. Once it is set, that default no
    // longer applies, so both must be written out or the system's applications would disappear.
    EXPECT_EQ(dataDirs(), (home / ".nix-profile/share").string() + ":" + (home / ".linuxbrew/share").string() +
                              ":/usr/local/share:/usr/share");
}

TEST_F(DataDirs, ListedDirectoriesAreNotAddedAgain) {
    makeApplications(home / ".nix-profile/share");
    // The listed entry ends in a slash and the candidate doesn't, yet they count as the same
    // directory. The variable stays exactly as it was, slash included.
    std::string listed = (home / ".nix-profile/share/").string() + ":/usr/share";
    setenv("XDG_DATA_DIRS", listed.c_str(), 1);
    addBackendDataDirs();
    EXPECT_EQ(dataDirs(), listed);
}

TEST_F(DataDirs, AFileNamedApplicationsDoesNotCount) {
    std::filesystem::create_directories(home / ".nix-profile/share");
    // A plain file has the right name but holds no desktop entries, so checking that the path
    // exists isn't enough.
    std::FILE* f = std::fopen((home / ".nix-profile/share/applications").c_str(), "w");
    std::fclose(f);
    addBackendDataDirs();
    EXPECT_EQ(dataDirs(), "(unset)");
}

}  // namespace
}  // namespace store::app
