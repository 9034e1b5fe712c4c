// Headers nearly every file of the UI library includes, compiled once for
// the library instead of once per file. Each file still includes what it
// uses itself.
#include <adwaita.h>
#include <glib/gi18n.h>

#include <algorithm>
#include <chrono>
#include <expected>
#include <format>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
