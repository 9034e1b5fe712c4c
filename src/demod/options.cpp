/*
 * Turns the command line into DaemonOptions in two stages. GLib's option parser first fills a Raw
 * with C strings, numbers and flags; parseOptions then checks these, puts in defaults and copies
 * them into the result. The first problem ends the parsing with its message, and Raw frees GLib's
 * strings on whichever path the function returns. The repeatable fault options pass through
 * addEach, which hands each text to the fault plan.
 */
#include "demod/options.hpp"

#include <gio/gio.h>

#include <format>
#include <memory>

#include "demod/demod_config.hpp"

namespace store::demod {
namespace {

// GLib writes straight into these fields and leaves those of absent options alone, so the initial
// values here are the defaults, and a null string means the option was not given.
struct Raw {
    gchar* role = nullptr;
    gchar* stateDir = nullptr;
    gchar* catalogue = nullptr;
    gchar* imagesDir = nullptr;
    gdouble speed = 1;
    gint readyFd = -1;
    gchar* callLog = nullptr;
    gchar** fail = nullptr;
    gchar** delay = nullptr;
    gchar** malformed = nullptr;
    gchar** wrongReply = nullptr;
    gchar** hang = nullptr;
    gchar** failOperation = nullptr;
    // The flags are gboolean because GLib stores a whole gboolean through the pointer, which is
    // wider than a bool.
    gboolean bootStaged = FALSE;
    gboolean straySignals = FALSE;
    gboolean mistypedSignals = FALSE;
    gchar* desktopEntries = nullptr;
    gint generate = 0;
    gboolean longUsed = FALSE;

    // Both free functions accept null, so absent options need no test. A new string option must
    // join the first list and a new repeatable one the second, or its memory leaks. A Raw must not
    // be copied, as both copies would free the same strings.
    ~Raw() {
        for (gchar* text : {role, stateDir, catalogue, imagesDir, callLog, desktopEntries}) g_free(text);
        for (gchar** list : {fail, delay, malformed, wrongReply, hang, failOperation}) g_strfreev(list);
    }
};

// Only null brings in the fallback; a value given as an empty text stays empty.
std::string orDefault(const gchar* value, std::string fallback) {
    return value != nullptr ? std::string(value) : std::move(fallback);
}

// The array ends with a null pointer and is itself null when the option was never given, so both
// are tested. The first text refused stops the loop, with the earlier ones already added to the
// plan.
Status addEach(gchar** values, FaultPlan& faults, Status (FaultPlan::*add)(std::string_view)) {
    for (gchar** value = values; value != nullptr && *value != nullptr; ++value) {
        if (auto added = (faults.*add)(*value); !added) return added;
    }
    return {};
}

}  // namespace

Result<DaemonOptions> parseOptions(int argc, char** argv) {
    Raw raw;
    // Each entry points into raw, which must therefore still exist when the context is parsed. The
    // empty entry at the end marks the end of the table for GLib.
    const GOptionEntry entries[] = {
        {"role", 0, 0, G_OPTION_ARG_STRING, &raw.role, "Which daemon to be: system or user", "ROLE"},
        {"state-dir", 0, 0, G_OPTION_ARG_FILENAME, &raw.stateDir, "Where the daemon keeps its state", "DIR"},
        {"catalogue", 0, 0, G_OPTION_ARG_FILENAME, &raw.catalogue, "The catalogue file", "FILE"},
        {"images-dir", 0, 0, G_OPTION_ARG_FILENAME, &raw.imagesDir, "The catalogue's pictures", "DIR"},
        {"speed", 0, 0, G_OPTION_ARG_DOUBLE, &raw.speed, "Time factor of operations; 0 for no waiting", "FACTOR"},
        {"ready-fd", 0, 0, G_OPTION_ARG_INT, &raw.readyFd, "Write the image address here once ready", "FD"},
        {"call-log", 0, 0, G_OPTION_ARG_FILENAME, &raw.callLog, "Append one JSON line per method call to FILE", "FILE"},
        {"fail", 0, 0, G_OPTION_ARG_STRING_ARRAY, &raw.fail, "Answer METHOD with an error", "METHOD:MESSAGE"},
        {"delay", 0, 0, G_OPTION_ARG_STRING_ARRAY, &raw.delay, "Answer METHOD late", "METHOD:MILLISECONDS"},
        {"malformed", 0, 0, G_OPTION_ARG_STRING_ARRAY, &raw.malformed, "Answer METHOD with broken JSON", "METHOD"},
        {"wrong-reply", 0, 0, G_OPTION_ARG_STRING_ARRAY, &raw.wrongReply, "Answer METHOD with a wrong type", "METHOD"},
        {"hang", 0, 0, G_OPTION_ARG_STRING_ARRAY, &raw.hang,
         "Never answer METHOD, or every method for *, while keeping the bus names", "METHOD"},
        {"fail-operation", 0, 0, G_OPTION_ARG_STRING_ARRAY, &raw.failOperation,
         "Start the image operation METHOD, then end it failed", "METHOD:MESSAGE"},
        {"boot-staged", 0, 0, G_OPTION_ARG_NONE, &raw.bootStaged,
         "Boot the staged image deployment, as a restart of the machine would", nullptr},
        {"stray-signals", 0, 0, G_OPTION_ARG_NONE, &raw.straySignals,
         "Precede each operation's signals with some for an unknown operation", nullptr},
        {"mistyped-signals", 0, 0, G_OPTION_ARG_NONE, &raw.mistypedSignals,
         "Precede each operation's signals with some of wrong argument types", nullptr},
        {"desktop-entries", 0, 0, G_OPTION_ARG_FILENAME, &raw.desktopEntries,
         "Keep desktop entries of the installed apps in DIR/applications; opening one notes it in DIR/launches.log",
         "DIR"},
        {"generate", 0, 0, G_OPTION_ARG_INT, &raw.generate,
         "Add COUNT made-up apps to the catalogue, the same ones every time: over every backend and category, "
         "most with icons, some with screenshots, one in 40 installed in each scope and one installed in 5 with an "
         "update; every second has the keyword evergreen, every hundredth handpicked",
         "COUNT"},
        {"long-used", 0, 0, G_OPTION_ARG_NONE, &raw.longUsed,
         "With --generate: a machine used for years, 2,000 of the made-up apps installed (1,500 system-wide, 500 "
         "for the user) and 300 of them with an update",
         nullptr},
        {},
    };
    std::unique_ptr<GOptionContext, decltype(&g_option_context_free)> context(
        g_option_context_new("- the marrowdale store's reference daemon"), g_option_context_free);
    g_option_context_add_main_entries(context.get(), entries, nullptr);
    GError* error = nullptr;
    // Parsing takes the recognised options out of the argv array and lowers this function's argc,
    // while the caller's own count stays as it was.
    if (!g_option_context_parse(context.get(), &argc, &argv, &error)) {
        // The message belongs to the GError, so the failure is built from it before the GError is
        // freed.
        Error failure(error->message);
        g_error_free(error);
        return std::unexpected(failure);
    }
    // The program name stays at index 0, so a count above 1 means something was left over: "--role
    // user extra" leaves argc at 2 and "extra" in argv[1].
    if (argc > 1) return fail(std::format("unexpected argument \"{}\"", argv[1]));

    DaemonOptions options;
    options.role = orDefault(raw.role, "");
    // A missing role has become an empty text and fails this same test. The test comes before the
    // state directory is chosen, because the role is part of the default path and keeps the two
    // daemons' states apart.
    if (options.role != ScopeSystem && options.role != ScopeUser) return fail("--role must be system or user");
    options.stateDir =
        orDefault(raw.stateDir, std::format("{}/marrowdale-store-demod/{}", g_get_user_state_dir(), options.role));
    options.catalogue = orDefault(raw.catalogue, DEMOD_CATALOGUE);
    options.imagesDir = orDefault(raw.imagesDir, DEMOD_IMAGES_DIR);
    if (raw.speed < 0) return fail("--speed must not be negative");
    options.speed = raw.speed;
    options.readyFd = raw.readyFd;
    options.callLog = orDefault(raw.callLog, "");
    options.bootStaged = raw.bootStaged != FALSE;
    // Pairs each option's texts with the FaultPlan method that reads them. Faults are added kind
    // by kind in this order, whatever their order on the command line, so the first bad --fail is
    // reported ahead of a bad --delay.
    for (auto [values, add] :
         {std::pair{raw.fail, &FaultPlan::addFailure}, std::pair{raw.delay, &FaultPlan::addDelay},
          std::pair{raw.malformed, &FaultPlan::addMalformed}, std::pair{raw.wrongReply, &FaultPlan::addWrongReply},
          std::pair{raw.hang, &FaultPlan::addHang},
          std::pair{raw.failOperation, &FaultPlan::addOperationFailure}}) {
        if (auto added = addEach(values, options.faults, add); !added) return std::unexpected(added.error());
    }
    options.desktopEntries = orDefault(raw.desktopEntries, "");
    // The sign is tested before the cast, since a negative count would become a huge unsigned one.
    // Past this check, the cast further down keeps the value.
    if (raw.generate < 0 || static_cast<std::size_t>(raw.generate) > MaxGeneratedApps) {
        return fail(std::format("--generate must be between 0 and {}", MaxGeneratedApps));
    }
    // An explicit count of 0 is treated like an absent --generate, so it is refused here too.
    if (raw.longUsed != FALSE && raw.generate == 0) return fail("--long-used needs --generate");
    options.generation = {.apps = static_cast<std::size_t>(raw.generate), .longUsed = raw.longUsed != FALSE};
    options.faults.signals = {.strayIDs = raw.straySignals != FALSE, .mistyped = raw.mistypedSignals != FALSE};
    return options;
}

}  // namespace store::demod
