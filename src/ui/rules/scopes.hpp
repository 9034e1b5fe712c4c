#pragma once

// How scopes sort. Which scopes each backend installs into is in
// backend_traits.hpp.

#include <string_view>

namespace store::ui {

// "user" (and any unknown scope) sorts before "system".
int scopeOrder(std::string_view scope);

}  // namespace store::ui
