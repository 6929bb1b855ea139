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

// Compact text of a result. Invalid UTF-8 read from the database is replaced
// with U+FFFD rather than failing.
inline std::string dump_compact(const OJson& j) {
  return j.dump(-1, ' ', false, OJson::error_handler_t::replace);
}
inline std::string dump_compact(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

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
