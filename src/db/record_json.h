// Records stored as JSON files (terminal_config.json, installation_meta.json,
// profile.json): one field table per record drives both the reader and the
// writer.
//
// Reading accepts the object form (keys in any order, unknown keys skipped,
// a key given twice refused) or an array of every field in order, with only
// JSON white space around it. Failures read "{cause} at line {L} column {C}",
// the position where reading stopped, with causes such as "missing field
// `x`", "duplicate field `x`", "invalid type: null, expected a string",
// "trailing characters" or "EOF while parsing a value".
//
// Writing gives the pretty layout: two-space indentation, one member per line
// in field order, null for an absent value, LF line breaks and no line break
// after the closing brace.
#pragma once

#include <array>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/json.h"

namespace kovrel::files {

enum class Kind { text, opt_text, boolean, opt_number, bool_map };

struct FieldSpec {
  std::string_view name;
  Kind kind;
  bool has_default;  // absent keeps the record's initial value instead of failing
};

// Absent or null (std::monostate), or the value read.
using FieldValue =
    std::variant<std::monostate, std::string, bool, double, std::map<std::string, bool>>;

std::expected<std::vector<FieldValue>, std::string> parse_record_text(
    std::string_view text, std::span<const FieldSpec> fields, std::string_view record_name);

std::string render_pretty(const OJson& value);

// Stores a value read for a field (kept out of line: each record instantiates
// every member kind, most of them never used).
template <class T>
[[gnu::noinline]] void assign_field(T& dst, FieldValue&& v) {
  if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    dst = std::get<std::string>(std::move(v));
  } else if constexpr (std::is_same_v<T, std::optional<double>>) {
    dst = std::get<double>(v);
  } else {
    dst = std::get<T>(std::move(v));
  }
}

// A record's field: its JSON key and the member that holds it.
template <class R>
struct Field {
  std::string_view name;
  std::variant<std::string R::*, std::optional<std::string> R::*, bool R::*,
               std::optional<double> R::*, std::map<std::string, bool> R::*>
      member;
  bool has_default = false;
};

template <class R, size_t N>
std::expected<R, std::string> read_record_text(std::string_view text,
                                               const std::array<Field<R>, N>& fields,
                                               std::string_view record_name) {
  std::array<FieldSpec, N> specs;
  for (size_t i = 0; i < N; ++i) {
    specs[i] = {fields[i].name, static_cast<Kind>(fields[i].member.index()), fields[i].has_default};
  }
  auto values = parse_record_text(text, specs, record_name);
  if (!values) return std::unexpected(values.error());
  R rec{};
  for (size_t i = 0; i < N; ++i) {
    FieldValue& v = (*values)[i];
    if (std::holds_alternative<std::monostate>(v)) continue;  // absent: none or the default
    std::visit([&](auto member) { assign_field(rec.*member, std::move(v)); }, fields[i].member);
  }
  return rec;
}

template <class R, size_t N>
OJson record_to_json(const R& rec, const std::array<Field<R>, N>& fields) {
  OJson j = OJson::object();
  for (const auto& f : fields) {
    std::visit([&](auto member) { j[std::string(f.name)] = rec.*member; }, f.member);
  }
  return j;
}

}  // namespace kovrel::files
