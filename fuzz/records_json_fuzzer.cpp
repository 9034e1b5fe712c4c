// Feeds any text to every reply decoder. Whatever decodes must write back to
// text that decodes to the same records; nothing may crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "storeapi/records_json.hpp"

namespace {

template <class T>
void roundTrip(std::string_view text) {
    auto value = store::DecodeJSON<T>(text);
    if (!value) return;
    auto again = store::DecodeJSON<T>(store::EncodeJSON(*value));
    if (!again || !(*again == *value)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    roundTrip<store::Package>(text);
    roundTrip<store::OSStatus>(text);
    roundTrip<store::Priority>(text);
    roundTrip<store::EffectivePriority>(text);
    roundTrip<store::DaemonSettings>(text);
    roundTrip<std::vector<store::SearchResult>>(text);
    roundTrip<std::vector<store::InstalledPackage>>(text);
    roundTrip<std::vector<store::UpdateInfo>>(text);
    roundTrip<std::vector<store::BackendInfo>>(text);
    roundTrip<std::vector<store::Repository>>(text);
    roundTrip<std::vector<store::CategoryCount>>(text);
    roundTrip<std::vector<store::AddonSummary>>(text);
    roundTrip<std::vector<store::EntryDuplicate>>(text);
    roundTrip<std::vector<store::AppImageVersion>>(text);
    roundTrip<std::vector<std::string>>(text);
    return 0;
}
