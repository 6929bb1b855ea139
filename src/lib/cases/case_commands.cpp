// Commands of case work and reception: cases, participants, artifacts,
// session records, plans and their steps, requests, referrals and the
// conversion of a request into a case file.
#include "lib/bind.h"
#include "lib/cases/case_artifacts.h"
#include "lib/cases/case_list.h"
#include "lib/cases/cases.h"
#include "lib/cases/ipr_steps.h"
#include "lib/cases/iprs.h"
#include "lib/cases/people_changes.h"
#include "lib/cases/referrals.h"
#include "lib/cases/request_conversion.h"
#include "lib/cases/requests.h"
#include "lib/cases/sessions.h"

namespace kovrel {
namespace {

using namespace arg;

// Maps each command name to a bind of its function. The arguments after the function stand in the
// order of its parameters, each naming the key its value comes from, with State last for the
// DbState. For db_update_case_artifacts, "caseId" fills case_id, "payload" becomes a
// CaseArtifactsUpdateInput and State fills state. The Opt forms go with parameters that may be
// absent: OptBool<"withNotes"> meets the std::optional<bool> of db_list_registry_subjects. When a
// function's parameters change, its row must change with them. The command names and keys are what
// callers send, so renaming one here breaks them.
const CommandRow kCaseRows[] = {
    {"db_insert_case",
     bind<db_insert_case, Text<"caseId">, Text<"taxonomyPassportJson">, Text<"notesSanitized">,
          Records<"aliases", payloads::AliasInput>, OptText<"caseArtifactsJson">, State>},
    {"db_insert_registry_subjects",
     bind<db_insert_registry_subjects, Text<"taxonomyPassportJson">,
          Records<"subjects", payloads::RegistrySubjectInput>, State>},
    {"db_delete_case", bind<db_delete_case, Text<"caseId">, State>},
    {"db_list_case_summaries", bind<db_list_case_summaries, State>},
    {"db_list_person_cards", bind<db_list_person_cards, State>},
    {"db_list_registry_subjects", bind<db_list_registry_subjects, OptBool<"withNotes">, State>},
    {"db_list_case_participants", bind<db_list_case_participants, Text<"caseId">, State>},
    {"db_list_case_aliases_local", bind<db_list_case_aliases_local, Text<"caseId">, State>},
    {"db_get_case_artifacts", bind<db_get_case_artifacts, Text<"caseId">, State>},
    {"db_list_people_changes", bind<db_list_people_changes, OptInt<"afterChange">, OptInt<"limit">,
                                    OptInt<"afterId">, OptInt<"throughId">, State>},
    {"db_update_case_artifacts",
     bind<db_update_case_artifacts, Text<"caseId">,
          Record<"payload", payloads::CaseArtifactsUpdateInput>, State>},
    {"db_get_case_ai_context", bind<db_get_case_ai_context, Text<"caseId">, State>},
    {"db_add_session_record", bind<db_add_session_record, Text<"recordId">, Text<"caseId">,
                                   Text<"contentJson">, Bool<"isInitial">, State>},
    {"db_list_session_records", bind<db_list_session_records, Text<"caseId">, State>},
    {"db_create_ipr", bind<db_create_ipr, Record<"payload", payloads::IprCreateInput>, State>},
    {"db_list_iprs", bind<db_list_iprs, Text<"caseId">, State>},
    {"db_update_ipr",
     bind<db_update_ipr, Text<"iprId">, Record<"payload", payloads::IprUpdateInput>, State>},
    {"db_add_ipr_step",
     bind<db_add_ipr_step, Record<"payload", payloads::IprStepCreateInput>, State>},
    {"db_list_ipr_steps", bind<db_list_ipr_steps, Text<"iprId">, State>},
    {"db_update_ipr_step", bind<db_update_ipr_step, Text<"stepId">,
                                Record<"payload", payloads::IprStepUpdateInput>, State>},
    {"db_delete_ipr_step", bind<db_delete_ipr_step, Text<"stepId">, State>},
    {"db_create_request",
     bind<db_create_request, Record<"payload", payloads::RequestCreateInput>, State>},
    {"db_list_requests",
     bind<db_list_requests, OptRecord<"filter", payloads::RequestListFilter>, State>},
    {"db_update_request_status",
     bind<db_update_request_status, Text<"requestId">,
          Record<"payload", payloads::RequestStatusUpdateInput>, State>},
    {"db_convert_request_to_case",
     bind<db_convert_request_to_case, Text<"requestId">,
          Record<"casePayload", payloads::CaseFromRequestInput>, State>},
    {"db_create_referral",
     bind<db_create_referral, Record<"payload", payloads::ReferralCreateInput>, State>},
    {"db_list_referrals", bind<db_list_referrals, OptText<"caseId">, State>},
    {"db_update_referral_status",
     bind<db_update_referral_status, Text<"referralId">,
          Record<"payload", payloads::ReferralStatusUpdateInput>, State>},
};

}  // namespace

// Hands out a view of the table, not a copy. The array has static storage, so the span stays valid
// for the whole run of the program, and its length comes from the array type, so a new row needs
// no count changed. This function is the way out of this unit for the rows: kCaseRows sits in the
// unnamed namespace and can't be named elsewhere.
std::span<const CommandRow> commands::case_rows() { return kCaseRows; }

}  // namespace kovrel
