// Fills an existing profile with cases for the page benchmark
// (bench/page/case_list_page.mjs), all in one transaction:
//
//   seed_cases SLUG PASSWORD COUNT [registry]   (XDG_DATA_HOME chooses the data folder)
//
// Each case gets a case file and about 20 KB of artifacts; even-numbered
// cases are situations (the rows of the case list), odd-numbered ones
// consultation cards. With "registry" (bench/page/registry_page.mjs) every
// case is a registry subject ("Субъект N") with a 2 KB profile. Unlocking goes through the real
// command, so the keys and the schema are the application's own.
#include <cstdlib>
#include <iostream>
#include <string>

#include "support/seed_tool.h"

namespace {

using namespace kovrel;

std::string artifacts_for(int i) {
  const bool situation = i % 2 == 0;
  std::string notes;
  while (notes.size() < 20 * 1024 - 200) notes += "Наблюдения и заметки по делу. ";
  Json doc = {
      {"record_kind", situation ? "situation" : "consultation_lite"},
      {"situation_title", (situation ? "Ситуация " : "Карточка ") + std::to_string(i)},
      {"situation_kind", situation ? "conflict_bullying" : "student_support"},
      {"situation_notes_append", notes},
  };
  return doc.dump();
}

std::string registry_artifacts_for(int i) {
  std::string notes;
  while (notes.size() < 2 * 1024 - 300) notes += "Заметка к карточке. ";
  const std::string name = "Субъект " + std::to_string(i);
  Json profile = {{"full_name", name},
                  {"gender", i % 2 == 0 ? "female" : "male"},
                  {"age_years", 7 + i % 11},
                  {"grade_class", std::to_string(1 + i % 11) + "А"},
                  {"birth_date", "2014-03-01"},
                  {"phone", "+7 900 " + std::to_string(1000000 + i)},
                  {"email", "s" + std::to_string(i) + "@example.invalid"},
                  {"address", "Москва, ул. Школьная, " + std::to_string(i)},
                  {"contact_person", "Родитель " + std::to_string(i)},
                  {"notes", notes}};
  Json doc = {{"record_kind", "registry_subject"},
              {"situation_title", name},
              {"situation_kind", "student_support"},
              {"registry_profile", profile}};
  return doc.dump();
}

std::expected<int, std::string> seed(db::Connection& c, int count, bool registry) {
  if (auto s = c.exec("BEGIN"); !s) return std::unexpected(s.error());
  auto rows = bench::CaseRows::prepare(c);
  if (!rows) return std::unexpected(rows.error());
  for (int i = 0; i < count; ++i) {
    char id[32];
    std::snprintf(id, sizeof id, "bench-%06d", i);
    if (auto s = rows->insert(id, std::to_string(1700000000 + i),
                              registry ? registry_artifacts_for(i) : artifacts_for(i));
        !s)
      return std::unexpected(s.error());
  }
  if (auto s = c.exec("COMMIT"); !s) return std::unexpected(s.error());
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const bool registry = argc == 5 && std::string(argv[4]) == "registry";
  if (argc != 4 && !registry) {
    std::cerr << "usage: seed_cases SLUG PASSWORD COUNT [registry]\n";
    return 2;
  }
  AppHandle app;
  if (!bench::unlock_profile(app, argv[1], argv[2])) return 1;
  auto done =
      with_db(*app.db, [&](db::Connection& c) { return seed(c, std::atoi(argv[3]), registry); });
  if (!done) {
    std::cerr << "seeding failed: " << done.error() << "\n";
    return 1;
  }
  std::cout << "seeded " << *done << " cases\n";
  return 0;
}
