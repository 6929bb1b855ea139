/*
 * Lists which columns of which tables describe people, and builds from that list the SQL that
 * keeps the people table in step with them. Each source table gets insert, update and delete
 * triggers that pass the row to the SQL function people_of and spread the JSON it returns over
 * rows of people. Rows are keyed by owner and list key, and each change takes a higher change_no.
 * A person no longer named is blanked rather than deleted, so the removal carries a number too.
 * people_triggers_sql adds two statements that bring rows already stored into line.
 */
#include "db/people_sources.h"

#include <array>

namespace kovrel::db {
namespace {

using D = PersonDatum;

// The SQL built below does not look at the field lists; it hands people_of the columns in the
// matching arguments list. A column named here must therefore stand in kCaseArguments as well, or
// it would neither reach the function nor set off the update trigger. The same holds for the other
// pairs.
constexpr std::array<PersonField, 15> kCaseFields = {{
    {"case_artifacts_json", "registry_profile.full_name", D::name},
    {"case_artifacts_json", "registry_profile.birth_date", D::birth_date},
    {"case_artifacts_json", "registry_profile.phone", D::phone},
    {"case_artifacts_json", "registry_profile.email", D::email},
    {"case_artifacts_json", "registry_profile.contact_person", D::contact_line},
    {"case_artifacts_json", "registry_profile.address", D::address},
    {"case_artifacts_json", "ruvo_lead.name", D::name},
    {"case_artifacts_json", "ruvo_lead.contact", D::contact_line},
    {"case_artifacts_json", "situation_title", D::title},
    // An individual plan's card kept with the case.
    {"case_artifacts_json", "contact_sed.demographics.birthDate", D::birth_date},
    {"case_artifacts_json", "contact_sed.demographics.phone", D::phone},
    {"case_artifacts_json", "contact_sed.demographics.parents", D::contact_line},
    {"case_artifacts_json", "contact_sed.demographics.registrationAddress", D::address},
    {"case_artifacts_json", "contact_sed.demographics.actualAddress", D::address},
    {"case_artifacts_json", "contact_sed.actions[].executor", D::contact_line},
}};
constexpr std::array<std::string_view, 1> kCaseArguments = {"case_artifacts_json"};

constexpr std::array<PersonField, 1> kAliasFields = {{{"real_name", "", D::name}}};
// role and role_no have no entry among the fields but are passed along with the name, so changing
// either also refreshes the person. The order here is the order in which people_of receives its
// arguments.
constexpr std::array<std::string_view, 3> kAliasArguments = {"role", "role_no", "real_name"};

constexpr std::array<PersonField, 6> kPlanFields = {{
    {"artifacts_json", "contact_sed.demographics.birthDate", D::birth_date},
    {"artifacts_json", "contact_sed.demographics.phone", D::phone},
    {"artifacts_json", "contact_sed.demographics.parents", D::contact_line},
    {"artifacts_json", "contact_sed.demographics.registrationAddress", D::address},
    {"artifacts_json", "contact_sed.demographics.actualAddress", D::address},
    {"artifacts_json", "contact_sed.actions[].executor", D::contact_line},
}};
constexpr std::array<std::string_view, 1> kPlanArguments = {"artifacts_json"};

constexpr std::array<PersonField, 4> kRecordFields = {{
    {"content_json", "contactedBy", D::contact_line},
    {"content_json", "concernFor", D::contact_line},
    {"content_json", "initiative", D::contact_line},
    {"content_json", "coParticipant", D::contact_line},
}};
constexpr std::array<std::string_view, 1> kRecordArguments = {"content_json"};

constexpr std::array<PersonField, 1> kVisitFields = {{{"note", "coParticipant", D::contact_line}}};
constexpr std::array<std::string_view, 1> kVisitArguments = {"note"};

constexpr std::array<PersonField, 2> kLeadFields = {{
    {"name", "", D::name},
    {"contact", "", D::contact_line},
}};
constexpr std::array<std::string_view, 2> kLeadArguments = {"name", "contact"};

constexpr std::array<PersonField, 1> kSlotFields = {{{"client_name", "", D::contact_line}}};
constexpr std::array<std::string_view, 1> kSlotArguments = {"client_name"};

constexpr std::array<PersonField, 3> kJournalFields = {{
    {"subject_label", "", D::contact_line},
    {"referrer", "", D::contact_line},
    {"co_executors_text", "", D::contact_line},
}};
constexpr std::array<std::string_view, 3> kJournalArguments = {"subject_label", "referrer",
                                                               "co_executors_text"};

constexpr std::array<PersonField, 5> kFileFields = {{
    {"child_full_name_enc", "", D::name},
    {"child_dob", "", D::birth_date},
    {"contacts", "[]", D::contact_line},
    {"parents", "[]", D::contact_line},
    {"addresses", "[]", D::address},
}};
constexpr std::array<std::string_view, 5> kFileArguments = {"child_full_name_enc", "child_dob",
                                                            "contacts", "parents", "addresses"};

// The leading number is the schema version from which a source counts; people_triggers_sql leaves
// out sources newer than the version it is given. A new table needs its own number here, so that
// SQL built for an earlier version does not mention it.
constexpr std::array<PeopleSource, 9> kSources = {{
    {44, "cases", "case_id", "case", "case", kCaseArguments, kCaseFields},
    {44, "pd_aliases", "alias_id", "alias", "participant", kAliasArguments, kAliasFields},
    {44, "iprs", "id", "plan", "plan", kPlanArguments, kPlanFields},
    {44, "session_records", "record_id", "record", "record", kRecordArguments, kRecordFields},
    {44, "work_log_entries", "entry_id", "visit", "visit", kVisitArguments, kVisitFields},
    {44, "leads", "id", "lead", "lead", kLeadArguments, kLeadFields},
    {44, "calendar_slots", "slot_id", "slot", "calendar", kSlotArguments, kSlotFields},
    {44, "work_entries", "entry_id", "entry", "journal", kJournalArguments, kJournalFields},
    {44, "case_pii", "case_id", "file", "request", kFileArguments, kFileFields},
}};

// No SQL is built from this list. It records, with a reason for each, columns whose names suggest
// a person but which are deliberately not sources. case_pii stands in both lists: its child_sex is
// here, while five other columns are read.
constexpr std::array<NotAPerson, 10> kOnlyLookPersonal = {{
    {"org_profile", "display_name", "the organisation's own name"},
    {"specialist_profile", "display_name",
     "the specialist's own name, which the specialist's documents carry by choice"},
    {"referrals", "referred_to_name", "the service a child is referred to"},
    {"case_labels", "person_name_json",
     "the case list's copy of its registry name, kept from cases.case_artifacts_json"},
    {"case_labels", "participant_count", "how many participants a case has, a number"},
    {"audit_log", "table_name", "the name of the table a change was made in"},
    {"annual_reports", "teachers_parents_text",
     "the annual report's prose on the work with teachers and parents, guarded when sent"},
    {"case_pii", "child_sex", "the child's sex, one of three keys"},
    {"cases", "executor_role", "the role key of whoever works the case"},
    {"request_log", "subject_shadow_id", "the pseudonymous id that stands for the child"},
}};

// The values a row of `people` holds, in the order of its columns.
constexpr std::string_view kValues =
    "source, role, role_no, names, phones,\n    emails, birth_dates, addresses";

// A NULL source marks a removed row. The row keeps its key and owner and takes the next change_no,
// so someone reading changes by number still meets it. The max needs no fallback for an empty
// table, since an UPDATE evaluates this only for a row that exists.
std::string removal_set() {
  return "change_no = (SELECT max(change_no) + 1 FROM people), source = NULL,\n"
         "    role = NULL, role_no = NULL, names = NULL, phones = NULL, emails = NULL,\n"
         "    birth_dates = NULL, addresses = NULL";
}

// people_of(reader, row.argument, …) of a row named `row` ("NEW", or a table).
std::string people_of(const PeopleSource& s, std::string_view row) {
  // For cases and the row NEW this gives people_of('case', NEW.case_artifacts_json). Table and
  // column names go in unquoted, so they must be plain identifiers.
  std::string out = "people_of('" + std::string(s.reader) + "'";
  for (std::string_view a : s.arguments) out += ", " + std::string(row) + "." + std::string(a);
  return out + ")";
}

// For cases this gives 'case:' || NEW.case_id. Joining with NULL yields NULL in SQL, so a row
// without a key has no owner, and the statements below test for that.
std::string owner_of(const PeopleSource& s, std::string_view row) {
  return "'" + std::string(s.owner) + ":' || " + std::string(row) + "." + std::string(s.key);
}

// The upsert's tail: a row is written only when what it holds changed.
std::string upsert_tail() {
  // IS NOT treats two NULLs as equal, where <> would give NULL and miss a phone number added to an
  // empty column. An unchanged person keeps the old change_no. A removed one named again differs
  // in source, so the same upsert brings it back.
  return "\n  ON CONFLICT (person_key) DO UPDATE SET change_no = excluded.change_no,\n"
         "    source = excluded.source, role = excluded.role, role_no = excluded.role_no,\n"
         "    names = excluded.names, phones = excluded.phones, emails = excluded.emails,\n"
         "    birth_dates = excluded.birth_dates, addresses = excluded.addresses\n"
         "  WHERE (people.source, people.role, people.role_no, people.names, people.phones,\n"
         "    people.emails, people.birth_dates, people.addresses) IS NOT (excluded.source,\n"
         "    excluded.role, excluded.role_no, excluded.names, excluded.phones, excluded.emails,\n"
         "    excluded.birth_dates, excluded.addresses);\n";
}

std::string values_of(std::string_view p) {
  std::string out;
  int n = 0;
  for (std::string_view v :
       {"source", "role", "role_no", "names", "phones", "emails", "birth_dates", "addresses"}) {
    // Every value is preceded by a comma because the list follows change_no in the SELECT; a new
    // line starts before the first and the fifth. The names must stay in the order of kValues, as
    // the INSERT matches them by position.
    out += n++ % 4 == 0 ? ",\n    " : ", ";
    out += std::string(p) + ".value ->> '" + std::string(v) + "'";
  }
  return out;
}

// The new row's people written, and those of its owner it no longer names
// removed (`old` the row whose owner is looked at: NEW on insert, OLD on
// update).
std::string write_people(const PeopleSource& s, std::string_view old, bool update) {
  const std::string list = "json_each(" + people_of(s, "NEW") + ")";
  const std::string new_owner = owner_of(s, "NEW");
  const std::string key(s.key);
  // Removal looks at the old owner but compares with the new keys. If an update changes a case's
  // id from 5 to 6, no row of case:5 is among the case:6 keys, so all of them are blanked, and the
  // INSERT then writes the people under case:6.
  std::string out = "  UPDATE people SET " + removal_set() +
                    "\n  WHERE owner = " + owner_of(s, old) + " AND source IS NOT NULL AND ";
  std::string kept =
      "person_key NOT IN\n    (SELECT " + new_owner + " || '/' || key\n      FROM " + list + ")";
  // With a NULL key the new person keys are NULL as well, and NOT IN against NULLs is never true,
  // so nothing would be removed. The extra test makes an update that clears the key remove all the
  // old owner's people. The insert trigger needs no such test, since its WHEN clause rules out a
  // NULL key.
  out += update ? "(NEW." + key + " IS NULL OR\n    " + kept + ");\n" : kept + ";\n";
  // ifnull lets the numbering start at 1 in an empty table. The WHERE skips rows without a key.
  out += "  INSERT INTO people (person_key, owner, change_no, " + std::string(kValues) +
         ")\n  SELECT " + new_owner + " || '/' || p.key, " + new_owner +
         ",\n    (SELECT ifnull(max(change_no), 0) + 1 FROM people)" + values_of("p") +
         "\n  FROM " + list + " AS p\n  WHERE NEW." + key + " IS NOT NULL" + upsert_tail();
  return out;
}

std::string triggers_of(const PeopleSource& s) {
  const std::string name = "people_" + std::string(s.table);
  const std::string table(s.table);
  const std::string key(s.key);
  std::string out;
  // Dropping first lets the SQL run again after the lists change, replacing triggers such as
  // people_cases_update.
  for (std::string_view when : {"insert", "update", "delete"})
    out += "DROP TRIGGER IF EXISTS " + name + "_" + std::string(when) + ";\n";
  out += "CREATE TRIGGER " + name + "_insert AFTER INSERT ON " + table + "\nWHEN NEW." + key +
         " IS NOT NULL BEGIN\n" + write_people(s, "NEW", false) + "END;\n";
  // The update trigger watches the key and the arguments only, so an UPDATE that sets none of
  // these columns does not call people_of.
  std::string columns = key;
  for (std::string_view a : s.arguments) columns += ", " + std::string(a);
  // There is no WHEN clause here, because a key set to NULL must still remove the people of the
  // old row.
  out += "CREATE TRIGGER " + name + "_update\nAFTER UPDATE OF " + columns + " ON " + table +
         "\nBEGIN\n" + write_people(s, "OLD", true) + "END;\n";
  // Rows already removed are left out, so they do not get a new change_no when their owner is
  // deleted.
  out += "CREATE TRIGGER " + name + "_delete AFTER DELETE ON " + table + " BEGIN\n" +
         "  UPDATE people SET " + removal_set() + "\n  WHERE owner = " + owner_of(s, "OLD") +
         " AND source IS NOT NULL;\nEND;\n";
  return out;
}

// Every listed record's people, as (person_key, owner, value).
std::string fresh_people(int version) {
  // A WITH clause lasts for one statement, so people_triggers_sql puts this text before each of
  // its two statements.
  std::string out =
      "WITH fresh (person_key, owner, value) AS (SELECT s.owner || '/' || p.key, "
      "s.owner, p.value FROM (";
  bool first = true;
  for (const PeopleSource& s : kSources) {
    // The same version test as for the triggers, so both cover the same tables. At least one
    // source must pass: for a version below 44 the inner FROM would be empty and the SQL would not
    // parse.
    if (s.since > version) continue;
    if (!first) out += " UNION ALL ";
    first = false;
    const std::string table(s.table);
    // A record whose list is empty gives no rows in the join with json_each, so its earlier people
    // count as no longer named.
    out += "SELECT " + owner_of(s, table) + " AS owner, " + people_of(s, table) + " AS list FROM " +
           table + " WHERE " + std::string(s.key) + " IS NOT NULL";
  }
  return out + ") AS s, json_each(s.list) AS p)\n";
}

}  // namespace

// The span points at a constant array that lives as long as the program, so callers may keep it.
std::span<const PeopleSource> people_sources() { return kSources; }

std::span<const NotAPerson> columns_that_only_look_personal() { return kOnlyLookPersonal; }

// Only builds the text; when it runs, the people table, the listed tables and the SQL function
// people_of must exist on that connection. The triggers come first, followed by the removal and
// the upsert for the records already stored.
std::string people_triggers_sql(int version) {
  std::string out;
  for (const PeopleSource& s : kSources)
    if (s.since <= version) out += triggers_of(s);
  // The rows no record names any more are removed; every other row is
  // written where what it holds changed, each with a number of its own.
  out += fresh_people(version) + "UPDATE people SET " + removal_set() +
         " WHERE source IS NOT NULL AND person_key NOT IN (SELECT person_key FROM fresh);\n";
  // New numbers start above the current maximum: with 7 as the highest, three fresh rows are
  // offered 8, 9 and 10. If the second is unchanged the upsert skips it and 9 stays unused, so
  // gaps are normal. WHERE true is needed because SQLite would otherwise read the ON of ON
  // CONFLICT as a join condition of the SELECT.
  out += fresh_people(version) + "INSERT INTO people (person_key, owner, change_no, " +
         std::string(kValues) +
         ") SELECT person_key, owner, (SELECT ifnull(max(change_no), 0) FROM people) + "
         "row_number() OVER ()" +
         values_of("fresh") + " FROM fresh WHERE true" + upsert_tail();
  return out;
}

}  // namespace kovrel::db
