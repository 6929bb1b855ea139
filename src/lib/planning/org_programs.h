// Organisation programmes (`organization_programs`): prevention programmes
// the organisation runs for a period. The *_json fields are the page's own
// JSON texts, stored as sent.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_writer.h"
#include "core/state.h"
#include "payloads/planning_records.h"

namespace kovrel {

// One program as the list command returns it, with every column held as text, timestamps included.
// Member order matters: the reader in db_list_organization_programs fills the struct by position,
// so adding or moving a member means changing its SELECT and its column indexes too.
struct OrganizationProgram {
  std::string program_id;
  std::string title;
  std::string program_year;
  std::string scope;
  std::string notes;
  std::string plan_text;
  std::string report_text;
  std::string artifacts_json;
  std::string audience_json;
  std::string prevention_link;
  std::string prevention_work_types_json;
  std::string created_at;
  std::string updated_at;
};
template <>
struct ResultFields<OrganizationProgram> {
  // The compiler does not check this list for completeness, so a new member needs its own entry
  // here.
  static constexpr auto list = std::tuple{
      field("program_id", &OrganizationProgram::program_id),
      field("title", &OrganizationProgram::title),
      field("program_year", &OrganizationProgram::program_year),
      field("scope", &OrganizationProgram::scope),
      field("notes", &OrganizationProgram::notes),
      field("plan_text", &OrganizationProgram::plan_text),
      field("report_text", &OrganizationProgram::report_text),
      field("artifacts_json", &OrganizationProgram::artifacts_json),
      field("audience_json", &OrganizationProgram::audience_json),
      field("prevention_link", &OrganizationProgram::prevention_link),
      field("prevention_work_types_json", &OrganizationProgram::prevention_work_types_json),
      field("created_at", &OrganizationProgram::created_at),
      field("updated_at", &OrganizationProgram::updated_at)};
};

// The caller supplies the id. It and the title must be non-blank after trimming, and success
// carries no value.
std::expected<void, std::string> db_add_organization_program(
    const std::string& program_id, const std::string& title, const std::string& program_year,
    const std::string& scope, const std::string& notes, DbState& state);

std::expected<std::vector<OrganizationProgram>, std::string> db_list_organization_programs(
    DbState& state);

// A partial update: members absent from the payload keep their stored values. A blank id, a blank
// title or an unknown prevention_link is refused before the database is used.
std::expected<void, std::string> db_update_organization_program(
    const std::string& program_id, const payloads::OrganizationProgramUpdateInput& payload,
    DbState& state);

}  // namespace kovrel
