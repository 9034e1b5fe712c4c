/*
 * Checks how records turn into JSON and back, comparing exact text in both directions. The fixture
 * tests decode a file, compare the value with records built in C++, then encode that value and
 * compare it with the file's compacted text. The tests after them use inline JSON to pin down what
 * is written for empty members, which input is tolerated and which error text a rejected one
 * gives. Tables that mix record types go through a type-erasing helper, so one loop can decode,
 * encode and compare them all. No test leaves state behind for another.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fixture_records.hpp"
#include "storeapi/records_json.hpp"

namespace store {
namespace {

// ---- every record read from and written back to its fixture ----

struct FixtureCase {
    // Passed to fixtures::read and also the source of the test's name, so two cases must differ in
    // the part before the first dot, even once underscores are removed.
    std::string file;
    // Reads the fixture, compares it with the expected records, writes them back.
    std::function<void(const std::string& text)> check;
};

// GoogleTest finds this by argument-dependent lookup and prints the file name when it describes
// the parameter, instead of dumping the struct's bytes.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

// T is deduced from the expected value and then hidden inside the std::function, so single records
// and vectors of records fit the same parameter type.
template <class T>
FixtureCase fixture(std::string file, T expected) {
    // The closure owns a copy of the expected records, because it runs long after this function
    // has returned.
    return {std::move(file), [expected](const std::string& text) {
                auto decoded = DecodeJSON<T>(text);
                // Must be an ASSERT: the lines below dereference the result, and returning from
                // the lambda here also ends the test, which does nothing after the call.
                ASSERT_TRUE(decoded) << decoded.error().text();
                // Compared through a plain bool so that a mismatch prints the decoded record as
                // JSON.
                EXPECT_TRUE(*decoded == expected) << "read as " << EncodeJSON(*decoded);
                // The encoder's output is compared as text, so member order and the spelling of
                // each value count here, not just equal contents.
                EXPECT_EQ(EncodeJSON(*decoded), fixtures::compact(text));
            }};
}

// Needs no set-up of its own, since each parameter carries its whole check. A new record type is
// covered by adding one fixture(...) entry to the list below.
class Fixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(Fixture, ReadsAndWritesBackTheSameText) { GetParam().check(fixtures::read(GetParam().file)); }

INSTANTIATE_TEST_SUITE_P(
    Records, Fixture,
    testing::Values(fixture("package.json", fixtures::mapsPackage()),
                    fixture("search_results.json", fixtures::searchResults()),
                    fixture("installed_packages.json", fixtures::installedPackages()),
                    fixture("updates.json", fixtures::updates()), fixture("backends.json", fixtures::backends()),
                    fixture("repositories.json", fixtures::repositories()),
                    fixture("categories.json", fixtures::categories()), fixture("addons.json", fixtures::addons()),
                    fixture("entry_duplicates.json", fixtures::entryDuplicates()),
                    fixture("os_status.json", fixtures::osStatus()), fixture("priority.json", fixtures::priority()),
                    fixture("effective_priority.json", fixtures::effectivePriority()),
                    fixture("daemon_settings.json", fixtures::daemonSettings()),
                    fixture("appimage_versions.json", fixtures::appImageVersions())),
    [](const testing::TestParamInfo<FixtureCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so the extension
        // has to go. For example, "search_results.json" becomes "searchresults".
        std::string name = info.param.file.substr(0, info.param.file.find('.'));
        std::erase(name, '_');
        return name;
    });

// ---- what is written for empty and partly filled records ----

TEST(WriteJSON, EmptyMembersAreLeftOutOrWrittenAsNull) {
    // The sizes are picked so that numeric and byte order differ: as numbers they run 64, 128,
    // 1000, but as member names "1000" sorts before "128" and "128" before "64".
    IconMap icons{{64, "a"}, {128, "b"}, {1000, "c"}};
    AddonSummary addon{.ID = "x", .Name = "X", .IconURLs = icons};
    std::vector<std::string> noNames;
    // The expected texts show that emptiness has several forms: a package drops its empty members,
    // a priority writes null for an empty category or app, and settings keep empty objects. An
    // installed package without a time gets the year 1 timestamp. In the last case the lone byte
    // E9 is not valid UTF-8 and comes out as EF BF BD, the replacement character.
    struct {
        const char* what;
        std::string written;
        std::string expected;
    } cases[] = {
        {"empty priority", EncodeJSON(Priority{}),
         R"({"allow_user_override":false,"default":{"order":null},"category":null,"app":null})"},
        {"empty effective priority", EncodeJSON(EffectivePriority{}),
         R"({"allow_user_override":false,"default":{"order":null},"category":null,"app":null,)"
         R"("system_override":false,"has_user_file":false})"},
        {"empty settings", EncodeJSON(DaemonSettings{}),
         R"({"poller":{},"updates":{},"os":{},"backend":{"nix":{"keep_history_days":0},)"
         R"("brew":{"no_auto_update":false,"no_analytics":false,"no_install_cleanup":false},"appimage":{}},)"
         R"("sources":{"disabled":null},"storemap":{}})"},
        {"empty package", EncodeJSON(Package{}), R"({"id":"","name":"","backend":""})"},
        {"empty hit", EncodeJSON(std::vector<SearchResult>(1)),
         R"([{"id":"","name":"","backend":"","installed":false}])"},
        {"empty installed package", EncodeJSON(std::vector<InstalledPackage>(1)),
         R"([{"id":"","name":"","backend":"","installed_at":"0001-01-01T00:00:00Z","auto_updates":false,"scope":""}])"},
        {"empty OS status", EncodeJSON(OSStatus{}), "{}"},
        {"no hits", EncodeJSON(std::vector<SearchResult>{}), "[]"},
        {"no package names", EncodeJSON(noNames), "[]"},
        {"icon sizes in byte order", EncodeJSON(std::vector<AddonSummary>{addon}),
         R"([{"id":"x","name":"X","installed":false,"icon_urls":{"1000":"c","128":"b","64":"a"}}])"},
        {"text that is not UTF-8", EncodeJSON(std::vector<std::string>{"caf\xe9"}), "[\"caf\xef\xbf\xbd\"]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.written, c.expected) << c.what;
}

// ---- reading: leniency, strictness and error texts ----

template <class T>
std::function<Result<std::string>(std::string_view)> decodeAs() {
    // Encoding the value again lets a table state the expected result as text whatever T is. A
    // decoding error is handed on unchanged, so its wording can be compared too.
    return [](std::string_view text) -> Result<std::string> {
        auto value = DecodeJSON<T>(text);
        if (!value) return std::unexpected(value.error());
        return EncodeJSON(*value);
    };
}

// Member names are case-sensitive: "ID":7 neither overwrites "id" nor fails for being a number. A
// null leaves the member at its default, while a null list element still takes its place, so
// [null,"x"] reads as two strings, the first empty. An empty object is not the same as null:
// "staged":{} makes a staged entry that is written back with its empty image.
TEST(ReadJSON, IgnoresUnknownMembersAndNulls) {
    struct {
        std::function<Result<std::string>(std::string_view)> decode;
        std::string text;
        std::string readAs;
    } cases[] = {
        {decodeAs<Package>(),
         R"({"id":"a","future":{"x":[1,2,{"y":null}]},"ID":7,"name":null,"appstream":null,"icon_urls":null,)"
         R"("size":null,"desktop_ids":null,"backend":"apt"})",
         R"({"id":"a","name":"","backend":"apt"})"},
        {decodeAs<std::vector<CategoryCount>>(), R"([null,{"name":"Games","apps":[null,"x"]}])",
         R"([{"name":"","count":0},{"name":"Games","count":0,"apps":["","x"]}])"},
        {decodeAs<std::vector<UpdateInfo>>(), "null", "[]"},
        {decodeAs<OSStatus>(), "null", "{}"},
        {decodeAs<OSStatus>(), R"({"booted":null,"staged":{}})", R"({"staged":{"image":""}})"},
        {decodeAs<Priority>(), R"({"category":{"Games":null},"app":{}})",
         R"({"allow_user_override":false,"default":{"order":null},"category":{"Games":{"order":null}},"app":null})"},
    };
    for (const auto& c : cases) {
        auto written = c.decode(c.text);
        ASSERT_TRUE(written) << c.text << ": " << written.error().text();
        EXPECT_EQ(*written, c.readAs) << c.text;
    }
}

TEST(ReadJSON, SettingsKeepTheMembersTheyDoNotKnowAndWriteThemBack) {
    // A newer daemon's members, at the top and inside known objects, survive
    // a read and a write here unchanged, nulls and nesting included.
    const std::string text =
        R"({"poller":{"interval":"6h","jitter":"5m"},"updates":{},"os":{},)"
        R"("backend":{"nix":{"keep_history_days":7,"sandbox":{"mode":"relaxed","paths":[1,null]}},)"
        R"("brew":{"no_auto_update":false,"no_analytics":false,"no_install_cleanup":false},"appimage":{},)"
        R"("flatpak":{"parallel":4}},"sources":{"disabled":null},"storemap":{},"telemetry":null})";
    auto settings = DecodeJSON<DaemonSettings>(text);
    ASSERT_TRUE(settings) << settings.error().text();
    // Unknown members are held as name and raw JSON text, so the string value keeps its own
    // quotes.
    EXPECT_EQ(settings->Poller.Unknown, (UnknownMembers{{"jitter", R"("5m")"}}));
    EXPECT_EQ(settings->Backend.Unknown, (UnknownMembers{{"flatpak", R"({"parallel":4})"}}));
    // Changing a known member proves that the result is encoded from the record, and that the
    // unknown "sandbox" beside it survives the edit.
    settings->Backend.Nix.KeepHistoryDays = 28;
    std::string expected = text;
    // 21 is the length of "keep_history_days":7 with its quotes, colon and digit. Only that
    // stretch changes; the rest of the text must come back byte for byte.
    expected.replace(expected.find(R"("keep_history_days":7)"), 21, R"("keep_history_days":28)");
    EXPECT_EQ(EncodeJSON(*settings), expected);
}

// The members are deliberately out of order, with the hit's own "sources" and "installed" mixed
// among those of the package, so reading may not depend on their position.
TEST(ReadJSON, EmbeddedPackageMembersShareTheHitsObject) {
    auto hits = DecodeJSON<std::vector<SearchResult>>(
        R"([{"sources":[{"backend":"snap","ref":"vlc"}],"id":"vlc","installed":true,"name":"VLC","backend":"snap"}])");
    ASSERT_TRUE(hits) << hits.error().text();
    ASSERT_EQ(hits->size(), 1u);
    const SearchResult& hit = hits->front();
    EXPECT_EQ(hit.ID, "vlc");
    EXPECT_EQ(hit.Name, "VLC");
    EXPECT_EQ(hit.Backend, "snap");
    EXPECT_TRUE(hit.Installed);
    ASSERT_EQ(hit.Sources.size(), 1u);
    EXPECT_EQ(hit.Sources[0].Ref, "vlc");
}

TEST(ReadJSON, IconSizesAreDecimalMemberNames) {
    auto package = DecodeJSON<Package>(R"({"icon_urls":{"64":"a","128":"b"}})");
    ASSERT_TRUE(package) << package.error().text();
    EXPECT_EQ(package->IconURLs, (IconMap{{64, "a"}, {128, "b"}}));

    // Several of these begin with valid digits, so the whole name has to be a number, not just its
    // start. The last one has twenty digits and exceeds the 64-bit range.
    for (const char* key : {"", "abc", "64px", " 64", "6.4", "0x40", "1e2", "99999999999999999999"}) {
        std::string text = std::string(R"({"icon_urls":{")") + key + R"(":"a"}})";
        auto failed = DecodeJSON<Package>(text);
        ASSERT_FALSE(failed) << key;
        // The path stops at "icon_urls" because the name itself is at fault. When only the value
        // is wrong, the path goes on to the size, as in "icon_urls.64".
        EXPECT_EQ(failed.error().text(),
                  std::string("member \"icon_urls\": member name \"") + key + "\" is not a decimal integer");
    }
}

TEST(ReadJSON, InstalledAtMustBeATimeWhenPresent) {
    auto absent = DecodeJSON<std::vector<InstalledPackage>>(R"([{"id":"a"},{"id":"b","installed_at":null}])");
    ASSERT_TRUE(absent) << absent.error().text();
    EXPECT_TRUE((*absent)[0].InstalledAt.empty());
    EXPECT_TRUE((*absent)[1].InstalledAt.empty());

    // Being present but empty is an error, unlike null or a missing member. A date without a time
    // of day is refused as well, and so are a number and a boolean.
    for (const char* value : {R"("")", R"("yesterday")", R"("2024-12-03")", "1733217342", "true"}) {
        std::string text = std::string(R"([{"id":"a","installed_at":)") + value + "}]";
        EXPECT_FALSE(DecodeJSON<std::vector<InstalledPackage>>(text)) << value;
    }
}

TEST(ReadJSON, IntegersAreWholeSigned64BitNumbers) {
    struct {
        const char* size;
        std::int64_t read;
    } accepted[] = {{"0", 0}, {"-1", -1}, {"9223372036854775807", 9223372036854775807}};
    for (const auto& c : accepted) {
        auto package = DecodeJSON<Package>(std::string(R"({"size":)") + c.size + "}");
        ASSERT_TRUE(package) << c.size << ": " << package.error().text();
        EXPECT_EQ(package->Size, c.read);
    }
    // 1.0 and 1e3 are whole in value but are refused for their spelling. 9223372036854775808 is
    // one more than the largest signed value and must fail, not wrap to a negative number.
    for (const char* size : {"1.5", "1e3", "1.0", "9223372036854775808", "18446744073709551616", R"("3")"}) {
        EXPECT_FALSE(DecodeJSON<Package>(std::string(R"({"size":)") + size + "}")) << size;
    }
}

// The error gives the path to the value, with list positions in brackets and member names joined
// by dots: "[1].sources[0].installed" is the second hit's first source. A mismatch at the top
// level has no path, so the "member" prefix is left out.
TEST(ReadJSON, AMemberOfTheWrongTypeFailsTheWholeReply) {
    struct {
        std::function<Result<std::string>(std::string_view)> decode;
        std::string text;
        std::string error;
    } cases[] = {
        {decodeAs<std::vector<SearchResult>>(), R"({"id":"a"})", "expected array, got object"},
        {decodeAs<std::vector<SearchResult>>(), R"(["a"])", R"(member "[0]": expected object, got string)"},
        {decodeAs<std::vector<SearchResult>>(), R"([{"id":"a"},{"sources":[{"ref":"x","installed":"yes"}]}])",
         R"(member "[1].sources[0].installed": expected boolean, got string)"},
        {decodeAs<Package>(), R"({"name":42})", R"(member "name": expected string, got number)"},
        {decodeAs<Package>(), R"({"desktop_ids":"a.desktop"})", R"(member "desktop_ids": expected array, got string)"},
        {decodeAs<Package>(), R"({"appstream":{"verified":1}})",
         R"(member "appstream.verified": expected boolean, got number)"},
        {decodeAs<Package>(), R"({"appstream":[]})", R"(member "appstream": expected object, got array)"},
        {decodeAs<Package>(), R"({"icon_urls":{"64":1}})", R"(member "icon_urls.64": expected string, got number)"},
        {decodeAs<Package>(), R"({"icon_urls":["a"]})", R"(member "icon_urls": expected object, got array)"},
        {decodeAs<Package>(), R"({"addon_count":"3"})", R"(member "addon_count": expected integer, got string)"},
        {decodeAs<OSStatus>(), R"({"staged":"none"})", R"(member "staged": expected object, got string)"},
        {decodeAs<Priority>(), R"({"category":{"Games":{"order":"flatpak"}}})",
         R"(member "category.Games.order": expected array, got string)"},
        {decodeAs<Priority>(), R"({"app":[]})", R"(member "app": expected object, got array)"},
        {decodeAs<DaemonSettings>(), R"({"backend":{"nix":{"keep_history_days":true}}})",
         R"(member "backend.nix.keep_history_days": expected integer, got boolean)"},
        {decodeAs<DaemonSettings>(), R"([])", "expected object, got array"},
        {decodeAs<std::vector<std::string>>(), R"([1])", R"(member "[0]": expected string, got number)"},
        // Lists are read an element at a time: the first that does not read is named.
        {decodeAs<std::vector<SearchResult>>(), R"([{"id":"a"},{"id":7},{"id":8}])",
         R"(member "[1].id": expected string, got number)"},
    };
    for (const auto& c : cases) {
        auto result = c.decode(c.text);
        ASSERT_FALSE(result) << c.text;
        EXPECT_EQ(result.error().text(), c.error) << c.text;
    }
}

TEST(ReadJSON, TextThatIsNotJSONFails) {
    // Two of these are objects where a list is wanted, yet the expected error is a parse error, so
    // broken syntax is reported ahead of a wrong type.
    for (const char* text : {"", "not json", "[", R"({"id":"a"} trailing)", R"({"id":"a",})", "[1,]"}) {
        auto result = DecodeJSON<std::vector<SearchResult>>(text);
        ASSERT_FALSE(result) << text;
        // Only the start is compared, which leaves the parser free to word the details.
        EXPECT_TRUE(result.error().text().starts_with("parse error")) << result.error().text();
    }
}

}  // namespace
}  // namespace store
