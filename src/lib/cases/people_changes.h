// What the page's outgoing guard reads to know every person of the profile
// the moment the write that stores them commits: the rows of the table
// `people` (kept by triggers, see lib/cases/people_rows.h) changed after a
// change number, in change order, a page at a time.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/json_writer.h"
#include "core/state.h"

namespace kovrel {

// The most rows one page may ask for, and the page size when none is named.
inline constexpr int64_t kPeopleChangesMaxLimit = 5000;

// The rows whose change number is above `after_change` (0 when absent: the
// whole list, without the rows of people removed since), at most `limit` of
// them (1 to kPeopleChangesMaxLimit) and then any more of the last one's
// change (rows written by one statement share a number and always come in
// one page), read in one read transaction:
//
//   {"ids":[…], "sources":[…], "names":[…], "phones":[…], "emails":[…],
//    "birth_dates":[…], "addresses":[…], "roles":[…], "role_nos":[…],
//    "next_after_change": the number to ask after next time,
//    "more": whether rows past this page were changed,
//    "last_id": the highest id of the table}
//
// A profile's whole list crosses the command bridge at once, so the rows
// come as columns, a row's values at one index of each, not as an object or
// a list each. `id` names one person of one stored record; a later row of
// the same id replaces it, and one whose source is null removes it (its
// other values "" and 0). Each of names, phones, emails, birth_dates and
// addresses (home addresses as stored) is "" when the row has none, the text
// itself when it has one, and a list of texts when it has several; the role
// is "" and its number 0 for everyone but participants. With no more rows,
// next_after_change is the newest change number of the table.
//
// `after_id` and `through_id` keep the answer to the rows of ids above the
// one and up to the other (ids are given in order and kept by a person's
// row). The page reads the whole list a few ranges of ids at a time, asked
// at once, instead of one page after the other: what any range leaves out
// was changed after its read, so after a number its answer gives.
std::expected<json_writer::JsonText, std::string> db_list_people_changes(
    const std::optional<int64_t>& after_change, const std::optional<int64_t>& limit,
    const std::optional<int64_t>& after_id, const std::optional<int64_t>& through_id,
    DbState& state);

// Ids of people read by one step of db_warm_people_pages.
inline constexpr int64_t kPeopleWarmStepIds = 2500;

// Reads the rows of ids above `after_id` and up to `step_ids` past it, so that the pages of the
// file that hold them are in the database's cache (decrypted) when the page reads the whole list
// after unlock: the shell runs it a step at a time while the window is idle. The id to go on from,
// or none when the table holds no row past this step.
std::expected<std::optional<int64_t>, std::string> db_warm_people_pages(
    int64_t after_id, DbState& state, int64_t step_ids = kPeopleWarmStepIds);

}  // namespace kovrel
