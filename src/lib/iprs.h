// Individual plans (IPR) of a case file.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "lib/json.h"
#include "lib/state.h"
#include "payloads/case_records.h"

namespace kovrel {

// Declares the plan record kept under a case file, its JSON conversion, and the calls that create,
// list and update plans. Each call works through the caller's DbState and reports failure as text
// in the error side of its result, so a caller tests the result before using the value.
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
void to_json(OJson& j, const Ipr& r);

std::expected<std::string, std::string> db_create_ipr(const payloads::IprCreateInput& payload,
                                                      DbState& state);
std::expected<std::vector<Ipr>, std::string> db_list_iprs(const std::string& case_id,
                                                          DbState& state);
std::expected<void, std::string> db_update_ipr(const std::string& ipr_id,
                                               const payloads::IprUpdateInput& payload,
                                               DbState& state);

}  // namespace kovrel
