/*
 * Gives a sort key: 1 for "system", 0 for anything else.
 */
#include "ui/rules/scopes.hpp"

namespace store::ui {

int scopeOrder(std::string_view scope) {
    return scope == "system" ? 1 : 0;
}

}  // namespace store::ui
