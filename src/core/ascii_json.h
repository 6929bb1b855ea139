// Long JSON answers written in ASCII alone, every other character as its \u
// escape. The page's engine keeps such a text at one byte a character and
// carries it as such; a text holding Cyrillic is widened to two bytes for
// every character, its ASCII keys and ids included.
#pragma once

#include <string>
#include <string_view>

namespace kovrel {

// Whether `json` is smaller escaped than at two bytes a character: it holds
// characters outside ASCII, but few beside its ASCII ones (a list of ids,
// stamps and short titles, not prose).
bool ascii_is_shorter(std::string_view json);

// Appends `json` to `out` with its characters outside ASCII escaped (U+FFFD
// for bytes that are not UTF-8). Any piece of JSON text may be escaped on its
// own: such characters stand only inside strings.
void append_ascii(std::string& out, std::string_view json);

}  // namespace kovrel
