// Every daemon operation against the stand-in system daemon: what reaches
// the bus, how each reply is read, and the exact text of each failure.

#include <gtest/gtest.h>

#include <functional>

#include "daemons.hpp"
#include "storeapi/client.hpp"
#include "storeapi/os_client.hpp"
#include "unit/storeapi/fixture_records.hpp"

namespace store::testing {
namespace {

// What an operation's reply holds.
enum class Reply { OperationID, Bool, Nothing, JSONArray, JSONObject };

struct Operation {
    std::string path;
    std::string member;
    std::vector<std::string> args;  // as the daemon must receive them
    // Chooses which wrong shapes or broken JSON the operation is fed in the failure tests.
    Reply reply;
    Answer answer;       // a well-formed reply
    std::string prefix;  // of every failure; empty when the call's error comes unchanged
    // Runs the operation and checks the value it read from answer.
    std::function<Status(const Context&)> run;
};

// A failed call is handed back as a Status so that failureOf() can inspect it, while a wrong value
// is reported through EXPECT_EQ and still counts as a completed call. A false from the daemon is a
// value, not a failure: RemoveRepository is answered false and must read as false.
template <class T>
Status expectValue(Result<T> result, const T& want) {
    if (!result) return std::unexpected(result.error());
    EXPECT_EQ(*result, want);
    return {};
}

// With prefix "search" and cause "backend exploded" this gives "search: backend exploded"; with
// the empty prefix of Clean it gives the cause alone, without a stray colon.
std::string wrapped(const std::string& prefix, const std::string& cause) {
    return prefix.empty() ? cause : prefix + ": " + cause;
}

// Travels as one string argument, line breaks included, and must arrive unchanged.
const std::string FlatpakrefText = "[Flatpak Ref]\nName=org.gnome.Maps\nUrl=https://example.org/repo/\n";

class Operations : public ::testing::Test {
protected:
    void SetUp() override {
        // The service outlives each test, so answers and calls of an earlier one would still be
        // there. The client members are built before SetUp, so anything they called while being
        // created is dropped from the record too.
        daemons().system.reset();
        // operations() dereferences both results, which is defined only when they hold a client.
        ASSERT_TRUE(system_ && os_);
    }

    // The run functions hold plain pointers to the clients, so a row must not be used after the
    // fixture that built it is gone.
    std::vector<Operation> operations() const {
        const Client* c = system_->get();
        const SystemOSClient* os = os_->get();
        auto json = [](const char* fixture) { return Answer::text(fixtures::read(fixture)); };
        const std::string maps = "org.gnome.Maps";
        // An answer here must match the reply type in the interface file, because the service
        // checks ordinary replies against it. JSON results travel as one string. Rows with
        // Reply::Nothing have an empty prefix, so their errors are expected unchanged.
        // AcceptNixLicense appears twice, to cover an empty list, sent as "[]", and a list of two
        // names, sent as a single JSON string.
        return {
            {SystemPath, "Search", {"maps"}, Reply::JSONArray, json("search_results.json"), "search",
             [=](const Context& ctx) { return expectValue(c->Search(ctx, "maps"), fixtures::searchResults()); }},
            {SystemPath, "SearchByCategory", {"Graphics"}, Reply::JSONArray, json("search_results.json"),
             "search by category",
             [=](const Context& ctx) {
                 return expectValue(c->SearchByCategory(ctx, "Graphics"), fixtures::searchResults());
             }},
            {SystemPath, "GetDetails", {maps, "flatpak"}, Reply::JSONObject, json("package.json"), "get details",
             [=](const Context& ctx) { return expectValue(c->GetDetails(ctx, maps, "flatpak"), fixtures::mapsPackage()); }},
            {SystemPath, "ListAddons", {maps, "flatpak"}, Reply::JSONArray, json("addons.json"), "list addons",
             [=](const Context& ctx) { return expectValue(c->ListAddons(ctx, maps, "flatpak"), fixtures::addons()); }},
            {SystemPath, "Install", {maps, "flatpak"}, Reply::OperationID, Answer::text("op-install"), "install",
             [=](const Context& ctx) { return expectValue(c->Install(ctx, maps, "flatpak"), std::string("op-install")); }},
            {SystemPath, "InstallFlatpakref", {FlatpakrefText}, Reply::OperationID, Answer::text("op-ref"),
             "install flatpakref",
             [=](const Context& ctx) {
                 return expectValue(c->InstallFlatpakref(ctx, FlatpakrefText), std::string("op-ref"));
             }},
            {SystemPath, "Uninstall", {maps, "apt"}, Reply::OperationID, Answer::text("op-uninstall"), "uninstall",
             [=](const Context& ctx) { return expectValue(c->Uninstall(ctx, maps, "apt"), std::string("op-uninstall")); }},
            {SystemPath, "CheckUpdates", {}, Reply::JSONArray, json("updates.json"), "check updates",
             [=](const Context& ctx) { return expectValue(c->CheckUpdates(ctx), fixtures::updates()); }},
            {SystemPath, "ApplyUpdate", {maps, "flatpak"}, Reply::OperationID, Answer::text("op-update"), "apply update",
             [=](const Context& ctx) {
                 return expectValue(c->ApplyUpdate(ctx, maps, "flatpak"), std::string("op-update"));
             }},
            {SystemPath, "ApplyAllUpdates", {}, Reply::OperationID, Answer::text("op-all"), "apply all updates",
             [=](const Context& ctx) { return expectValue(c->ApplyAllUpdates(ctx), std::string("op-all")); }},
            {SystemPath, "ListInstalled", {}, Reply::JSONArray, json("installed_packages.json"), "list installed",
             [=](const Context& ctx) { return expectValue(c->ListInstalled(ctx), fixtures::installedPackages()); }},
            {SystemPath, "ListEntryDuplicates", {}, Reply::JSONArray, json("entry_duplicates.json"),
             "list entry duplicates",
             [=](const Context& ctx) { return expectValue(c->ListEntryDuplicates(ctx), fixtures::entryDuplicates()); }},
            {SystemPath, "ListBackends", {}, Reply::JSONArray, json("backends.json"), "list backends",
             [=](const Context& ctx) { return expectValue(c->ListBackends(ctx), fixtures::backends()); }},
            {SystemPath, "ListCategories", {}, Reply::JSONArray, json("categories.json"), "list categories",
             [=](const Context& ctx) { return expectValue(c->ListCategories(ctx), fixtures::categories()); }},
            {SystemPath, "ListRepositories", {"flatpak"}, Reply::JSONArray, json("repositories.json"),
             "list repositories",
             [=](const Context& ctx) { return expectValue(c->ListRepositories(ctx, "flatpak"), fixtures::repositories()); }},
            {SystemPath, "AddRepository", {"flatpak", "beta", "https://example.org/beta.flatpakrepo"}, Reply::Bool,
             Answer::boolean(true), "add repository",
             [=](const Context& ctx) {
                 return expectValue(c->AddRepository(ctx, "flatpak", "beta", "https://example.org/beta.flatpakrepo"), true);
             }},
            {SystemPath, "RemoveRepository", {"flatpak", "beta"}, Reply::Bool, Answer::boolean(false),
             "remove repository",
             [=](const Context& ctx) { return expectValue(c->RemoveRepository(ctx, "flatpak", "beta"), false); }},
            {SystemPath, "Clean", {}, Reply::Nothing, Answer::nothing(), "",
             [=](const Context& ctx) { return c->Clean(ctx); }},
            {SystemPath, "GetPriority", {}, Reply::JSONObject, json("effective_priority.json"), "get priority",
             [=](const Context& ctx) { return expectValue(c->GetPriority(ctx), fixtures::effectivePriority()); }},
            {SystemPath, "SetPriority", {fixtures::compact(fixtures::read("priority.json"))}, Reply::Nothing,
             Answer::nothing(), "", [=](const Context& ctx) { return c->SetPriority(ctx, fixtures::priority()); }},
            {SystemPath, "GetDaemonSettings", {}, Reply::JSONObject, json("daemon_settings.json"),
             "get daemon settings",
             [=](const Context& ctx) { return expectValue(c->GetDaemonSettings(ctx), fixtures::daemonSettings()); }},
            {SystemPath, "SetDaemonSettings", {fixtures::compact(fixtures::read("daemon_settings.json"))},
             Reply::Nothing, Answer::nothing(), "",
             [=](const Context& ctx) { return c->SetDaemonSettings(ctx, fixtures::daemonSettings()); }},
            {SystemPath, "SetAppImageGitHubToken", {"token-1"}, Reply::Nothing, Answer::nothing(), "",
             [=](const Context& ctx) { return c->SetAppImageGitHubToken(ctx, "token-1"); }},
            {SystemPath, "AcceptNixLicense", {"[]"}, Reply::Nothing, Answer::nothing(), "",
             [=](const Context& ctx) { return c->AcceptNixLicense(ctx, {}); }},
            {SystemPath, "AcceptNixLicense", {R"(["steam","nvidia-x11"])"}, Reply::Nothing, Answer::nothing(), "",
             [=](const Context& ctx) { return c->AcceptNixLicense(ctx, {"steam", "nvidia-x11"}); }},
            {SystemOSPath, "Status", {}, Reply::JSONObject, json("os_status.json"), "os Status",
             [=](const Context& ctx) { return expectValue(os->Status(ctx), fixtures::osStatus()); }},
            {SystemOSPath, "CheckUpgrade", {}, Reply::JSONObject, json("os_status.json"), "os CheckUpgrade",
             [=](const Context& ctx) { return expectValue(os->CheckUpgrade(ctx), fixtures::osStatus()); }},
            {SystemOSPath, "Upgrade", {}, Reply::OperationID, Answer::text("op-os-1"), "os upgrade",
             [=](const Context& ctx) { return expectValue(os->Upgrade(ctx), std::string("op-os-1")); }},
            {SystemOSPath, "Rollback", {}, Reply::OperationID, Answer::text("op-os-2"), "os rollback",
             [=](const Context& ctx) { return expectValue(os->Rollback(ctx), std::string("op-os-2")); }},
            {SystemOSPath, "SwitchChannel", {"beta"}, Reply::OperationID, Answer::text("op-os-3"), "os switch channel",
             [=](const Context& ctx) { return expectValue(os->SwitchChannel(ctx, "beta"), std::string("op-os-3")); }},
        };
    }

    // Runs op against answer; gives its failure.
    std::optional<Error> failureOf(const Operation& op, Answer answer) const {
        // Scripting the same path and member again replaces the previous answer, so callers can
        // loop over many answers without a reset. The recorded calls pile up meanwhile, which
        // matters only to a test that compares calls().
        daemons().system.answer(op.path, op.member, std::move(answer));
        Status status = op.run(Context::background());
        // Success gives nullopt, so callers must assert on the optional before they read it.
        if (status) return std::nullopt;
        return status.error();
    }

    Result<std::shared_ptr<Client>> system_ = NewSystemClient();
    Result<std::shared_ptr<SystemOSClient>> os_ = NewSystemOSClient();
};

TEST_F(Operations, SendStringArgumentsToTheirMemberAndReadTheReply) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.member);
        // calls() is compared as a whole below, so the record must start empty for every row;
        // otherwise the second row would show two calls.
        daemons().system.reset();
        daemons().system.answer(op.path, op.member, op.answer);
        Status status = op.run(Context::background());
        // GoogleTest evaluates the streamed operands only when the expectation fails, so error()
        // is not read from a successful status.
        EXPECT_TRUE(status) << status.error().text();
        // Equality with a list of one entry checks path, member and arguments, and also that the
        // client made no second call. For SwitchChannel the one argument is "beta".
        EXPECT_EQ(daemons().system.calls(), (std::vector<Call>{{op.path, op.member, op.args}}));
    }
}

// A first argument that is a string becomes the message, whatever follows it; a missing body or a
// first argument of another type leaves the error name. So (ss) with "first" and "second" reads as
// "first", while (us) with 7 and "not first" reads as the name.
TEST_F(Operations, ErrorRepliesReadAsTheirMessageOrElseTheirName) {
    const std::string name = "io.marrowdale.Store.Error.Failed";
    const struct {
        Answer answer;
        std::string text;
    } replies[] = {
        {Answer::error(name, "backend exploded"), "backend exploded"},
        {Answer::errorWithBody(name, g_variant_new("(ss)", "first", "second")), "first"},
        {Answer::errorWithBody(name, nullptr), name},
        {Answer::errorWithBody(name, g_variant_new("(us)", 7u, "not first")), name},
    };
    for (const auto& op : operations()) {
        for (const auto& reply : replies) {
            SCOPED_TRACE(op.member + " answering " + reply.text);
            // The answer is copied for each row and the copies share one body, so the bodies built
            // above serve the whole table.
            auto failure = failureOf(op, reply.answer);
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->text(), wrapped(op.prefix, reply.text));
            // The prefix must not hide the cause: the wrapped error still has to match a plain
            // Error with the same text.
            EXPECT_TRUE(failure->is(Error(reply.text)));
            EXPECT_FALSE(failure->is(ErrNameHasNoOwner)) << "a running daemon's own refusal";
        }
    }
}

// Malformed answers skip the service's own type check, so it is the client that must notice. For
// Upgrade and the body (true,) the expected text is "os upgrade: reply has type (b), expected
// (s)"; for Clean and ('done',) it is "reply has type (s), expected ()".
TEST_F(Operations, RepliesOfAnotherShapeFailLikeBusErrors) {
    // Reply bodies in GVariant text form, with the failure each one gives.
    const std::map<Reply, std::vector<std::pair<const char*, std::string>>> wrongShapes = {
        {Reply::OperationID, {{"(true,)", "reply has type (b), expected (s)"},
                              {"()", "reply has type (), expected (s)"},
                              {"('a', 'b')", "reply has type (ss), expected (s)"}}},
        {Reply::Bool, {{"('true',)", "reply has type (s), expected (b)"},
                       {"(true, true)", "reply has type (bb), expected (b)"}}},
        {Reply::Nothing, {{"('done',)", "reply has type (s), expected ()"}}},
    };
    for (const auto& op : operations()) {
        bool json = op.reply == Reply::JSONArray || op.reply == Reply::JSONObject;
        // A JSON reply is a string on the bus just as an operation ID is, so both use the same
        // shapes. at() throws for a kind without an entry, so a new Reply value needs its own
        // entry or a mapping here.
        for (const auto& [body, text] : wrongShapes.at(json ? Reply::OperationID : op.reply)) {
            SCOPED_TRACE(op.member + ": " + text);
            // The body is parsed anew in each round and the Answer takes over its reference, so
            // there is nothing to free here.
            auto failure = failureOf(op, Answer::malformed(g_variant_new_parsed(body)));
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->text(), wrapped(op.prefix, text));
        }
    }
}

// These replies have the right D-Bus type, so they pass the shape check and fail only when their
// text is decoded.
TEST_F(Operations, UnreadableJSONFailsWithTheUnmarshalText) {
    for (const auto& op : operations()) {
        if (op.reply != Reply::JSONArray && op.reply != Reply::JSONObject) continue;
        // Valid JSON of the wrong kind: an object where an array is expected, and the reverse.
        const std::string otherKind = op.reply == Reply::JSONArray ? R"({"id": "x"})" : R"([{"id": "x"}])";
        for (const auto& text : {std::string("not json"), otherKind, std::string(R"({"name": )")}) {
            SCOPED_TRACE(op.member + " answering " + text);
            auto failure = failureOf(op, Answer::text(text));
            ASSERT_TRUE(failure);
            // Only the start is compared; the wording after the colon is left open. The prefix is
            // joined by a space here, as in "search unmarshal: ", unlike the "search: " that
            // wrapped() gives.
            EXPECT_TRUE(failure->text().starts_with(op.prefix + " unmarshal: ")) << failure->text();
        }
    }
}

}  // namespace
}  // namespace store::testing
