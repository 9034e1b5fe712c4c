#pragma once

// What the desktop is told when an operation ends while nobody looks at the
// window: the text of the notification and where activating it leads.
// Without GTK.

#include <cstdint>
#include <optional>
#include <string>

#include "core/domain.hpp"

namespace store::app {

// Activating a notice opens an app's page when appID is set, else the view
// of the window named by view ("library", "system").
struct NoticeTarget {
    std::string appID{};
    store::Backend backend{};
    store::Scope scope{};
    std::string view{};

    bool operator==(const NoticeTarget&) const = default;
};

struct Notice {
    std::string title{};
    std::string body{};
    NoticeTarget target{};

    bool operator==(const Notice&) const = default;
};

// The notice of an ending, or none: installs, updates and image upgrades
// are told, removals and the image's other changes are not, nor operations
// started elsewhere. name is what the package is called (empty when not
// known: its ID stands in); updateCount is how many updates an update of
// everything covered (0 when not known). A failed install of "Tidewater"
// with the error "disk full" gives "Could not install Tidewater: disk full"
// and leads to its page.
std::optional<Notice> endingNotice(const OperationView& view, const std::string& name, int updateCount);

// The notice of updates a daemon announced: "3 updates available", leading
// to the library.
Notice updatesNotice(std::uint32_t count);

}  // namespace store::app
