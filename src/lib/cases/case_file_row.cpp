/*
 * Writes the case_files row for a case and picks its primary task kind from the tags text.
 * insert_case_file_for_case prepares the statement for a single case and passes it on to
 * insert_case_file, which a run of many cases can call directly with one prepared statement. Both
 * therefore bind and report errors alike.
 */
#include "lib/cases/case_file_row.h"

#include <string>
#include <utility>

namespace kovrel {

std::string_view primary_task_kind_for_tags(std::string_view topic_tags_json) {
  static constexpr std::pair<std::string_view, std::string_view> kRules[] = {
      {"bullying_victim", "bullying_victim"},       {"bullying_aggressor", "bullying_aggressor"},
      {"self_harm", "self_harm_suicidal"},          {"suicidal_ideation", "self_harm_suicidal"},
      {"depressive_state", "depressive_state"},     {"low_self_esteem", "identity_self_esteem"},
      {"substance_abuse", "addiction_substance"},   {"alcoholization", "addiction_substance"},
      {"vaping_nicotine", "addiction_substance"},   {"pharma_abuse", "addiction_substance"},
      {"gadget_addiction", "addiction_screen"},     {"ludomania_gambling", "addiction_screen"},
      {"family_violence", "family_crisis"},         {"parent_divorce", "family_crisis"},
      {"destructive_parenting", "family_conflict"}, {"family_deviations", "family_crisis"},
      {"criminal_peer_group", "criminal_behavior"}, {"cyberbullying", "bullying_victim"},
  };
  // The order of kRules decides, not the order of the tags: ["cyberbullying","self_harm"] gives
  // "self_harm_suicidal", because the self_harm rule stands before the cyberbullying one. Moving a
  // rule changes the kind for cases with several tags.
  for (const auto& [tag, kind] : kRules) {
    if (topic_tags_json.find(tag) != std::string_view::npos) return kind;
  }
  return "other";
}

Status insert_case_file(Statement& st, std::string_view case_id, std::string_view opened_at,
                        std::string_view topic_tags_json, std::string_view notes_local) {
  // A statement that has run must be reset before SQLite accepts new bindings, which is what lets
  // one statement serve many cases.
  st.reset();
  st.bind(1, case_id).bind(2, opened_at).bind(3, primary_task_kind_for_tags(topic_tags_json));
  st.bind(4, notes_local);
  if (auto r = st.exec(); !r)
    return std::unexpected("sqlite insert case_files failed: " + r.error());
  return {};
}

Status insert_case_file_for_case(Connection& conn, std::string_view case_id,
                                 std::string_view opened_at, std::string_view topic_tags_json,
                                 std::string_view notes_local) {
  auto st = conn.prepare(kInsertCaseFileSql);
  if (!st) return std::unexpected("sqlite insert case_files failed: " + st.error());
  return insert_case_file(*st, case_id, opened_at, topic_tags_json, notes_local);
}

}  // namespace kovrel
