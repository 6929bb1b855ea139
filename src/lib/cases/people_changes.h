// What the page's outgoing guard reads to know every person of the profile
// the moment the write that stores them commits: the rows of the table
// `people` (kept by triggers, see lib/cases/people_rows.h) changed after a
// change number, in change order, a page at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/json_writer.h"
#include "core/state.h"

namespace kovrel {

// The most rows one page may ask for, and the page size when none is named.
inline constexpr int64_t kPeopleChangesMaxLimit = 5000;

// The digits of a phone the guard knows it by (a local number; a number
// written with its code ends in them too).
inline constexpr size_t kPhoneTailDigits = 7;

// The rows whose change number is above `after_change` (0 when absent: the
// whole list, without the rows of people removed since), at most `limit` of
// them (1 to kPeopleChangesMaxLimit) and then any more of the last one's
// change (rows written by one statement share a number and always come in
// one page), read in one read transaction:
//
//   {"ids":[…], "kinds":[…], "row_kinds":[…], "names":[…],
//    "phones":[…], "emails":[…], "birth_dates":[…], "addresses":[…],
//    "next_after_change": the number to ask after next time,
//    "more": whether rows past this page were changed,
//    "last_id": the highest id of the table}
//
// A profile's whole list crosses the command bridge at once, so a page
// carries only what identifies, compactly. `ids`, `row_kinds` and `names`
// are columns, a row's values at one index of each. `id` names one person
// of one stored record; a later row of the same id replaces it, and one
// whose kind is null removes it (its names ""). A row's kind is the index of
// its [source, role, role number] in the page's list `kinds`, each kind
// given once (the role is "" and its number 0 for everyone but
// participants). A row's names are "" for none, the text itself for one, a
// list of texts for several, or the index of an earlier row of the page
// whose names are the same. The contact lists name only the rows that hold
// some, as pairs flattened in the row's order: the row's index, then its
// value ("" never; the text, or a list of several): e-mail addresses, birth
// dates and home addresses as stored, a phone by its last
// kPhoneTailDigits digits (all of them when it has fewer). With no more
// rows, next_after_change is the newest change number of the table.
//
// `after_id` and `through_id` keep the answer to the rows of ids above the
// one and up to the other (ids are given in order and kept by a person's
// row). The page reads the whole list a few ranges of ids at a time, asked
// at once, instead of one page after the other: what any range leaves out
// was changed after its read, so after a number its answer gives. A range of
// no more ids than `limit` is one page (an id is one row), given in the order
// of its ids, which its read needs no sort for; a longer one pages in change
// order as above.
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
