#pragma once

// Catalogues of any size: apps made up from their number and added to the
// demo catalogue, so that clients can be tried at the size of a real archive.
// The same count always makes the same apps, in both daemons, so the system
// and the user daemon agree on what each package is.
//
// App number N (from 0) has the key "gen-N". Its category follows N modulo 12
// (ten main categories, Development and Game twice), so a catalogue of 60,000
// holds 5,000 apps in each of the other eight. Every second app carries the
// keyword "evergreen" and every hundredth the keyword "handpicked", which no
// other app has: a search for either matches a known share.

#include <cstddef>

#include "demod/catalogue.hpp"

namespace store::demod {

// The largest count the generator makes up names for.
inline constexpr std::size_t MaxGeneratedApps = 200000;

struct Generation {
    std::size_t apps = 0;
    // A machine used for years: 2,000 generated packages installed (1,500
    // system-wide, 500 for the user) and 300 of them with an update (225,
    // 75), as far as the count allows; otherwise one app in 40 is installed
    // in each scope and one installed in 5 has an update.
    bool longUsed = false;
};

// Adds the generated apps and their installed packages to the catalogue.
void addGeneratedApps(Catalogue& catalogue, const Generation& generation, const ImageLocations& images);

// Generated app number N (below MaxGeneratedApps), its pictures' addresses under images.
App generatedApp(std::size_t number, const ImageLocations& images);

}  // namespace store::demod
