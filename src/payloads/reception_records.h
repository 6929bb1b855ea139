// Payload records of the reception commands (requests, referrals and the
// conversion of a request into a case file).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "payloads/fields.h"
#include "payloads/record.h"

namespace kovrel::payloads {

// source and topic_text must be present. As the object walk goes by key, a wrong type in
// notes_local is reported even when source is missing, because missing fields are checked only
// after the walk.
struct RequestCreateInput {
  std::string source;
  std::string topic_text;
  std::optional<std::string> subject_shadow_id;
  std::optional<std::string> urgency;
  std::optional<std::string> notes_local;
};

// An empty list is present, not none.
struct RequestListFilter {
  // Null or an absent key gives none, while [] gives a list with no entries. Code that uses the
  // filter must test presence, not just emptiness, to tell the two apart.
  std::optional<std::vector<std::string>> statuses;
  std::optional<std::vector<std::string>> urgencies;
  std::optional<std::string> received_after;
};

// Only status is required. An absent close_reason or case_id is none, with no check here that
// either one suits the status given.
struct RequestStatusUpdateInput {
  std::string status;
  std::optional<std::string> close_reason;
  std::optional<std::string> case_id;
};

// Each member may be left out, so both an empty object and an empty array give a record of nones.
struct CaseFromRequestInput {
  std::optional<std::string> primary_task_kind;
  std::optional<std::string> notes_local;
  std::optional<std::string> child_full_name_enc;
};

// The first three members are required and reported in this order when missing: an object with
// only reason_text names case_id, not referred_to.
struct ReferralCreateInput {
  std::string case_id;
  std::string referred_to;
  std::string reason_text;
  std::optional<std::string> request_id;
  std::optional<std::string> referred_to_name;
  std::optional<std::string> urgency;
  std::optional<std::string> follow_up_at;
  std::optional<std::string> notes_local;
};

// An object holding only notes_local passes the walk and then fails on the missing status.
struct ReferralStatusUpdateInput {
  std::string status;
  std::optional<std::string> notes_local;
};

// Fields in declaration order: array positions and the order of missing-field checks.
inline constexpr FieldDesc kRequestCreateFields[] = {
    field<&RequestCreateInput::source>("source"),
    field<&RequestCreateInput::topic_text>("topic_text"),
    field<&RequestCreateInput::subject_shadow_id>("subject_shadow_id", kMayEnd),
    field<&RequestCreateInput::urgency>("urgency", kMayEnd),
    field<&RequestCreateInput::notes_local>("notes_local", kMayEnd),
};

// In array form the outer array is the record and element 0 is the whole status list. [["new"]]
// sets statuses to one entry, while ["new"] hands a plain string to read_string_list.
inline constexpr FieldDesc kRequestListFilterFields[] = {
    field<&RequestListFilter::statuses>("statuses", kMayEnd),
    field<&RequestListFilter::urgencies>("urgencies", kMayEnd),
    field<&RequestListFilter::received_after>("received_after", kMayEnd),
};

// close_reason comes before case_id, so giving only a case by position needs a null between:
// [status, null, case_id]. Without it the case id is read as the close reason, as both are text.
inline constexpr FieldDesc kRequestStatusFields[] = {
    field<&RequestStatusUpdateInput::status>("status"),
    field<&RequestStatusUpdateInput::close_reason>("close_reason", kMayEnd),
    field<&RequestStatusUpdateInput::case_id>("case_id", kMayEnd),
};

// notes_local is element 1 here but element 4 in kRequestCreateFields; positions belong to one
// record and do not carry over.
inline constexpr FieldDesc kCaseFromRequestFields[] = {
    field<&CaseFromRequestInput::primary_task_kind>("primary_task_kind", kMayEnd),
    field<&CaseFromRequestInput::notes_local>("notes_local", kMayEnd),
    field<&CaseFromRequestInput::child_full_name_enc>("child_full_name_enc", kMayEnd),
};

// An array takes 3 to 8 elements. case_id is element 0 and request_id element 3, both text, so
// swapping them raises no type error.
inline constexpr FieldDesc kReferralCreateFields[] = {
    field<&ReferralCreateInput::case_id>("case_id"),
    field<&ReferralCreateInput::referred_to>("referred_to"),
    field<&ReferralCreateInput::reason_text>("reason_text"),
    field<&ReferralCreateInput::request_id>("request_id", kMayEnd),
    field<&ReferralCreateInput::referred_to_name>("referred_to_name", kMayEnd),
    field<&ReferralCreateInput::urgency>("urgency", kMayEnd),
    field<&ReferralCreateInput::follow_up_at>("follow_up_at", kMayEnd),
    field<&ReferralCreateInput::notes_local>("notes_local", kMayEnd),
};

// One or two elements are accepted; an empty array gives "invalid length 0, expected struct
// ReferralStatusUpdateInput with 2 elements".
inline constexpr FieldDesc kReferralStatusFields[] = {
    field<&ReferralStatusUpdateInput::status>("status"),
    field<&ReferralStatusUpdateInput::notes_local>("notes_local", kMayEnd),
};

// by_key becomes {4, 0, 2, 1, 3}, that is notes_local, source, subject_shadow_id, topic_text,
// urgency. Reordering the field list changes array positions but not this key order.
inline constexpr auto kRequestCreateInput =
    record_table("RequestCreateInput", kRequestCreateFields);
inline constexpr auto kRequestListFilter =
    record_table("RequestListFilter", kRequestListFilterFields);
inline constexpr auto kRequestStatusUpdateInput =
    record_table("RequestStatusUpdateInput", kRequestStatusFields);
inline constexpr auto kCaseFromRequestInput =
    record_table("CaseFromRequestInput", kCaseFromRequestFields);
inline constexpr auto kReferralCreateInput =
    record_table("ReferralCreateInput", kReferralCreateFields);
inline constexpr auto kReferralStatusUpdateInput =
    record_table("ReferralStatusUpdateInput", kReferralStatusFields);

// The field tables the command contract lists.
inline std::span<const FieldDesc> record_fields(const RequestCreateInput*) {
  // The returned entries are in declaration order, the same order the array form uses, not in key
  // order.
  return kRequestCreateInput.fields;
}
inline std::span<const FieldDesc> record_fields(const RequestListFilter*) {
  return kRequestListFilter.fields;
}
inline std::span<const FieldDesc> record_fields(const RequestStatusUpdateInput*) {
  return kRequestStatusUpdateInput.fields;
}
inline std::span<const FieldDesc> record_fields(const CaseFromRequestInput*) {
  return kCaseFromRequestInput.fields;
}
inline std::span<const FieldDesc> record_fields(const ReferralCreateInput*) {
  return kReferralCreateInput.fields;
}
inline std::span<const FieldDesc> record_fields(const ReferralStatusUpdateInput*) {
  return kReferralStatusUpdateInput.fields;
}

// A new record needs a declaration here, a definition in the .cpp file, a field table and a
// record_fields overload; read_with needs only the table.
template <>
Read<RequestCreateInput> read_record<RequestCreateInput>(const Json& v);
template <>
Read<RequestListFilter> read_record<RequestListFilter>(const Json& v);
template <>
Read<RequestStatusUpdateInput> read_record<RequestStatusUpdateInput>(const Json& v);
template <>
Read<CaseFromRequestInput> read_record<CaseFromRequestInput>(const Json& v);
template <>
Read<ReferralCreateInput> read_record<ReferralCreateInput>(const Json& v);
template <>
Read<ReferralStatusUpdateInput> read_record<ReferralStatusUpdateInput>(const Json& v);

}  // namespace kovrel::payloads
