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
db::Status insert_case_file_for_case(db::Connection& conn, std::string_view case_id,
                                     std::string_view opened_at, std::string_view topic_tags_json,
                                     std::string_view notes_local);

}  // namespace kovrel
