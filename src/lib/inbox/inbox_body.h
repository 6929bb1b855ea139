// The body of a lead posted to the inbox server: reading it from JSON and
// checking it into the lead that is stored. Touches no shared state.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace kovrel {

// Every field optional; keys are the field names ("userId" also fills user_id).
struct InboxBody {
  std::optional<std::string> name;
  std::optional<std::string> contact;
  std::optional<std::string> center_id;
  std::optional<std::string> matched_specialist_id;
  std::optional<Json> intake_summary;  // any JSON value; null counts as absent
  std::optional<std::string> history;
  std::optional<std::string> source;
  std::optional<std::string> user_id;
};

// A checked lead, texts trimmed; intake_json is compact JSON with sorted keys.
struct AcceptedLead {
  std::string name;
  std::string contact;
  std::string center_id;
  std::string intake_json;
  std::optional<std::string> specialist_id;
  std::optional<std::string> source;
  std::optional<std::string> user_id;
};

// What a website's enquiry form needs, in bytes after trimming; a longer
// field is refused with "{field}_too_long".
inline constexpr size_t kLeadNameMax = 120;
inline constexpr size_t kLeadContactMax = 240;
inline constexpr size_t kCenterIdMax = 64;
inline constexpr size_t kLeadSpecialistIdMax = 128;  // matched_specialist_id
inline constexpr size_t kLeadSourceMax = 200;
inline constexpr size_t kLeadUserIdMax = 128;
inline constexpr size_t kLeadHistoryMax = 4000;
// The stored intake JSON: the summary, compact, with the history in it.
inline constexpr size_t kLeadIntakeMax = 16384;

// One JSON object (or an array of exactly eight values in field order),
// nothing but white space after it; a known field given twice, a text field
// holding a non-string or nesting deeper than 128 levels is unreadable.
std::expected<InboxBody, std::string> parse_inbox_body(std::string_view text);

// The first failing check as a snake_case code ("name_required", ...,
// "intake_summary_too_long").
std::expected<AcceptedLead, std::string> validate_inbox_body(const InboxBody& body);

// The centre-id rule of the intake: 1 to 64 bytes of A-Z, a-z, 0-9, "-", "_".
bool is_valid_center_id(std::string_view id);

}  // namespace kovrel
