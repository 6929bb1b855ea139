/*
 * Turns passport text into PassportFields: the text is parsed to a node tree, then read by key
 * from an object or by position from an array. Both routes share read_field, whose case numbers
 * are positions in kPassportFields. The helpers return nullopt on success and a message otherwise;
 * the first message ends reading, so a partly filled result is never returned.
 */
#include "lib/cases/passport.h"

#include <array>
#include <optional>

#include "core/json_text.h"
#include "core/scalars.h"

namespace kovrel {
namespace {

using json_text::Node;

// Field order: the order of missing-field checks and of the array form.
constexpr std::array<std::string_view, 6> kPassportFields = {
    "x_stage", "y_level", "m_modality", "executor_role", "org_scale", "topic_tags"};
// Indexes of m_modality and topic_tags, the two fields that may be absent; they must follow any
// reordering of kPassportFields.
constexpr bool is_list(size_t field) { return field == 2 || field == 5; }

std::string wrong_type(const Node& v, std::string_view expected) {
  return json_text::at(invalid_type(v.to_json(), expected), v.end);
}

std::optional<std::string> read_text(const Node& v, std::string& out) {
  if (v.type != Json::value_t::string) return wrong_type(v, "a string");
  out = v.scalar.get<std::string>();
  return std::nullopt;
}

std::optional<std::string> read_list(const Node& v, std::vector<std::string>& out) {
  if (!v.is_array()) return wrong_type(v, "a sequence");
  for (const Node& item : v.items) {
    // The slot is added before its item is checked, so a failed read leaves an extra empty string
    // in the list.
    if (auto e = read_text(item, out.emplace_back())) return e;
  }
  return std::nullopt;
}

std::optional<std::string> read_field(const Node& v, PassportFields& p, size_t field) {
  switch (field) {
    case 0:
      return read_text(v, p.x_stage);
    case 1:
      return read_text(v, p.y_level);
    case 2:
      return read_list(v, p.m_modality);
    case 3:
      return read_text(v, p.executor_role);
    case 4:
      return read_text(v, p.org_scale);
    default:
      return read_list(v, p.topic_tags);
  }
}

std::optional<std::string> read_object(const Node& node, PassportFields& p) {
  std::array<bool, kPassportFields.size()> seen{};
  for (size_t m = 0; m < node.members.size(); ++m) {
    const auto& [key, v] = node.members[m];
    size_t field = 0;
    while (field < kPassportFields.size() && kPassportFields[field] != key) ++field;
    if (field == kPassportFields.size()) continue;  // other keys stay only in passport_json
    // Tested before the value is read, so a repeated key is reported even if its second value has
    // the wrong type.
    if (seen[field]) return json_text::at("duplicate field `" + key + "`", node.key_ends[m]);
    seen[field] = true;
    if (auto e = read_field(v, p, field)) return e;
  }
  // Runs after all members are read, so a wrong type or duplicate is reported ahead of a missing
  // field.
  for (size_t field = 0; field < kPassportFields.size(); ++field) {
    if (!seen[field] && !is_list(field)) {
      return json_text::at("missing field `" + std::string(kPassportFields[field]) + "`", node.end);
    }
  }
  return std::nullopt;
}

// Five or six values: the lists may be left off only from the end.
std::optional<std::string> read_array(const Node& node, PassportFields& p) {
  const size_t n = node.items.size();
  // With 5 values, index 5 is a list and stays empty. With 2, index 2 is passed over as a list and
  // index 3 fails, giving "invalid length 3".
  for (size_t field = 0; field < kPassportFields.size(); ++field) {
    if (field < n) {
      if (auto e = read_field(node.items[field], p, field)) return e;
    } else if (!is_list(field)) {
      return json_text::at("invalid length " + std::to_string(field) +
                               ", expected struct PassportFields with 6 elements",
                           node.end);
    }
  }
  // Reached only once the first six values have been read without error; the position given is the
  // end of the seventh.
  if (n > kPassportFields.size()) {
    return json_text::at("trailing characters", node.items[kPassportFields.size()].end);
  }
  return std::nullopt;
}

}  // namespace

std::expected<PassportFields, std::string> parse_passport_fields(std::string_view text) {
  auto node = json_text::parse(text);
  if (!node) return std::unexpected(node.error());
  PassportFields p;
  std::optional<std::string> e = node->is_object()  ? read_object(*node, p)
                                 : node->is_array() ? read_array(*node, p)
                                                    : wrong_type(*node, "struct PassportFields");
  if (e) return std::unexpected(*e);
  return p;
}

}  // namespace kovrel
