// What the page's outgoing guard reads to learn every person of a profile:
// a page of cases at a time, in case id order, each with exactly the stored
// texts the page's person readers look at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/json_writer.h"
#include "core/state.h"

namespace kovrel {

// The most cases one page may ask for, and the page size when none is named.
inline constexpr int64_t kPeopleSourcesMaxLimit = 200;
// A page ends early after the case that takes its answer past this size, so
// that a few very long artifacts texts do not make one answer of hundreds
// of megabytes; its cursor then says that more may follow.
inline constexpr size_t kPeopleSourcesPageBytes = size_t{8} << 20;

// The cases whose id sorts after `after_case_id` (from the first case when
// absent), at most `limit` of them (1 to kPeopleSourcesMaxLimit), read in
// one read transaction:
//
//   {"cases":[{"case_id", "aliases":[{"role","role_no","real_name"}],
//              "case_artifacts_json", "iprs":[{"artifacts_json"}],
//              "session_records":[{"content_json"}]}],
//    "next_after_case_id": the last case's id, or null on the last page}
//
// A page may hold fewer cases than the limit (see kPeopleSourcesPageBytes)
// and, after such a page, the next one may be empty: only a null cursor
// ends the walk.
//
// The texts are passed as stored, not parsed. A row that cannot be read
// (a case id that is not text, a damaged column) fails the whole page: the
// caller must never take a page with a case missing for a complete one.
std::expected<json_writer::JsonText, std::string> db_list_people_sources(
    const std::optional<std::string>& after_case_id, const std::optional<int64_t>& limit,
    DbState& state);

}  // namespace kovrel
