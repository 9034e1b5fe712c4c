#pragma once

// Text in double quotes with backslash escapes, as logs and error messages
// show outside values: "say \"hi\"\n", with \xNN for bytes that are not
// UTF-8 and \uNNNN for characters that do not print.

#include <string>
#include <string_view>

namespace store {

std::string quoteText(std::string_view s);

}  // namespace store
