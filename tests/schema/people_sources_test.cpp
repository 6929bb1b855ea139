// The one list of the places that store a person, against the schema after
// all migrations: a column that looks like a person's datum is listed, or
// named among the columns that only look so; everything listed exists and
// has its triggers.
#include "db/people_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "schema_helpers.h"
#include "support/test_db.h"

namespace kovrel {
namespace {

using testing::column;
using testing::scalar;

// What a column's name says when it may hold a person's datum.
constexpr std::string_view kPersonWords[] = {
    "name",   "surname", "phone",          "email",    "e_mail",      "mail",     "birth",
    "dob",    "address", "contact",        "fio",      "participant", "client",   "person",
    "parent", "child",   "representative", "guardian", "referrer",    "executor", "subject"};

bool looks_personal(const std::string& column_name) {
  for (std::string_view word : kPersonWords)
    if (column_name.find(word) != std::string::npos) return true;
  return false;
}

// (table, column) of every column of the schema.
std::set<std::pair<std::string, std::string>> schema_columns(Connection& conn) {
  std::set<std::pair<std::string, std::string>> out;
  for (const std::string& table :
       column(conn,
              "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
              "'sqlite_%' ORDER BY name")) {
    for (const std::string& c :
         column(conn, "SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid"))
      out.insert({table, c});
  }
  return out;
}

// The columns the list names as holding a person's datum, by table.
std::set<std::pair<std::string, std::string>> listed_columns() {
  std::set<std::pair<std::string, std::string>> out;
  for (const db::PeopleSource& s : db::people_sources())
    for (const db::PersonField& f : s.fields)
      out.insert({std::string(s.table), std::string(f.column)});
  return out;
}

TEST(PeopleSources, EveryColumnThatLooksLikeAPersonsDatumIsListed) {
  testing::TempDir dir;
  auto conn = testing::open_test_database(dir / "cases.sqlite");
  const auto listed = listed_columns();
  std::set<std::pair<std::string, std::string>> only_look;
  for (const db::NotAPerson& n : db::columns_that_only_look_personal())
    only_look.insert({std::string(n.table), std::string(n.column)});
  for (const auto& [table, c] : schema_columns(conn)) {
    // The people table is the list's own output.
    if (!looks_personal(c) || table == "people") continue;
    EXPECT_TRUE(listed.contains({table, c}) || only_look.contains({table, c}))
        << table << "." << c
        << " looks like a person's datum: list it in db/people_sources.cpp (the table's "
           "triggers then enter its people), or name it among the columns that only look so";
  }
}

TEST(PeopleSources, WhatTheListNamesExistsAndHasItsTriggers) {
  testing::TempDir dir;
  auto conn = testing::open_test_database(dir / "cases.sqlite");
  const auto columns = schema_columns(conn);
  for (const auto& [table, c] : listed_columns())
    EXPECT_TRUE(columns.contains({table, c})) << table << "." << c << " is listed but not stored";
  for (const db::NotAPerson& n : db::columns_that_only_look_personal()) {
    EXPECT_TRUE(columns.contains({std::string(n.table), std::string(n.column)}))
        << n.table << "." << n.column;
    EXPECT_FALSE(n.why.empty());
  }
  std::set<std::string> tables;
  for (const db::PeopleSource& s : db::people_sources()) {
    const std::string table(s.table);
    EXPECT_TRUE(tables.insert(table).second) << table << " is listed twice";
    EXPECT_TRUE(columns.contains({table, std::string(s.key)})) << table << "." << s.key;
    // A field is read only when its column is given to the reader.
    for (const db::PersonField& f : s.fields) {
      EXPECT_TRUE(std::ranges::find(s.arguments, f.column) != s.arguments.end())
          << table << "." << f.column;
    }
    for (std::string_view a : s.arguments)
      EXPECT_TRUE(columns.contains({table, std::string(a)})) << table << "." << a;
    for (std::string_view when : {"insert", "update", "delete"}) {
      const std::string trigger = "people_" + table + "_" + std::string(when);
      EXPECT_EQ(scalar(conn,
                       "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND "
                       "name = '" +
                           trigger + "' AND tbl_name = '" + table + "'"),
                "1")
          << trigger;
    }
    const std::string insert =
        scalar(conn, "SELECT sql FROM sqlite_master WHERE name = 'people_" + table + "_insert'");
    EXPECT_NE(insert.find("people_of('" + std::string(s.reader) + "'"), std::string::npos)
        << insert;
  }
  // No trigger writes the people table but those the list makes.
  for (const std::string& name :
       column(conn,
              "SELECT name FROM sqlite_master WHERE type = 'trigger' AND sql LIKE "
              "'%INSERT INTO people %'")) {
    EXPECT_TRUE(name.starts_with("people_") && tables.contains(name.substr(7, name.rfind('_') - 7)))
        << name;
  }
}

}  // namespace
}  // namespace kovrel
