// Any text that reads as a time writes back to text that reads as the same time.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storeapi/timestamp.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto time = store::ParseTimestamp(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!time) return 0;
    auto again = store::ParseTimestamp(store::FormatTimestamp(*time));
    if (!again || !(*again == *time)) std::abort();
    return 0;
}
