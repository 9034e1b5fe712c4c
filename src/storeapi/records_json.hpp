#pragma once

// The JSON form of the store records: reading daemon replies and writing the
// documents sent to the daemons.
//
// T is one of the records of records.hpp or a std::vector of them (or of
// std::string). Reading ignores unknown members and nulls and fails on a member
// of the wrong type; the error says which member. Writing follows the members'
// order, leaves out empty optional members and writes other empty lists and
// maps as null; a list given as the whole document is always an array.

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
