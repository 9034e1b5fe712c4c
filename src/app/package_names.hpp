#pragma once

// What the packages the store has shown are called, and how many updates
// each scope offered last, learnt from the answers on their way to the
// window: an operation knows its package only by ID or ref, and a notice
// should name it. Of search results only the latest list is known, so a
// long session of searches does not pile up names; an operation keeps its
// package's name past that list. Safe on any thread.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storeapi/records.hpp"

namespace store::app {

class PackageNames {
public:
    // A result is known by its ID and by the ref of each of its sources;
    // the list replaces the one learnt before.
    void learn(const std::vector<SearchResult>& results);
    void learn(const Package& package);
    void learn(const std::vector<InstalledPackage>& packages);
    // Also counts the updates of each scope in the list; an empty list
    // means none anywhere.
    void learn(const std::vector<UpdateInfo>& updates);

    // Keeps the name of the package an operation started on, wherever it
    // was learnt, until the store ends.
    void keep(const std::string& idOrRef);
    // The latest name seen for an ID or ref, or empty.
    std::string nameOf(const std::string& idOrRef) const;
    // How many updates the scope offered in the latest list it was in, or 0.
    int updateCount(const Scope& scope) const;

private:
    // The latest list's names, packed: a list may hold tens of thousands,
    // so its keys and names lie back to back in two texts, and the keys are
    // found by a sorted index into them rather than a string pair each.
    struct Listed {
        struct Key {
            std::uint32_t at, length, nameAt, nameLength;
        };
        std::string keys, names;
        std::vector<Key> sorted;
        std::uint64_t learnt = 0;

        std::string_view key(const Key& k) const { return std::string_view(keys).substr(k.at, k.length); }
        std::optional<std::string_view> find(std::string_view key) const;
    };
    struct Named {
        std::string name;
        std::uint64_t learnt = 0;
    };
    void remember(const std::string& key, const std::string& name);

    mutable std::mutex mu_;
    // Which of a listed name and a remembered one is newer.
    std::uint64_t clock_ = 0;
    Listed listed_;
    std::map<std::string, Named> names_;
    std::map<Scope, int> updates_;
};

}  // namespace store::app
