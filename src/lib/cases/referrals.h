// Referrals of a case file to outside services.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/json_writer.h"
#include "core/state.h"
#include "payloads/reception_records.h"

namespace kovrel {

// One row of the referrals table as db_list_referrals returns it. The order of the members
// matters, because the reader fills them by position from its SELECT list.
struct Referral {
  std::string id;
  std::string case_id;
  // Empty when the referral was created without a request or with a blank request id.
  std::optional<std::string> request_id;
  std::string referred_to;
  std::string referred_to_name;
  std::string reason_text;
  std::string urgency;
  std::string status;
  // Set once at creation from the current Unix time as text; a status change moves updated_at and
  // leaves this alone.
  std::string referred_at;
  std::optional<std::string> follow_up_at;
  std::string notes_local;
  std::string created_at;
  std::string updated_at;
};
// Pairs each member with its JSON name. A member added to Referral needs its own entry here as
// well.
template <>
struct ResultFields<Referral> {
  static constexpr auto list = std::tuple{field("id", &Referral::id),
                                          field("case_id", &Referral::case_id),
                                          field("request_id", &Referral::request_id),
                                          field("referred_to", &Referral::referred_to),
                                          field("referred_to_name", &Referral::referred_to_name),
                                          field("reason_text", &Referral::reason_text),
                                          field("urgency", &Referral::urgency),
                                          field("status", &Referral::status),
                                          field("referred_at", &Referral::referred_at),
                                          field("follow_up_at", &Referral::follow_up_at),
                                          field("notes_local", &Referral::notes_local),
                                          field("created_at", &Referral::created_at),
                                          field("updated_at", &Referral::updated_at)};
};

// Returns the id of the new referral.
std::expected<std::string, std::string> db_create_referral(
    const payloads::ReferralCreateInput& payload, DbState& state);
// None: the referrals of every case file.
std::expected<std::vector<Referral>, std::string> db_list_referrals(
    const std::optional<std::string>& case_id, DbState& state);
// Fails with "referral not found" when no row has this id. Empty notes in the payload leave the
// stored notes as they are.
std::expected<void, std::string> db_update_referral_status(
    const std::string& referral_id, const payloads::ReferralStatusUpdateInput& payload,
    DbState& state);

}  // namespace kovrel
