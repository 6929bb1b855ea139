// The enumerated texts of planning and work accounting. Values are compared
// exactly as sent: case-sensitive and not trimmed.
#pragma once

#include <algorithm>
#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/text_rules.h"
#include "lib/cases/value_sets.h"

namespace kovrel {

// Levels of preventive work of group sessions and organisation programmes.
inline constexpr std::array<std::string_view, 5> kInterventionTiers = {
    "L1_universal", "L2_selective", "L3_indicated", "L4_secondary", "L5_tertiary"};
inline constexpr std::array<std::string_view, 6> kYearPlanTaskKinds = {
    "prevention_campaign",  "screening",        "training_program",
    "consultation_program", "methodology_work", "admin_other"};
inline constexpr std::array<std::string_view, 4> kYearPlanStatuses = {"planned", "in_progress",
                                                                      "completed", "cancelled"};
inline constexpr std::array<std::string_view, 5> kWorkLogActionKinds = {
    "consultation", "call", "document", "observation", "other"};

template <size_t N>
bool is_one_of(std::string_view value, const std::array<std::string_view, N>& values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// A given prevention_link of an update: blank is stored as the empty text,
// anything else must be a tier exactly as sent. None stays none.
inline std::expected<std::optional<std::string>, std::string> check_prevention_link(
    const std::optional<std::string>& value) {
  if (!value) return std::optional<std::string>{};
  if (is_blank(*value)) return std::optional<std::string>(std::string());
  if (!is_one_of(*value, kInterventionTiers)) {
    return std::unexpected(unknown_value("prevention_link", *value));
  }
  return value;
}

// A stored programme level as the manager dashboard counts it: the trimmed
// text when it is a tier, else "L1_universal".
inline std::string normalize_prevention_link(std::string_view stored) {
  auto t = trim_ws(stored);
  return std::string(is_one_of(t, kInterventionTiers) ? t : kInterventionTiers[0]);
}

// The level of preventive work that a year-plan task kind counts under.
inline std::string_view prevention_link_for_task_kind(std::string_view task_kind) {
  if (task_kind == "screening" || task_kind == "training_program") return "L2_selective";
  if (task_kind == "consultation_program") return "L3_indicated";
  return "L1_universal";
}

}  // namespace kovrel
