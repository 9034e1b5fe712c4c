#pragma once

// Asking several daemons at once.

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/error.hpp"

namespace store {

// Calls ask for every client, each on its own thread, and waits for all.
// The answers of the calls that succeeded are joined in the order in which
// they arrived; a failed call contributes nothing.
template <class T, class Client>
std::vector<T> fanOut(const std::vector<std::shared_ptr<Client>>& clients,
                      const std::function<Result<std::vector<T>>(Client&)>& ask) {
    std::vector<T> joined;
    std::mutex mu;
    {
        std::vector<std::jthread> tasks;
        tasks.reserve(clients.size());
        for (const auto& client : clients) {
            tasks.emplace_back([&, client] {
                auto answer = ask(*client);
                if (!answer) return;
                std::lock_guard guard(mu);
                joined.insert(joined.end(), std::make_move_iterator(answer->begin()),
                              std::make_move_iterator(answer->end()));
            });
        }
    }
    return joined;
}

}  // namespace store
