// Every place the database stores a person, as one list: the tables whose
// rows name people, the columns (and, inside a JSON column, the paths) that
// hold what identifies them, and how the triggers of the table `people`
// read each row (the SQL function people_of, lib/cases/people_rows.h). The
// triggers are made from this list (people_triggers_sql), so a table that
// stores a person and is not listed here is one the page's outgoing guard
// cannot know; tests/schema/people_sources_test.cpp fails for a column that
// looks like a person's datum and is neither listed here nor among the
// columns that only look so.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kovrel::db {

// What a stored field tells of a person.
enum class PersonDatum {
  name,          // a name, whole or in part
  phone,         // a phone number
  email,         // an e-mail address
  birth_date,    // a birth date
  address,       // a home address
  contact_line,  // a free line naming someone ("Петрова Анна, мать, 8 916 …")
  title,         // a title that names its person ("Миннахметова, 4В")
};

// One field that holds a person's datum: a column, and within a JSON column
// the path to the member ("registry_profile.address"; "[]" marks a list's
// items); empty for the column's text itself.
struct PersonField {
  std::string_view column;
  std::string_view path;
  PersonDatum datum;
};

// One table that stores people. Its rows are owned in `people` by `owner`
// ":" and the value of `key`; people_of(`reader`, the `arguments` columns in
// order) gives the people of one row. `since` is the schema migration from
// which the triggers read the table so (a table must exist by then).
struct PeopleSource {
  int since;
  std::string_view table;
  std::string_view key;
  std::string_view owner;
  std::string_view reader;
  std::span<const std::string_view> arguments;
  std::span<const PersonField> fields;
};

std::span<const PeopleSource> people_sources();

// Columns whose names look like a person's datum but hold none, each with
// why (an organisation's name, a copy the listed triggers keep, a table's
// name in the audit log).
struct NotAPerson {
  std::string_view table;
  std::string_view column;
  std::string_view why;
};

std::span<const NotAPerson> columns_that_only_look_personal();

// The SQL of schema migration `version` that makes the triggers of `people`
// anew from the sources listed since before or at `version`: it drops every
// listed table's triggers, creates them reading the table's arguments, and
// refreshes the table's rows from the stored records (a row whose people
// changed gets a new change number, one no longer named a removal). It
// holds only the list's own names, no outside value.
std::string people_triggers_sql(int version);

}  // namespace kovrel::db
