#pragma once

// Asking the login manager to restart the machine. Blocks until it answers,
// which includes any authorisation prompt it shows: call it off the main thread.

#include "base/error.hpp"

namespace store::ui {

// Calls org.freedesktop.login1.Manager.Reboot(true) on the system bus; on
// success the machine goes down. Fails as "connect system bus: ..." or with
// the login manager's own message.
Status requestReboot();

}  // namespace store::ui
