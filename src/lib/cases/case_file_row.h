// The case-file row that accompanies every case the back end creates, so
// plans and referrals (which reference case_files) work for it.
#pragma once

#include <string_view>

#include "core/sqlite.h"

namespace kovrel {

// The primary task kind for a case's topic_tags JSON text: the first tag
// text found anywhere in it (a substring test), else "other".
std::string_view primary_task_kind_for_tags(std::string_view topic_tags_json);

// Inserts case_files(id = case_id, opened_at, status 'active', locale 'ru',
// lead specialist 1, primary task kind from the tags, notes_local).
// Failure: "sqlite insert case_files failed: " + cause.
Status insert_case_file_for_case(Connection& conn, std::string_view case_id,
                                 std::string_view opened_at, std::string_view topic_tags_json,
                                 std::string_view notes_local);

// The same through a statement prepared once from kInsertCaseFileSql, for a
// run of many cases.
inline constexpr std::string_view kInsertCaseFileSql =
    "INSERT INTO case_files (id, opened_at, archived_at, status, locale, lead_specialist_id, "
    "primary_task_kind, notes_local) VALUES (?1, ?2, NULL, 'active', 'ru', 1, ?3, ?4)";
Status insert_case_file(Statement& st, std::string_view case_id, std::string_view opened_at,
                        std::string_view topic_tags_json, std::string_view notes_local);

}  // namespace kovrel
