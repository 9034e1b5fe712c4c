#pragma once

// Which scopes each backend installs into, and how scopes sort.

#include <string>
#include <string_view>
#include <vector>

namespace store::ui {

// The scopes of a backend in order of preference; the first is its default.
// A backend the table does not know installs for the user.
const std::vector<std::string>& backendScopes(std::string_view backend);

// "user" (and any unknown scope) sorts before "system".
int scopeOrder(std::string_view scope);

}  // namespace store::ui
