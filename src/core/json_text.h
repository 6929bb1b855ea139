// Reading JSON text with positions: for files and payloads read from disk or
// decrypted (configuration files, vault payloads), where errors name the
// place where reading stopped ("{} at line {} column {}") and a key given
// twice is an error. Command arguments use the value readers instead.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace kovrel::json_text {

// The deepest nesting of arrays and objects that `parse` reads ("recursion
// limit exceeded" beyond it). Writers of text that is read back here keep
// within it.
inline constexpr int kMaxDepth = 128;

// The deepest nesting of arrays and objects in `text`, counting brackets
// outside strings; one pass, no recursion, valid JSON or not.
int nesting_depth(std::string_view text);

// 1-based line, and 1-based column of the last byte read on that line.
struct Pos {
  size_t line = 1;
  size_t col = 0;
};

struct Node {
  Json scalar;  // null, boolean, number or string; unused for objects and arrays
  Json::value_t type = Json::value_t::null;
  std::vector<std::pair<std::string, Node>> members;  // objects, in text order
  std::vector<Pos> key_ends;                          // end of each member's key
  std::vector<Node> items;                            // arrays
  Pos end;                                            // last byte of the value

  bool is_object() const { return type == Json::value_t::object; }
  bool is_array() const { return type == Json::value_t::array; }
  bool is_null() const { return type == Json::value_t::null; }
  Json to_json() const;  // objects keep the last of repeated keys
};

std::string at(const std::string& message, Pos p);

// One JSON value; only white space may follow it. Errors carry the position.
std::expected<Node, std::string> parse(std::string_view text);

// A value check: none when the value is acceptable, else the message
// (without position; the reader appends the value's end).
using Check = std::function<std::optional<std::string>(const Node&)>;

struct Field {
  std::string_view name;
  bool required;  // optional fields: absent or null leaves them unset
  Check check;
  // false for a field that may be absent but not null (a defaulted field):
  // its null goes to `check` like any other value.
  bool null_is_absent = true;
};

// Reads a record: an object (members in text order; unknown keys skipped;
// "duplicate field `x`"; after the last member "missing field `x`" for the
// first absent required field) or an array of exactly fields.size() values
// ("invalid length N, expected struct X with N elements"; extra values:
// "trailing characters"). Any other value: "invalid type: …, expected
// struct X". Returns the node of each field in declaration order (nullptr
// where absent or null).
std::expected<std::vector<const Node*>, std::string> read_struct(const Node& node,
                                                                 std::string_view struct_name,
                                                                 std::span<const Field> fields);

// Checks for the usual field types.
std::optional<std::string> expect_string(const Node& n);
std::optional<std::string> expect_u16(const Node& n);
std::optional<std::string> expect_any(const Node& n);

}  // namespace kovrel::json_text
