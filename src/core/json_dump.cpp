/*
 * Writes a JSON value as compact text, walking it recursively and appending to a single string.
 * One template serves both JSON types, so their texts differ only by the order in which each keeps
 * its members. Strings go through json_writer and finite doubles through format_float, and the
 * library's own dump writes the rest.
 */
#include <cmath>

#include "core/json.h"
#include "core/json_writer.h"
#include "core/scalars.h"

namespace kovrel {
namespace {

template <class J>
void put_value(std::string& out, const J& v) {
  switch (v.type()) {
    case J::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        json_writer::put_string(out, it.key());
        out.push_back(':');
        put_value(out, it.value());
      }
      out.push_back('}');
      return;
    }
    case J::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : v) {
        if (!first) out.push_back(',');
        first = false;
        put_value(out, item);
      }
      out.push_back(']');
      return;
    }
    case J::value_t::string:
      json_writer::put_string(out, v.template get_ref<const std::string&>());
      return;
    case J::value_t::number_float: {
      double d = v.template get<double>();
      // JSON has no notation for infinity or NaN.
      out += std::isfinite(d) ? format_float(d) : "null";
      return;
    }
    // Null, booleans and integers arrive here; nested values never do, so the temporary string
    // stays short.
    default:
      out += v.dump();
  }
}

template <class J>
std::string dump_text(const J& j) {
  std::string out;
  put_value(out, j);
  return out;
}

}  // namespace

std::string dump_compact(const OJson& j) { return dump_text(j); }
std::string dump_compact(const Json& j) { return dump_text(j); }

}  // namespace kovrel
