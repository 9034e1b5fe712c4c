#pragma once

// Which .flatpakref a piece of text names, as the command line and a drop on
// the window give it. No GTK.

#include <optional>
#include <string>

namespace store::ui {

// The source one argument names, or none:
//   "flatpak+https://dl.example/paint.flatpakref" → "https://dl.example/paint.flatpakref"
//   "file:///tmp/My%20Paint.flatpakref" → "/tmp/My Paint.flatpakref"
//   "/tmp/paint.flatpakref", "https://dl.example/paint.flatpakref" → as they are
//   "paint.flatpakref.txt", "file://[bad.flatpakref" → none
std::optional<std::string> flatpakrefSourceOf(const std::string& arg);

// The source of the first line of a dropped text that names one, each line
// trimmed of white space (a link dragged as text may end in a line feed);
// empty when none does.
std::string flatpakrefSourceOfText(const std::string& text);

}  // namespace store::ui
