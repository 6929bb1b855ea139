// The payload readers, one table of cases over all records.
#include <gtest/gtest.h>

#include "payloads/calendar_slot.h"
#include "payloads/case_records.h"
#include "payloads/config_records.h"
#include "payloads/journal_records.h"
#include "payloads/planning_records.h"
#include "payloads/profile_records.h"
#include "payloads/reception_records.h"
#include "payloads/request_json.h"

namespace kovrel::payloads {
namespace {

// Reads the request text as R: the record written in field order, or the error.
using Reader = std::expected<Json, std::string> (*)(std::string_view);

// Runs one text through the parser, the reader for R and the writer for Table, and returns the
// result as plain Json. Table has to be the one that describes R, since it names the fields that
// are written back. All instances share one signature, so they fit the Reader pointer type.
template <class R, const auto& Table>
std::expected<Json, std::string> read_text(std::string_view text) {
  auto v = parse_request_json(std::string(text));
  // The prefix keeps a malformed test input apart from an error of the record reader, whose texts
  // are compared without one.
  if (!v) return std::unexpected("not JSON: " + v.error());
  auto r = read_record<R>(*v);
  if (!r) return std::unexpected(r.error());
  // The ordered object goes out as text and is parsed again, which gives check a plain Json to
  // look fields up in by name.
  OJson out;
  write_with(out, *r, Table);
  return Json::parse(dump_compact(out));
}

// Each constant ties a record type to its own field table. A record added to the cases below needs
// a constant here first.
constexpr Reader kAlias = read_text<AliasInput, kAliasInput>;
constexpr Reader kArtifacts = read_text<CaseArtifactsUpdateInput, kCaseArtifactsUpdateInput>;
constexpr Reader kIprCreate = read_text<IprCreateInput, kIprCreateInput>;
constexpr Reader kIprUpdate = read_text<IprUpdateInput, kIprUpdateInput>;
constexpr Reader kStepCreate = read_text<IprStepCreateInput, kIprStepCreateInput>;
constexpr Reader kStepUpdate = read_text<IprStepUpdateInput, kIprStepUpdateInput>;
constexpr Reader kRequestCreate = read_text<RequestCreateInput, kRequestCreateInput>;
constexpr Reader kRequestFilter = read_text<RequestListFilter, kRequestListFilter>;
constexpr Reader kRequestStatus = read_text<RequestStatusUpdateInput, kRequestStatusUpdateInput>;
constexpr Reader kCaseFromRequest = read_text<CaseFromRequestInput, kCaseFromRequestInput>;
constexpr Reader kReferralCreate = read_text<ReferralCreateInput, kReferralCreateInput>;
constexpr Reader kReferralStatus = read_text<ReferralStatusUpdateInput, kReferralStatusUpdateInput>;
constexpr Reader kOrgProfile = read_text<OrgProfileInput, kOrgProfileInput>;
constexpr Reader kSpecialist = read_text<SpecialistProfileInput, kSpecialistProfileInput>;
constexpr Reader kAuditFilter = read_text<AuditLogListFilter, kAuditLogListFilter>;
constexpr Reader kTerminal = read_text<TerminalConfigInput, kTerminalConfigInput>;
constexpr Reader kInstallation = read_text<InstallationMetaInput, kInstallationMetaInput>;
constexpr Reader kWorkEntry = read_text<WorkEntryUpdateInput, kWorkEntryUpdateInput>;
constexpr Reader kWorkLog = read_text<WorkLogUpdateInput, kWorkLogUpdateInput>;
constexpr Reader kSlot = read_text<CalendarSlot, kCalendarSlot>;
constexpr Reader kGroupSession = read_text<GroupSessionUpdateInput, kGroupSessionUpdateInput>;
constexpr Reader kProgram =
    read_text<OrganizationProgramUpdateInput, kOrganizationProgramUpdateInput>;
constexpr Reader kTaskCreate = read_text<YearPlanTaskCreateInput, kYearPlanTaskCreateInput>;
constexpr Reader kTaskUpdate = read_text<YearPlanTaskUpdateInput, kYearPlanTaskUpdateInput>;
constexpr Reader kAnnualReport = read_text<AnnualReportInput, kAnnualReportInput>;

// `want` is either an error text or a JSON object of the fields expected to be
// set; every field it does not name must read as none (null).
struct Case {
  // A function pointer instead of a type, so that one array can mix cases for different records.
  Reader read;
  const char* input;
  const char* want;
};

// Checks one case in either form. The assertions here leave only this function when they fail, so
// the calling loop goes on with the next case.
void check(const Case& c) {
  SCOPED_TRACE(c.input);
  auto got = c.read(c.input);
  // The first character is enough to tell the two forms apart, as none of the expected error texts
  // starts with a brace.
  const bool want_record = c.want[0] == '{';
  if (!want_record) {
    ASSERT_FALSE(got) << got->dump();
    EXPECT_EQ(got.error(), c.want);
    return;
  }
  ASSERT_TRUE(got) << got.error();
  Json want = Json::parse(c.want);
  for (const auto& [key, value] : got->items()) {
    // A field that want does not name is compared with null, so a value that was set unexpectedly
    // fails here.
    EXPECT_EQ(value, want.value(key, Json())) << "field " << key;
  }
  // The loop above sees only fields the writer produced. This one catches a name in want that the
  // record does not have, such as a misspelt key, which would otherwise pass unnoticed.
  for (const auto& [key, value] : want.items()) {
    EXPECT_TRUE(got->contains(key)) << "no field " << key;
  }
}

// The values are odd on purpose: the end lies before the start, the buffer is negative, the weeks
// are zero and the status is an arbitrary word. They must all be read, because the reader checks
// types and not meaning.
const char* const kSlotJson =
    R"({"slot_id":"s","case_id":"","specialist_id":"p","start_time":-60,"end_time":-120,)"
    R"("buffer_minutes":-5,"recurrence_weeks":0,"visit_status":"odd","client_name":"C",)"
    R"("notes":"n"})";

// Reading an object runs through the keys present first and looks for absent fields afterwards. In
// {"title":5,"case_id":true} the boolean is reported, since case_id sorts before title. With only
// alias_id and role_no given, role is reported and not real_name, because role is declared first.
// A repeated known key ranks among the type failures: with title given twice and case_id set to 5,
// the integer is reported. A repeated unknown key is ignored like a single one.
TEST(PayloadRecords, ObjectForm) {
  // The limits of integers show in the wording. 9223372036854775808 still fits an unsigned 64-bit
  // number, so it is an integer of invalid value; -9223372036854775809 fits no integer type, is
  // parsed as floating point and becomes a wrong type. A whole value such as 5.0 or 1e2 is refused
  // too. A field with a default, such as org_sphere or registry_enabled, may be absent but not
  // null, while an optional one takes null as none.
  const Case cases[] = {
      // A type failure wins over missing fields; of several, the smallest key.
      {kIprCreate, R"({})", "missing field `case_id`"},
      {kIprCreate, R"({"case_id":"c"})", "missing field `title`"},
      {kIprCreate, R"({"title":5})", "invalid type: integer `5`, expected a string"},
      {kIprCreate, R"({"title":5,"case_id":true})",
       "invalid type: boolean `true`, expected a string"},
      {kWorkEntry, R"({"title":5,"activity_kind":7})",
       "invalid type: integer `7`, expected a string"},
      {kSlot, R"({"start_time":"1","buffer_minutes":"2"})",
       "invalid type: string \"2\", expected i64"},
      {kTaskCreate, R"({"status":5})", "invalid type: integer `5`, expected a string"},
      // Missing fields in declaration order, not key order.
      {kAlias, R"({"alias_id":"a","role_no":1})", "missing field `role`"},
      {kOrgProfile, R"({"display_name":"d"})", "missing field `isced_level`"},
      {kTerminal, R"({"edition":"e","child_invite_code":"c","enabled_modules":{}})",
       "missing field `mode`"},
      {kTerminal, R"({"edition":"e","mode":"m","job_title":"j","child_invite_code":"c"})",
       "missing field `enabled_modules`"},
      {kInstallation,
       R"({"country":"c","municipality":"m","organization_type":"t","organization_label":"l",)"
       R"("telemetry_consent":true})",
       "missing field `region`"},
      {kInstallation,
       R"({"country":"c","region":"r","municipality":"m","settlement":"s",)"
       R"("organization_type":"t","organization_label":"l"})",
       "missing field `telemetry_consent`"},
      {kSlot,
       R"({"case_id":"","specialist_id":"p","start_time":1,"end_time":2,)"
       R"("buffer_minutes":0,"recurrence_weeks":1,"visit_status":"v","client_name":"c"})",
       "missing field `slot_id`"},
      {kSpecialist, R"({"display_name":"d","role_text":"r","weekly_contract_minutes":0})",
       "missing field `rate_type`"},
      {kTaskCreate, R"({"title":"t"})", "missing field `task_kind`"},
      {kTaskCreate, R"({"title":"t","task_kind":"k"})", "missing field `school_year`"},
      {kReferralCreate, R"({"case_id":"c","referred_to":"r"})", "missing field `reason_text`"},
      {kReferralStatus, R"({"notes_local":"n"})", "missing field `status`"},
      {kRequestCreate, R"({"source":"teacher","topicText":"x"})", "missing field `topic_text`"},
      {kAnnualReport, R"({"students_text":"a"})", "missing field `school_year`"},
      {kAnnualReport, R"({"school_year":"2025-2026","conclusions_text":"d","methodical":"m"})",
       R"({"school_year":"2025-2026","conclusions_text":"d"})"},
      // Null versus absent: required and defaulted fields refuse null.
      {kIprCreate, R"({"case_id":"c","title":null})", "invalid type: null, expected a string"},
      {kIprCreate, R"({"case_id":"c","title":"","description":null})",
       R"({"case_id":"c","title":""})"},
      {kIprUpdate, R"({"status":null})", R"({})"},
      {kSlot, R"({"buffer_minutes":null})", "invalid type: null, expected i64"},
      {kOrgProfile, R"({"display_name":"d","isced_level":2,"org_kind":"k"})",
       R"({"display_name":"d","isced_level":2,"org_kind":"k","org_sphere":"education_system"})"},
      {kOrgProfile, R"({"display_name":"d","isced_level":2,"org_kind":"k","org_sphere":null})",
       "invalid type: null, expected a string"},
      {kOrgProfile, R"({"display_name":"d","isced_level":2.0,"org_kind":"k"})",
       "invalid type: floating point `2.0`, expected i64"},
      {kTerminal,
       R"({"edition":"e","mode":"m","job_title":"j","child_invite_code":"c",)"
       R"("enabled_modules":{},"research_contribution_enabled":null,)"
       R"("registry_vault_initialized":null,"terminal_user_id":[1]})",
       R"({"edition":"e","mode":"m","job_title":"j","child_invite_code":"c",)"
       R"("enabled_modules":{},"registry_enabled":false})"},
      {kTerminal,
       R"({"edition":"e","mode":"m","job_title":"j","child_invite_code":"c",)"
       R"("enabled_modules":{},"registry_enabled":null})",
       "invalid type: null, expected a boolean"},
      {kTerminal, R"({"enabled_modules":null})", "invalid type: null, expected a map"},
      {kTerminal, R"({"enabled_modules":[]})", "invalid type: sequence, expected a map"},
      {kTerminal, R"({"enabled_modules":{"a":true,"b":1}})",
       "invalid type: integer `1`, expected a boolean"},
      {kTerminal, R"({"enabled_modules":{"x":null}})", "invalid type: null, expected a boolean"},
      {kWorkEntry, R"({"case_id":null})", R"({})"},
      {kWorkEntry, R"({"case_id":"","Title":"x","workDate":"y"})", R"({"case_id":""})"},
      // Integers: JSON integers in the signed 64-bit range only.
      {kStepUpdate, R"({"order_no":-1})", R"({"order_no":-1})"},
      {kStepUpdate, R"({"order_no":-9223372036854775808})", R"({"order_no":-9223372036854775808})"},
      {kStepUpdate, R"({"order_no":9223372036854775807})", R"({"order_no":9223372036854775807})"},
      {kStepUpdate, R"({"order_no":5.0})", "invalid type: floating point `5.0`, expected i64"},
      {kStepUpdate, R"({"order_no":2.5})", "invalid type: floating point `2.5`, expected i64"},
      {kStepUpdate, R"({"order_no":1e2})", "invalid type: floating point `100.0`, expected i64"},
      {kStepUpdate, R"({"order_no":"5"})", "invalid type: string \"5\", expected i64"},
      {kStepUpdate, R"({"order_no":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {kStepUpdate, R"({"order_no":-9223372036854775809})",
       "invalid type: floating point `-9223372036854776000.0`, expected i64"},
      // Floating-point fields take any number.
      {kSpecialist,
       R"({"display_name":"d","role_text":"r","weekly_contract_minutes":0,"rate_type":"fixed",)"
       R"("rate_value":500})",
       R"({"display_name":"d","role_text":"r","weekly_contract_minutes":0,"rate_type":"fixed",)"
       R"("rate_value":500.0})"},
      {kInstallation, R"({"lat":"55"})", "invalid type: string \"55\", expected f64"},
      // Texts are taken as strings only; JSON in their place is a wrong type.
      {kArtifacts, R"({"case_artifacts_json":{}})", "invalid type: map, expected a string"},
      {kArtifacts, R"({"case_artifacts_json":"{}"})", R"({"case_artifacts_json":"{}"})"},
      {kTaskUpdate, R"({"target_groups":[]})", "invalid type: sequence, expected a string"},
      {kRequestFilter, R"({"statuses":["open",2]})",
       "invalid type: integer `2`, expected a string"},
      {kRequestFilter, R"({"statuses":[],"urgencies":null})", R"({"statuses":[]})"},
      {kAuditFilter, R"({"limit":-5})", R"({"limit":-5})"},
      {kCaseFromRequest, R"({})", R"({})"},
      // Duplicate keys of the request text.
      {kIprCreate, R"({"case_id":"a","title":"t","case_id":"b"})", "duplicate field `case_id`"},
      {kIprCreate, R"({"case_id":"a","title":"t","x":1,"x":2})", R"({"case_id":"a","title":"t"})"},
      {kIprCreate, R"({"title":"t","title":"u","case_id":5})",
       "invalid type: integer `5`, expected a string"},
      {kTerminal, R"({"enabled_modules":{"ipr":true,"ipr":false}})", "duplicate field `ipr`"},
      // Neither an object nor an array.
      {kIprCreate, R"(null)", "invalid type: null, expected struct IprCreateInput"},
      {kIprCreate, R"("{}")", "invalid type: string \"{}\", expected struct IprCreateInput"},
      {kRequestFilter, R"(5)", "invalid type: integer `5`, expected struct RequestListFilter"},
      {kWorkLog, R"(true)", "invalid type: boolean `true`, expected struct WorkLogUpdateInput"},
      {kSlot, kSlotJson,
       R"({"slot_id":"s","case_id":"","specialist_id":"p","start_time":-60,"end_time":-120,)"
       R"("buffer_minutes":-5,"recurrence_weeks":0,"visit_status":"odd","client_name":"C",)"
       R"("notes":"n"})"},
  };
  // A case stands alone and builds its record anew, so new ones can go next to the rule they
  // illustrate.
  for (const auto& c : cases) check(c);
}

// In array form the position decides the field, in declaration order, and null stands for an
// optional field without a value. Trailing fields may be left out only where the record lets them
// default: ["c","t"] is a full IprCreateInput without its description, and a short OrgProfileInput
// still gets its org_sphere.
TEST(PayloadRecords, ArrayForm) {
  // Elements are read from the front, so [1.5,"n",3] fails on the fraction before its surplus
  // third element is noticed, while [1,"n",3] fails on the length. WorkLogUpdateInput accepts an
  // empty array, but WorkEntryUpdateInput does not, although the object form lets its fields be
  // absent. The tenth slot element may not be null, because notes is a required text.
  const Case cases[] = {
      {kAlias, R"(["a","child",1,"N"])",
       R"({"alias_id":"a","role":"child","role_no":1,"real_name":"N"})"},
      {kAlias, R"(["a","child",1])",
       "invalid length 3, expected struct AliasInput with 4 elements"},
      {kArtifacts, R"([])",
       "invalid length 0, expected struct CaseArtifactsUpdateInput with 1 element"},
      {kIprCreate, R"(["c","t"])", R"({"case_id":"c","title":"t"})"},
      {kIprCreate, R"(["c"])", "invalid length 1, expected struct IprCreateInput with 3 elements"},
      {kIprCreate, R"(["c","t",null,1])", "invalid length 4, expected fewer elements in array"},
      {kIprUpdate, R"([])", R"({})"},
      {kStepCreate, R"(["i","t",null,"2026-01-01"])",
       R"({"ipr_id":"i","title":"t","target_date":"2026-01-01"})"},
      {kRequestCreate, R"(["teacher"])",
       "invalid length 1, expected struct RequestCreateInput with 5 elements"},
      {kRequestStatus, R"([])",
       "invalid length 0, expected struct RequestStatusUpdateInput with 3 elements"},
      {kReferralCreate, R"(["c","r","why"])",
       R"({"case_id":"c","referred_to":"r","reason_text":"why"})"},
      {kCaseFromRequest, R"([])", R"({})"},
      {kOrgProfile, R"(["d",2,"k"])",
       R"({"display_name":"d","isced_level":2,"org_kind":"k","org_sphere":"education_system"})"},
      {kOrgProfile, R"(["d",2])",
       "invalid length 2, expected struct OrgProfileInput with 9 elements"},
      {kSpecialist, R"(["d","r",1,"fixed"])",
       "invalid length 4, expected struct SpecialistProfileInput with 5 elements"},
      {kAuditFilter, R"([null,null,20])", R"({"limit":20})"},
      // The first bad element decides, before any length failure.
      {kTaskCreate, R"([5])", "invalid type: integer `5`, expected a string"},
      {kTaskCreate, R"(["t","k"])",
       "invalid length 2, expected struct YearPlanTaskCreateInput with 7 elements"},
      {kTaskCreate, R"(["t","k","y"])", R"({"title":"t","task_kind":"k","school_year":"y"})"},
      {kTaskCreate, R"(["t","k","y",null,null,null,null,8])",
       "invalid length 8, expected fewer elements in array"},
      {kTaskUpdate, R"([null,null,null,null,45])", R"({"planned_minutes":45})"},
      {kWorkLog, R"([])", R"({})"},
      {kWorkLog, R"([15])", R"({"minutes":15})"},
      {kWorkLog, R"([null,"n"])", R"({"note":"n"})"},
      {kWorkLog, R"([1.5,"n",3])", "invalid type: floating point `1.5`, expected i64"},
      {kWorkLog, R"([1,"n",3])", "invalid length 3, expected fewer elements in array"},
      {kWorkEntry, R"([])",
       "invalid length 0, expected struct WorkEntryUpdateInput with 19 elements"},
      {kSlot, R"(["s","","p",1,2,0,1,"v","c"])",
       "invalid length 9, expected struct CalendarSlot with 10 elements"},
      {kSlot, R"(["s","","p",1,2,0,1,"v","c","n",null])",
       "invalid length 11, expected fewer elements in array"},
      {kSlot, R"(["s","","p",1,2,0,1,"v","c",null])", "invalid type: null, expected a string"},
      {kProgram, R"([])",
       "invalid length 0, expected struct OrganizationProgramUpdateInput with 10 elements"},
  };
  for (const auto& c : cases) check(c);
}

// Arrays of `n` elements: nulls, or the given prefix of values then nulls.
std::string array_of(std::vector<std::string> values, size_t n) {
  // resize also cuts: a list longer than n loses its tail, which is how the cases make arrays that
  // are too short from one set of values.
  values.resize(n, "null");
  std::string s = "[";
  // The comma goes before each element but the first, so n of zero gives "[]".
  for (size_t i = 0; i < n; ++i) s += (i ? "," : "") + values[i];
  return s + "]";
}

// Finds the shortest and longest array that the longer records accept. When an array is too short,
// the number in the message is the position of the first field that cannot be left out. When it is
// too long, the number is the full length.
TEST(PayloadRecords, ArrayLengths) {
  struct Length {
    Reader read;
    std::vector<std::string> values;
    // Kept apart from values, since the array may be shorter than the list or be filled up with
    // nulls.
    size_t n;
    const char* want;  // error text, or nullptr when the array reads
  };
  // Nine values, one for each field of InstallationMetaInput. The two nulls are the coordinates,
  // which may be unset.
  const std::vector<std::string> install = {
      R"("RU")", R"("r")", R"("m")", R"("s")", "null", "null", R"("school")", R"("No. 5")", "true"};
  // The same record with coordinates but without the closing consent flag, so no length taken from
  // it can succeed.
  const std::vector<std::string> install_short = {R"("RU")", R"("r")", R"("m")",      R"("s")",
                                                  "55.7",    "37.6",   R"("school")", R"("No. 5")"};
  // Ends with the module map, the twelfth value and the last one that must be given. Cutting the
  // list to eleven removes exactly that map.
  const std::vector<std::string> terminal = {R"("intl")", R"("specialist")",
                                             "null",      "null",
                                             "null",      R"("psychologist")",
                                             R"("C1")",   "null",
                                             "null",      "null",
                                             "null",      R"({"ipr":true})"};
  // Takes the list by value, so each case extends its own copy and terminal keeps its twelve
  // values for the others.
  auto with = [](std::vector<std::string> v, std::string last) {
    v.push_back(std::move(last));
    return v;
  };
  // With four or five elements the reported length is 6: the two coordinates default when the
  // array ends, and reading stops at the organization type, at position 6 counted from zero. With
  // three elements it stops at the settlement and reports 3. The thirteenth terminal value is a
  // boolean that may be left off, yet null in its place is refused, so twelve elements pass while
  // thirteen ending in null fail.
  const Length cases[] = {
      {kInstallation, install_short, 4,
       "invalid length 6, expected struct InstallationMetaInput with 9 elements"},
      {kInstallation, install_short, 5,
       "invalid length 6, expected struct InstallationMetaInput with 9 elements"},
      {kInstallation, install_short, 6,
       "invalid length 6, expected struct InstallationMetaInput with 9 elements"},
      {kInstallation, install_short, 7,
       "invalid length 7, expected struct InstallationMetaInput with 9 elements"},
      {kInstallation, install_short, 8,
       "invalid length 8, expected struct InstallationMetaInput with 9 elements"},
      {kInstallation, install, 9, nullptr},
      {kInstallation, install, 10, "invalid length 10, expected fewer elements in array"},
      {kInstallation, install_short, 3,
       "invalid length 3, expected struct InstallationMetaInput with 9 elements"},
      {kTerminal, terminal, 11,
       "invalid length 11, expected struct TerminalConfigInput with 19 elements"},
      {kTerminal, terminal, 12, nullptr},
      {kTerminal, with(terminal, "true"), 13, nullptr},
      {kTerminal, with(terminal, "null"), 13, "invalid type: null, expected a boolean"},
      {kTerminal, with(terminal, "false"), 19, nullptr},
      {kTerminal, with(terminal, "false"), 20,
       "invalid length 20, expected fewer elements in array"},
      {kWorkEntry,
       {},
       18,
       "invalid length 18, expected struct WorkEntryUpdateInput with 19 elements"},
      {kWorkEntry, {}, 19, nullptr},
      {kWorkEntry, {}, 20, "invalid length 20, expected fewer elements in array"},
      {kGroupSession,
       {},
       11,
       "invalid length 11, expected struct GroupSessionUpdateInput with 12 elements"},
      {kGroupSession, {}, 12, nullptr},
      {kGroupSession, {}, 13, "invalid length 13, expected fewer elements in array"},
      {kProgram, {}, 10, nullptr},
      {kTaskUpdate, {}, 7, nullptr},
      {kTaskUpdate, {}, 8, "invalid length 8, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    std::string text = array_of(c.values, c.n);
    // Traces the generated text and not the table row, since cutting and filling make the two
    // differ.
    SCOPED_TRACE(text);
    auto got = c.read(text);
    if (c.want) {
      ASSERT_FALSE(got) << got->dump();
      EXPECT_EQ(got.error(), c.want);
    } else {
      // Only acceptance is checked here; the values of array records are compared in ArrayForm.
      EXPECT_TRUE(got) << got.error();
    }
  }
}

// Looks at the members of the record directly. The other tests see them only after the writer has
// run, where a reader and a writer that made the same mistake could cancel out.
TEST(PayloadRecords, DecodedValues) {
  auto terminal = read_record<TerminalConfigInput>(Json::parse(
      R"({"edition":"e","mode":"m","job_title":"j","child_invite_code":"c",)"
      R"("enabled_modules":{"reporting_panel":false,"ipr":true,"":true},"registry_enabled":true})"));
  ASSERT_TRUE(terminal) << terminal.error();
  // Copied into a vector so that the comparison covers the order in which the modules are walked,
  // not just their contents.
  std::vector<std::pair<std::string, bool>> modules(terminal->enabled_modules.begin(),
                                                    terminal->enabled_modules.end());
  // The modules come out sorted by name, although the request puts reporting_panel first. The
  // empty name is kept as a key like the others.
  EXPECT_EQ(modules, (std::vector<std::pair<std::string, bool>>{
                         {"", true}, {"ipr", true}, {"reporting_panel", false}}));
  // The given true has to replace the default, which is false when the key is absent.
  EXPECT_TRUE(terminal->registry_enabled);

  auto install = read_record<InstallationMetaInput>(Json::parse(
      R"({"country":"c","region":"r","municipality":"m","settlement":"s","lat":55,)"
      R"("organization_type":"t","organization_label":"l","telemetry_consent":false})"));
  ASSERT_TRUE(install) << install.error();
  // The request gives the integer 55, which a floating-point field accepts and stores as 55.0.
  EXPECT_EQ(install->lat, 55.0);
  // lng is not in the request at all and stays unset, independently of lat.
  EXPECT_EQ(install->lng, std::nullopt);
}

// A list is read as a whole: one bad element fails it, even after good ones, as the 5 behind a
// complete alias shows. The messages are those of a single record and do not say which element was
// at fault.
TEST(PayloadRecords, RecordLists) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({})", "invalid type: map, expected a sequence"},
      {R"([{"alias_id":"a","role":"r","role_no":1,"real_name":"n"},5])",
       "invalid type: integer `5`, expected struct AliasInput"},
      {R"([{"alias_id":"a","role":"r","role_no":1.0,"real_name":"n"}])",
       "invalid type: floating point `1.0`, expected i64"},
  };
  for (const auto& [text, want] : cases) {
    SCOPED_TRACE(text);
    auto got = read_record_list<AliasInput>(Json::parse(text));
    // Must hold before the next line, because error() may only be called on a result that has no
    // value.
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), want);
  }
  // Each element chooses its own form, so an array record and an object record may stand in the
  // same list.
  auto two = read_record_list<AliasInput>(
      Json::parse(R"([["a","r",1,"n"],{"alias_id":"b","role":"r","role_no":2,"real_name":"m"}])"));
  ASSERT_TRUE(two) << two.error();
  // Stops the test when the size is wrong, since the lines below index the second element.
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[1].alias_id, "b");
  EXPECT_EQ((*two)[1].role_no, 2);
  // No elements is a valid list and gives an empty vector, not an error.
  auto none = read_record_list<AliasInput>(Json::array());
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(PayloadRecords, CalendarSlotWriter) {
  // Keys in field order whatever the order of the request; integers without a fraction.
  auto slot = read_record<CalendarSlot>(Json::parse(kSlotJson));
  ASSERT_TRUE(slot) << slot.error();
  // The conversion goes through the record's own JSON writer, not through write_with as in
  // read_text.
  OJson out = *slot;
  // Compared as text because order is the point. The parsed request holds its keys sorted, with
  // buffer_minutes first, so the order seen here must come from the writer.
  EXPECT_EQ(dump_compact(out),
            R"({"slot_id":"s","case_id":"","specialist_id":"p","start_time":-60,)"
            R"("end_time":-120,"buffer_minutes":-5,"recurrence_weeks":0,"visit_status":"odd",)"
            R"("client_name":"C","notes":"n"})");
  // An empty list has to be written as an array and not as null.
  EXPECT_EQ(dump_compact(OJson(std::vector<CalendarSlot>{})), "[]");
}

// Fixes how a found value is worded, since the "invalid type" messages in the tests above quote
// this text after their colon.
TEST(PayloadValues, FoundValueFormatting) {
  // Floating-point values are written out up to 1e20 and down to 0.000001, and take an exponent
  // beyond that; whole ones keep ".0" so that they do not look like integers. 18446744073709551616
  // is one more than the largest unsigned 64-bit number, so it is parsed as floating point and
  // shown with its shortest digits. In strings, quotes, backslashes and control characters are
  // escaped, U+0085 included, while "é" and the apostrophe stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {R"(null)", "null"},
      {R"(false)", "boolean `false`"},
      {R"(-42)", "integer `-42`"},
      {R"(18446744073709551615)", "integer `18446744073709551615`"},
      {R"(0.1)", "floating point `0.1`"},
      {R"(2.0)", "floating point `2.0`"},
      {R"(-0.0)", "floating point `-0.0`"},
      {R"(1e300)", "floating point `1e300`"},
      {R"(1.5e-7)", "floating point `1.5e-7`"},
      {R"(0.000001)", "floating point `0.000001`"},
      {R"(1e21)", "floating point `1e21`"},
      {R"(1e20)", "floating point `100000000000000000000.0`"},
      {R"(123456.75)", "floating point `123456.75`"},
      {R"(18446744073709551616)", "floating point `18446744073709552000.0`"},
      {R"("plain")", R"(string "plain")"},
      {R"("q\"b\\n\n\r\t\u0000\u0001\u007f")", R"(string "q\"b\\n\n\r\t\0\u{1}\u{7f}")"},
      {R"("\u0085é'")", R"(string "\u{85}é'")"},
      {R"([1])", "sequence"},
      {R"({"a":1})", "map"},
  };
  for (const auto& [text, want] : cases) {
    SCOPED_TRACE(text);
    // Uses the library parser directly, since no case here depends on repeated keys.
    EXPECT_EQ(describe(Json::parse(text)), want);
  }
}

}  // namespace
}  // namespace kovrel::payloads
