#pragma once

// The preferences dialog: daemon settings, source priority, sources and
// repositories, backend policies.

#include <vector>

#include "base/request_tokens.hpp"
#include "ui/page.hpp"

namespace store::ui {

class SourcesPage : public Page {
public:
    using Page::Page;

    void present() {}
    void showBackends(RequestTokens::Token, const std::vector<BackendInfo>&) {}
    void showRepositories(RequestTokens::Token, const Backend&, const std::vector<Repository>&) {}
};

}  // namespace store::ui
