// The closed value sets of case work and reception, and their one check:
// the text as received must equal a member exactly (no trimming, no case
// folding), else "unknown {kind}: {value}".
#pragma once

#include <algorithm>
#include <array>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace kovrel {

// The sizes of these arrays are written out and must match the number of values. Too many values
// do not compile, but too few leave empty views at the end, and then an empty text would pass
// check_one_of.
inline constexpr std::array<std::string_view, 6> kAliasRoles = {"student", "teacher", "parent",
                                                                "client",  "partner", "other"};
inline constexpr std::array<std::string_view, 4> kIprStatuses = {"draft", "active", "completed",
                                                                 "archived"};
inline constexpr std::array<std::string_view, 4> kIprStepStatuses = {"planned", "in_progress",
                                                                     "completed", "skipped"};
inline constexpr std::array<std::string_view, 7> kRequestSources = {
    "parent",         "teacher", "administration", "student", "external_specialist",
    "self_initiated", "other"};
// "normal" is what db_create_request uses when no urgency is sent.
inline constexpr std::array<std::string_view, 3> kUrgencies = {"normal", "high", "crisis"};
// The last two are the closing statuses; requests.cpp and request_conversion.cpp compare with
// these same texts, so a renamed value must change there too.
inline constexpr std::array<std::string_view, 4> kRequestStatuses = {
    "open", "in_triage", "converted_to_case", "closed_without_case"};
inline constexpr std::array<std::string_view, 6> kReferralTargets = {
    "psychiatric_dispensary", "private_psychologist", "crisis_center",
    "social_services",        "medical_clinic",       "other"};
inline constexpr std::array<std::string_view, 5> kReferralStatuses = {
    "pending", "sent", "acknowledged", "completed", "cancelled"};
// "other" must stay a member: conversion of a request falls back on it when no task kind is sent.
inline constexpr std::array<std::string_view, 15> kTaskKinds = {
    "bullying_victim",     "bullying_aggressor",   "self_harm_suicidal",
    "academic_motivation", "family_conflict",      "family_crisis",
    "addiction_substance", "addiction_screen",     "anxiety_fears",
    "depressive_state",    "loneliness_isolation", "identity_self_esteem",
    "trauma_experience",   "criminal_behavior",    "other"};

// A linear search, in step with the small size of the sets.
inline bool is_one_of(std::string_view value, std::span<const std::string_view> set) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

// For example, kind "request urgency" and value "low" give "unknown request urgency: low".
inline std::string unknown_value(std::string_view kind, std::string_view value) {
  return "unknown " + std::string(kind) + ": " + std::string(value);
}

// `kind` appears only in the error text and does not affect the comparison.
inline std::expected<void, std::string> check_one_of(std::string_view value,
                                                     std::span<const std::string_view> set,
                                                     std::string_view kind) {
  if (is_one_of(value, set)) return {};
  return std::unexpected(unknown_value(kind, value));
}

}  // namespace kovrel
