/*
 * Turns one stored case into a compact JSON array for the registry list, and offers that to SQL as
 * a function. The SQL wrapper passes its four arguments to registry_list_entry and returns NULL
 * for cases that are not registry subjects.
 */
#include "lib/cases/registry_list.h"

#include <sqlite3.h>

#include "core/json_writer.h"
#include "lib/cases/artifact_labels.h"
#include "lib/cases/case_list.h"

namespace kovrel {

std::optional<std::string> registry_list_entry(std::string_view case_id,
                                               std::string_view artifacts_json,
                                               std::string_view created_at,
                                               std::string_view updated_at) {
  ArtifactLabels labels = artifact_labels(artifacts_json);
  if (labels.record_kind != "registry_subject") return std::nullopt;
  std::string out = "[";
  json_writer::put_string(out, case_id);
  out.push_back(',');
  json_writer::put_string(out, created_at);
  out.push_back(',');
  json_writer::put_string(out, updated_at);
  out.push_back(',');
  // The title is sent only when there is no profile. With case "c1", times "1" and "2" and a
  // profile, the array starts ["c1","1","2",null.
  if (labels.registry_profile.empty()) {
    json_writer::put_string(out, labels.title.empty() ? default_case_title(case_id) : labels.title);
  } else {
    out += "null";
  }
  for (std::string_view member :
       member_texts(labels.registry_profile, kRegistryListProfileFields)) {
    out.push_back(',');
    // Members are appended without put_string, so they must already be JSON text; null holds the
    // place of an empty one, since values are told apart by position.
    out += member.empty() ? std::string_view("null") : member;
  }
  out.push_back(']');
  return out;
}

namespace {

void sql_registry_list_entry(sqlite3_context* ctx, int, sqlite3_value** argv) {
  try {
    auto entry = registry_list_entry(value_text(argv[0]), value_text(argv[1]), value_text(argv[2]),
                                     value_text(argv[3]));
    if (!entry) return sqlite3_result_null(ctx);
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because entry is destroyed on
    // return.
    sqlite3_result_text64(ctx, entry->data(), entry->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

}  // namespace

// The 4 must match the argv entries the wrapper reads.
SqlFunction registry_list_function() { return {"registry_list_entry", 4, sql_registry_list_entry}; }

}  // namespace kovrel
