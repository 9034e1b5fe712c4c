#pragma once

// The JSON form of the store records: reading daemon replies and writing the
// documents sent to the daemons.
//
// T is a document the daemons exchange: Package, OSStatus, Priority,
// EffectivePriority, DaemonSettings, or a std::vector of SearchResult,
// InstalledPackage, UpdateInfo, BackendInfo, Repository, CategoryCount,
// AddonSummary, EntryDuplicate, AppImageVersion or std::string.
//
// Reading ignores unknown members and nulls and fails on a member of the wrong
// type, naming the member. Writing follows the members' order, leaves out the
// empty members that may be omitted and writes other empty lists and maps as
// null; a list that is the whole document is always an array ("[]" when empty).

#include <string>
#include <string_view>

#include "base/error.hpp"
#include "storeapi/records.hpp"

namespace store {

template <class T>
Result<T> DecodeJSON(std::string_view text);

template <class T>
std::string EncodeJSON(const T& value);

}  // namespace store
