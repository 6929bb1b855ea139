// JSON types used across the back end.
//
// Input arguments are read as `Json` (members kept in ascending byte order of
// their keys); results are written as `OJson`, whose members keep insertion
// order so records serialise in their field order.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kovrel {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;

// Compact text of a value. Invalid UTF-8 read from the database is replaced
// with U+FFFD rather than failing. Numbers with a fraction or exponent are
// written in one form everywhere, the one the argument readers quote in
// their messages (format_float): the shortest text that reads back
// as the same double, whole numbers with ".0" ("1000000000000000.0", never
// "1e+15"); values that are not finite as null.
std::string dump_compact(const OJson& j);
std::string dump_compact(const Json& j);

}  // namespace kovrel

namespace nlohmann {
// An absent optional is written as null.
template <typename T>
struct adl_serializer<std::optional<T>> {
  template <typename BasicJson>
  static void to_json(BasicJson& j, const std::optional<T>& v) {
    if (v) {
      j = *v;
    } else {
      j = nullptr;
    }
  }
};
}  // namespace nlohmann
