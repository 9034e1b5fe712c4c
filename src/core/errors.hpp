#pragma once

// The core's own errors; their texts reach the user verbatim.

#include "base/error.hpp"
#include "storeapi/records.hpp"

namespace store {

inline const Error ErrDaemonUnavailable("daemon unavailable");
inline const Error ErrInvalidScope("invalid scope");
inline const Error ErrOSManagerUnavailable("os manager unavailable");
inline const Error ErrLoginManagerUnavailable("login manager unavailable");
// Why an operation failed whose daemon went away before it ended.
inline const Error ErrDaemonStopped("daemon stopped");

// Whether err says that its daemon is not there or not running (its bus name
// has no owner), as opposed to a running daemon's own refusal.
bool daemonAbsent(const Error& err);

// "invalid scope: \"<scope>\"", with ErrInvalidScope reachable.
Error invalidScope(const Scope& scope);

}  // namespace store
