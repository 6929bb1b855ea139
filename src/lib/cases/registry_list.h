// The registry list as the registry screen loads it: one entry per registry
// subject, kept in `registry_list_entries` beside its case. The entry is
// written by triggers on every change of a case row (insert, update of its
// artifacts or stamps, delete), through the SQL function below, so no write
// path can leave the list out of step with the cases.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/sqlite.h"

namespace kovrel {

// The members of a stored registry profile that the list carries: the name
// and what the rows, the name suggestions and the spreadsheet import's
// duplicate test read. A card is read whole when it is opened.
inline constexpr std::string_view kRegistryListProfileFields[] = {"full_name", "age_years",
                                                                  "grade_class", "phone"};

// The list entry of a case as compact JSON text, or none when its artifacts
// do not mark it a registry subject. A large registry crosses the command
// bridge at once, so an entry is an array, not an object:
//   [case_id, created_at, updated_at, title, full_name, age_years, grade_class, phone]
// the profile's members as stored (null when absent). `title` is null unless
// the artifacts hold no registry_profile at all; then it is the case-list
// title (the page titles the others from their profiles).
std::optional<std::string> registry_list_entry(std::string_view case_id,
                                               std::string_view artifacts_json,
                                               std::string_view created_at,
                                               std::string_view updated_at);

// registry_list_entry(case_id, artifacts, created_at, updated_at) for SQL
// (the triggers need it on every connection that writes cases; the schema
// runner installs it, see lib/cases/schema_functions.h).
SqlFunction registry_list_function();

}  // namespace kovrel
