/*
 * Reads a submitted body and turns it into a lead ready to store. parse_inbox_body handles the
 * JSON: it accepts an object or an array of eight values, watches depth and repeated fields while
 * parsing, and fills an InboxBody. validate_inbox_body then trims the texts, checks required
 * fields and lengths, and merges the history into the intake JSON. Parsing answers with
 * descriptive error texts, validation with short codes.
 */
#include "lib/inbox/inbox_body.h"

#include <array>
#include <bitset>

#include "core/text_rules.h"

namespace kovrel {
namespace {

// Field positions: the order of the array form.
enum Field {
  kName,
  kContact,
  kCenterId,
  kMatchedSpecialistId,
  kIntakeSummary,
  kHistory,
  kSource,
  kUserId,
  kFieldCount
};

// Indexed by Field, as is the slot table in set_field: a new field must be put at the same
// position in all three.
constexpr std::array<std::string_view, kFieldCount> kKeys = {
    "name",           "contact", "center_id", "matched_specialist_id",
    "intake_summary", "history", "source",    "user_id"};
constexpr size_t kMaxBodyDepth = 128;

// "userId" is a second spelling of "user_id". Both lead to one field, so a body with both counts
// as a duplicate.
std::optional<Field> field_of(std::string_view key) {
  if (key == "userId") return kUserId;
  for (size_t i = 0; i < kKeys.size(); ++i) {
    if (kKeys[i] == key) return static_cast<Field>(i);
  }
  return std::nullopt;
}

using Unreadable = std::unexpected<std::string>;

std::expected<void, std::string> set_field(InboxBody& b, Field f, const Json& v) {
  // The summary may be any JSON value; the other fields must be strings. A null leaves either kind
  // absent.
  if (f == kIntakeSummary) {
    if (!v.is_null()) b.intake_summary = v;
    return {};
  }
  if (v.is_null()) return {};
  if (!v.is_string()) return Unreadable("field " + std::string(kKeys[f]) + " must be a string");
  // The nullptr holds the place of kIntakeSummary, which has returned above, so the later
  // positions still line up.
  std::optional<std::string>* slot[] = {&b.name, &b.contact, &b.center_id, &b.matched_specialist_id,
                                        nullptr, &b.history, &b.source,    &b.user_id};
  *slot[f] = v.get<std::string>();
  return {};
}

bool center_id_chars_ok(std::string_view id) {
  // Bytes of non-ASCII characters match none of the ranges and are refused.
  for (unsigned char c : id) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Summary {"a":1} with history " x " gives {"a":1,"history":"x"}. Only an object can hold the
// history, so a summary of another type is replaced when there is one, and kept as it is when the
// history is blank.
std::string build_intake_json(const InboxBody& b) {
  Json value = b.intake_summary.value_or(Json::object());
  if (value.is_null()) value = Json::object();
  if (b.history) {
    std::string_view history = trim_ws(*b.history);
    if (!history.empty()) {
      if (!value.is_object()) value = Json::object();
      value["history"] = std::string(history);
    }
  }
  return dump_compact(value);
}

}  // namespace

bool is_valid_center_id(std::string_view id) {
  return !id.empty() && id.size() <= kCenterIdMax && center_id_chars_ok(id);
}

std::expected<InboxBody, std::string> parse_inbox_body(std::string_view text) {
  // The JSON parser would skip the mark itself, so it has to be looked for beforehand.
  if (text.starts_with("\xEF\xBB\xBF")) return Unreadable("byte order mark before the value");
  bool too_deep = false;
  // The parsed object keeps one value per key, so repeats can be noticed only while the keys go
  // by.
  std::bitset<kFieldCount> seen;
  bool duplicate = false;
  Json::parser_callback_t watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        static_cast<size_t>(depth) >= kMaxBodyDepth) {
      too_deep = true;
      return false;
    }
    // Keys at depth 1 are the keys of the top-level object.
    if (event == Json::parse_event_t::key && depth == 1 && parsed.is_string()) {
      if (auto f = field_of(parsed.get_ref<const std::string&>())) {
        if (seen.test(*f)) duplicate = true;
        seen.set(*f);
      }
    }
    return true;
  };
  Json root = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  if (root.is_discarded()) return Unreadable("invalid JSON");
  if (too_deep) return Unreadable("nesting too deep");
  if (duplicate) return Unreadable("duplicate field");

  InboxBody body;
  if (root.is_object()) {
    for (const auto& [key, value] : root.items()) {
      auto f = field_of(key);
      // Unknown keys are ignored, whatever their values.
      if (!f) continue;
      if (auto r = set_field(body, *f, value); !r) return Unreadable(r.error());
    }
    return body;
  }
  if (root.is_array()) {
    // All eight positions must be present; null stands for a field left out.
    if (root.size() != kFieldCount) return Unreadable("the array form holds eight values");
    for (size_t i = 0; i < kFieldCount; ++i) {
      if (auto r = set_field(body, static_cast<Field>(i), root[i]); !r) {
        return Unreadable(r.error());
      }
    }
    return body;
  }
  return Unreadable("the body must be a JSON object");
}

// The first failed check decides the code: missing fields come before lengths, and lengths before
// the characters of the center id. Sizes are counted in bytes after trimming, so a Cyrillic letter
// in UTF-8 counts as two.
std::expected<AcceptedLead, std::string> validate_inbox_body(const InboxBody& body) {
  auto trimmed = [](const std::optional<std::string>& v) {
    return v ? std::string(trim_ws(*v)) : std::string();
  };
  std::string name = trimmed(body.name);
  std::string contact = trimmed(body.contact);
  std::string center_id = trimmed(body.center_id);
  if (name.empty()) return std::unexpected(std::string("name_required"));
  if (contact.empty()) return std::unexpected(std::string("contact_required"));
  if (center_id.empty()) return std::unexpected(std::string("center_id_required"));
  if (name.size() > kLeadNameMax) return std::unexpected(std::string("name_too_long"));
  if (contact.size() > kLeadContactMax) return std::unexpected(std::string("contact_too_long"));
  if (!is_valid_center_id(center_id)) return std::unexpected(std::string("invalid_center_id"));
  // The other stored fields, each within what a form needs.
  struct Capped {
    const std::optional<std::string>& value;
    size_t max;
    const char* code;
  };
  for (const Capped& f :
       {Capped{body.matched_specialist_id, kLeadSpecialistIdMax, "matched_specialist_id_too_long"},
        Capped{body.source, kLeadSourceMax, "source_too_long"},
        Capped{body.user_id, kLeadUserIdMax, "user_id_too_long"},
        Capped{body.history, kLeadHistoryMax, "history_too_long"}}) {
    if (f.value && trim_ws(*f.value).size() > f.max) return std::unexpected(std::string(f.code));
  }
  std::string intake_json = build_intake_json(body);
  // Measured on the finished text, with the history merged in, so a summary and a history that
  // each fit can still be too long together.
  if (intake_json.size() > kLeadIntakeMax) {
    return std::unexpected(std::string("intake_summary_too_long"));
  }
  return AcceptedLead{std::move(name),
                      std::move(contact),
                      std::move(center_id),
                      std::move(intake_json),
                      trimmed_or_none(body.matched_specialist_id),
                      trimmed_or_none(body.source),
                      trimmed_or_none(body.user_id)};
}

}  // namespace kovrel
