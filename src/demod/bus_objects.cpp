/*
 * Builds the tables that tie a bus method name to a lambda. When a call comes in, its lambda picks
 * the arguments out of the MethodCall by position, runs the service method and passes whatever
 * that returns to reply(). The lambdas hold references, so the service objects must outlive every
 * copy of a table.
 */
#include "demod/bus_objects.hpp"

namespace store::demod {

// The keys must match the member names in the interface XML, and the indices its argument order.
// The compiler checks neither: AddRepository reads its three arguments with text(), so swapping
// two indices would still build and hand the service the wrong values. A method added to the
// interface needs an entry here as well.
ExportedObject::Handlers storeHandlers(StoreService& s) {
    return {
        {"Search", [&s](MethodCall& c) { c.reply(s.Search(c.text(0))); }},
        {"SearchByCategory", [&s](MethodCall& c) { c.reply(s.SearchByCategory(c.text(0))); }},
        {"GetDetails", [&s](MethodCall& c) { c.reply(s.GetDetails(c.text(0), c.text(1))); }},
        {"ListAddons", [&s](MethodCall& c) { c.reply(s.ListAddons(c.text(0), c.text(1))); }},
        {"Install", [&s](MethodCall& c) { c.reply(s.Install(c.text(0), c.text(1))); }},
        {"InstallFlatpakref", [&s](MethodCall& c) { c.reply(s.InstallFlatpakref(c.text(0))); }},
        {"Uninstall", [&s](MethodCall& c) { c.reply(s.Uninstall(c.text(0), c.text(1))); }},
        {"CheckUpdates", [&s](MethodCall& c) { c.reply(s.CheckUpdates()); }},
        {"ApplyUpdate", [&s](MethodCall& c) { c.reply(s.ApplyUpdate(c.text(0), c.text(1))); }},
        {"ApplyAllUpdates", [&s](MethodCall& c) { c.reply(s.ApplyAllUpdates()); }},
        {"ListInstalled", [&s](MethodCall& c) { c.reply(s.ListInstalled()); }},
        {"ListEntryDuplicates", [&s](MethodCall& c) { c.reply(s.ListEntryDuplicates()); }},
        {"ListBackends", [&s](MethodCall& c) { c.reply(s.ListBackends()); }},
        {"ListCategories", [&s](MethodCall& c) { c.reply(s.ListCategories()); }},
        {"ListRepositories", [&s](MethodCall& c) { c.reply(s.ListRepositories(c.text(0))); }},
        {"AddRepository", [&s](MethodCall& c) { c.reply(s.AddRepository(c.text(0), c.text(1), c.text(2))); }},
        {"RemoveRepository", [&s](MethodCall& c) { c.reply(s.RemoveRepository(c.text(0), c.text(1))); }},
        {"Clean", [&s](MethodCall& c) { c.reply(s.Clean()); }},
        {"GetPriority", [&s](MethodCall& c) { c.reply(s.GetPriority()); }},
        {"SetPriority", [&s](MethodCall& c) { c.reply(s.SetPriority(c.text(0))); }},
        {"GetDaemonSettings", [&s](MethodCall& c) { c.reply(s.GetDaemonSettings()); }},
        {"SetDaemonSettings", [&s](MethodCall& c) { c.reply(s.SetDaemonSettings(c.text(0))); }},
        {"SetAppImageGitHubToken", [&s](MethodCall& c) { c.reply(s.SetAppImageGitHubToken(c.text(0))); }},
        {"AcceptNixLicense", [&s](MethodCall& c) { c.reply(s.AcceptNixLicense(c.text(0))); }},
    };
}

// Works like storeHandlers; SwitchChannel is the only entry here that reads an argument.
ExportedObject::Handlers osHandlers(OSImage& os) {
    return {
        {"Status", [&os](MethodCall& c) { c.reply(os.Status()); }},
        {"CheckUpgrade", [&os](MethodCall& c) { c.reply(os.CheckUpgrade()); }},
        {"Upgrade", [&os](MethodCall& c) { c.reply(os.Upgrade()); }},
        {"Rollback", [&os](MethodCall& c) { c.reply(os.Rollback()); }},
        {"SwitchChannel", [&os](MethodCall& c) { c.reply(os.SwitchChannel(c.text(0))); }},
    };
}

// The argument is read with flag() because login1 declares Reboot with a boolean, not a string.
ExportedObject::Handlers loginHandlers(LoginStub& login) {
    return {
        {"Reboot", [&login](MethodCall& c) { c.reply(login.Reboot(c.flag(0))); }},
    };
}

}  // namespace store::demod
