// The code that stands for a registry pupil in the activity journal (the
// 4Б journal's "Консультируемые (код)" column): one per registry entry, the
// same on every row and in every export, two pupils never one. It is made
// from the entry's id (a random UUID, never from a name, and no way back to
// one), so it needs nothing stored.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kovrel {

// "Ученик-" and the first `length` characters (1 to 51) of the SHA-256 of
// the id written in base 32 without the letters read as digits.
std::string registry_pupil_code(std::string_view case_id, size_t length);

// The code of each id. Six characters each, unless two ids of the set share
// their six: those take as many more as tell them apart, so the codes of a
// set are always distinct; an id keeps its code unless an id added to the
// set later shares its first six (for a set of a thousand, about one chance
// in a million for each one added).
std::map<std::string, std::string> registry_pupil_codes(const std::vector<std::string>& case_ids);

// True for a stored code that names no pupil: empty, or a bracketed marker
// such as "[Ученик №1]" that numbers people within one text only.
bool is_placeholder_pupil_code(std::string_view code);

}  // namespace kovrel
