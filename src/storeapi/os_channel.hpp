#pragma once

// Release channels read from container image references.

#include <string>
#include <string_view>

#include "storeapi/records.hpp"

namespace store {

// The tag of an image reference ("registry:5000/os/image:beta" → "beta");
// empty for a digest reference (one with "@") or a reference without a tag.
std::string imageTag(std::string_view reference);

// The channel an image reference follows by its tag: "beta", "canary", or
// "stable" for "stable" and "latest"; empty for any other tag or none.
OSChannel ChannelFromRef(std::string_view reference);

}  // namespace store
