#pragma once

// What the packages the store has shown are called, and how many updates
// each scope offered last, learnt from the answers on their way to the
// window: an operation knows its package only by ID or ref, and a notice
// should name it. Of search results only the latest list is known, so a
// long session of searches does not pile up names; an operation keeps its
// package's name past that list. Safe on any thread.

#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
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
    void remember(const std::string& key, const std::string& name);

    mutable std::mutex mu_;
    std::unordered_map<std::string, std::string> listed_;
    std::map<std::string, std::string> names_;
    std::map<Scope, int> updates_;
};

}  // namespace store::app
