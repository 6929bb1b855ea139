// The people each stored record names, as the table `people` keeps them
// (schema migrations 39 and 44): the triggers of every table that stores a person
// (cases and their artifacts, participants, plans, session records, visits,
// website leads, calendar slots, journal entries, case files made from a
// request) take them through the SQL function below and keep the table in
// step, so no write path can leave a person unknown to the page's outgoing
// guard.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/sqlite.h"

namespace kovrel {

// One person as the table keeps them: only what identifies them.
struct StoredPerson {
  // What kind of record names them: "participant", "registry" (a registry
  // subject's own profile), "contact" (its contact person), "lead" (a
  // website lead, or the lead a case was made from), "title" (the title of
  // a card), "plan" (an individual plan's card), "visit" (the second
  // participant of a pair visit), "reception" (the person fields of a
  // reception card), "calendar" (a calendar slot's client or title),
  // "journal" (a workload journal entry's people), "request" (the child of
  // a case file made from a request).
  std::string source;
  // A participant's role key and number; empty and 0 for everyone else.
  std::string role;
  int64_t role_no = 0;
  std::vector<std::string> names, phones, emails, birth_dates;
  // Home addresses as stored ("ул. Кленовая, д. 14, кв. 52"), trimmed.
  std::vector<std::string> addresses;
};

// The people of each kind of record, read from its stored columns. Texts
// that are no JSON of the expected shape name nobody.
std::vector<StoredPerson> people_of_case(std::string_view artifacts_json);
std::vector<StoredPerson> people_of_participant(std::string_view role, int64_t role_no,
                                                std::string_view real_name);
std::vector<StoredPerson> people_of_plan(std::string_view artifacts_json);
std::vector<StoredPerson> people_of_session_record(std::string_view content_json);
std::vector<StoredPerson> people_of_visit(std::string_view note);
std::vector<StoredPerson> people_of_lead(std::string_view name, std::string_view contact);
std::vector<StoredPerson> people_of_calendar_slot(std::string_view client_name);
std::vector<StoredPerson> people_of_journal_entry(std::string_view subject_label,
                                                  std::string_view referrer,
                                                  std::string_view co_executors);
std::vector<StoredPerson> people_of_request_file(std::string_view child_name,
                                                 std::string_view child_dob,
                                                 std::string_view contacts_json,
                                                 std::string_view parents_json,
                                                 std::string_view addresses_json = "[]");

// The list as a compact JSON array of objects {"source", "role", "role_no",
// "names", "phones", "emails", "birth_dates", "addresses"}, in order.
std::string people_json(const std::vector<StoredPerson>& people);

// people_of(kind, columns...) for SQL: the JSON array of people_json for one
// record; kind is "case" (artifacts), "participant" (role, role_no,
// real_name), "plan" (artifacts), "record" (content), "visit" (note),
// "lead" (name, contact), "calendar" (client_name), "journal" (subject,
// referrer, co-executors) or "request" (child name, birth date, contacts,
// parents, and from migration 44 on the addresses). The schema runner installs it
// (lib/cases/schema_functions.h).
SqlFunction people_of_function();

}  // namespace kovrel
