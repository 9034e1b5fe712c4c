// ParseFlatpakRef on any text: it either fails or names an application with a
// title; nothing may crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storeapi/flatpakref.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto ref = store::ParseFlatpakRef(std::string_view(reinterpret_cast<const char*>(data), size));
    if (ref && (ref->Name.empty() || ref->Title.empty())) std::abort();
    return 0;
}
