#include "storeapi/os_channel.hpp"

namespace store {

std::string imageTag(std::string_view reference) {
    if (reference.contains('@')) return "";
    size_t colon = reference.rfind(':');
    size_t slash = reference.rfind('/');
    // A colon before the last slash separates a registry's port, not a tag.
    if (colon == std::string_view::npos || (slash != std::string_view::npos && colon < slash)) return "";
    return std::string(reference.substr(colon + 1));
}

OSChannel ChannelFromRef(std::string_view reference) {
    std::string tag = imageTag(reference);
    if (tag == ChannelBeta || tag == ChannelCanary) return tag;
    if (tag == "latest" || tag == ChannelStable) return std::string(ChannelStable);
    return "";
}

}  // namespace store
