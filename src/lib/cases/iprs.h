// Individual plans (IPR) of a case file.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "core/json_writer.h"
#include "core/state.h"
#include "payloads/case_records.h"

namespace kovrel {

// One row of a case's plans as plain text, with the table that names its fields for output and the
// calls that create, list and update such rows. Each call takes the shared DbState and returns
// std::expected, so a failure arrives as a message in place of the result. The three _json members
// are held as unparsed strings, like the rest.
struct Ipr {
  std::string id;
  std::string case_id;
  std::string title;
  std::string description;
  std::string status;
  std::string plan_text;
  std::string report_text;
  std::string artifacts_json;
  std::string audience_json;
  std::string session_tags_json;
  std::string created_at;
  std::string updated_at;
};
template <>
struct ResultFields<Ipr> {
  // Pairs each output key with its member by hand: renaming a member leaves its key as it was, and
  // a new member has no entry until one is added here.
  static constexpr auto list = std::tuple{field("id", &Ipr::id),
                                          field("case_id", &Ipr::case_id),
                                          field("title", &Ipr::title),
                                          field("description", &Ipr::description),
                                          field("status", &Ipr::status),
                                          field("plan_text", &Ipr::plan_text),
                                          field("report_text", &Ipr::report_text),
                                          field("artifacts_json", &Ipr::artifacts_json),
                                          field("audience_json", &Ipr::audience_json),
                                          field("session_tags_json", &Ipr::session_tags_json),
                                          field("created_at", &Ipr::created_at),
                                          field("updated_at", &Ipr::updated_at)};
};

std::expected<std::string, std::string> db_create_ipr(const payloads::IprCreateInput& payload,
                                                      DbState& state);
// An empty vector is still a success; test the expected itself to detect failure.
std::expected<std::vector<Ipr>, std::string> db_list_iprs(const std::string& case_id,
                                                          DbState& state);
std::expected<void, std::string> db_update_ipr(const std::string& ipr_id,
                                               const payloads::IprUpdateInput& payload,
                                               DbState& state);

}  // namespace kovrel
