// Fills an existing profile with cases for the page benchmark
// (bench/page/case_list_page.mjs), all in one transaction:
//
//   seed_cases SLUG PASSWORD COUNT      (XDG_DATA_HOME chooses the data folder)
//   seed_cases SLUG PASSWORD COUNT --dashboard VISITS LEADS
//   seed_cases SLUG PASSWORD COUNT registry
//   seed_cases SLUG PASSWORD COUNT people
//   seed_cases SLUG PASSWORD COUNT people-unlisted
//   seed_cases SLUG PASSWORD COUNT unlisted
//
// Each case gets a case file and about 20 KB of artifacts; even-numbered
// cases are situations (the rows of the case list), odd-numbered ones
// consultation cards. With --dashboard (the dashboard benchmark,
// bench/page/dashboard_bench.mjs) the artifacts are about 2 KB, the odd
// cases are registry subjects, and the profile also gets VISITS
// consultations over the last two years on those cards (notes as the
// consultation form writes them, every twelfth one of high risk), LEADS
// website leads and 300 group sessions. With "registry"
// (bench/page/registry_page.mjs) every case is a registry subject
// ("Субъект N") with a 2 KB profile. With "people"
// (bench/page/people_after_unlock.mjs, bench/page/people_changes_bench.mjs)
// every case names a family of its own, as a school's do: two participants
// (the pupil and a parent), every other case a plan whose card names the
// parent and two executors, every third one two visit records naming a
// second participant; odd cases are registry subjects (the pupil, with a
// contact person). "people-unlisted" seeds the same and then empties the
// list of people the guard reads (bench/page/people_in_window.mjs's floor:
// the same profile whose guard knows nobody); "unlisted" does the same to the
// plain cases (bench/page/case_list_window.mjs --unlisted: the case list
// with the guard knowing nobody, the guard's share of the memory apart).
// Unlocking goes through the real
// command, so the keys and the schema are the application's own.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "support/seed_tool.h"

namespace {

using namespace kovrel;

struct Options {
  int cases = 0;
  bool dashboard = false;
  bool registry = false;  // every case a registry subject with a 2 KB profile
  bool people = false;    // participants, plans and visit records as well
  bool unlisted = false;  // then the list of people emptied (the guard's floor)
  int visits = 0;
  int leads = 0;
};

std::string artifacts_for(int i, const Options& o) {
  const bool situation = i % 2 == 0;
  const size_t size = o.dashboard ? 2 * 1024 : 20 * 1024;
  std::string notes;
  while (notes.size() < size - 200) notes += "Наблюдения и заметки по делу. ";
  Json doc = {
      {"record_kind", situation     ? "situation"
                      : o.dashboard ? "registry_subject"
                                    : "consultation_lite"},
      {"situation_title", (situation ? "Ситуация " : "Карточка ") + std::to_string(i)},
      {"situation_kind", situation ? "conflict_bullying" : "student_support"},
      {"situation_notes_append", notes},
  };
  return doc.dump();
}

char const* const kThemes[] = {"PREV_BULL", "DEV_EMO",  "REL_FAM",
                               "EDU_LRN",   "REL_PEER", "DEV_SELF"};

// A visit note in the form the consultation form writes (compact JSON).
std::string visit_note(int i) {
  Json note = {
      {"format", "consultation_session_v1"},
      {"templatePreset", "dap"},
      {"goal", "Тревога перед контрольными"},
      {"observations", "Беседа, упражнение на дыхание, обсуждение ситуации в классе."},
      {"intervention", "Когнитивная реструктуризация, домашнее задание."},
      {"assessmentResponse", "Положительная динамика."},
      {"plan", "Следующая встреча через неделю."},
      {"modality", "individual"},
      {"riskLevel", i % 12 == 0 ? "high" : "none"},
      {"sessionTags",
       {{"themes",
         {{"catalog", {kThemes[i % 6], kThemes[(i / 6) % 6]}}, {"custom", Json::array()}}}}},
      {"artifacts", Json::object()}};
  return note.dump();
}

Status seed_dashboard(Connection& c, const Options& o, int64_t now) {
  auto log = c.prepare(
      "INSERT INTO work_log_entries (entry_id, case_id, action_kind, minutes, note, created_at) "
      "VALUES (?1, ?2, 'consultation', 45, ?3, ?4)");
  if (!log) return std::unexpected(log.error());
  const int cards = std::max(1, o.cases / 2);
  for (int i = 0; i < o.visits; ++i) {
    char id[32], case_id[32];
    std::snprintf(id, sizeof id, "visit-%07d", i);
    std::snprintf(case_id, sizeof case_id, "bench-%06d", 2 * (i % cards) + 1);
    log->reset();
    log->bind(1, std::string(id))
        .bind(2, std::string(case_id))
        .bind(3, visit_note(i))
        .bind(4, std::to_string(now - static_cast<int64_t>(i) * 630));  // two years
    if (auto s = log->exec(); !s) return s;
  }
  auto lead = c.prepare(
      "INSERT INTO leads (id, center_id, name, contact, status, created_at) "
      "VALUES (?1, 'school-3', 'Лид', 'lead@example.org', ?2, ?3)");
  if (!lead) return std::unexpected(lead.error());
  char const* const statuses[] = {"new", "contacted", "converted", "closed"};
  for (int i = 0; i < o.leads; ++i) {
    lead->reset();
    lead->bind(1, "lead-" + std::to_string(i))
        .bind(2, std::string(statuses[i % 4]))
        .bind(3, std::to_string(now - i * 3600));
    if (auto s = lead->exec(); !s) return s;
  }
  auto group = c.prepare(
      "INSERT INTO group_sessions (session_id, title, session_date, session_tags_json, "
      "created_at) VALUES (?1, 'Группа', date(?2, 'unixepoch'), ?3, ?2)");
  if (!group) return std::unexpected(group.error());
  for (int i = 0; i < 300; ++i) {
    group->reset();
    group->bind(1, "group-" + std::to_string(i))
        .bind(2, std::to_string(now - static_cast<int64_t>(i) * 86400 * 2))
        .bind(3, std::string(R"({"themes":{"catalog":["DEV_EMO"],"custom":[]}})"));
    if (auto s = group->exec(); !s) return s;
  }
  return {};
}

// The family name of case `i` in "people": one of 12,800 surnames made of
// two roots and an ending, then a number of the family written as letters
// for more than that; with its feminine form.
struct Family {
  std::string male, female;
};
Family family_of(int i) {
  static char const* const kRoots[] = {
      "Журавл", "Горбун", "Петр",   "Иван",  "Сидор", "Кузнец",  "Смирн", "Волк",
      "Соколь", "Попов",  "Лебед",  "Козл",  "Новик", "Павл",    "Голуб", "Богдан",
      "Вороб",  "Фёдор",  "Тарас",  "Комар", "Орл",   "Макар",   "Захар", "Зайц",
      "Солов",  "Яковл",  "Воронц", "Крыл",  "Журб",  "Мельник", "Гусь",  "Белк",
      "Ерш",    "Щегл",   "Дроз",   "Сорок", "Грач",  "Синиц",   "Чиж",   "Стриж"};
  static char const* const kEndings[][2] = {{"ов", "ова"},    {"ев", "ева"},    {"ин", "ина"},
                                            {"ович", "ович"}, {"енко", "енко"}, {"ский", "ская"},
                                            {"аев", "аева"},  {"унов", "унова"}};
  constexpr int kRootCount = 40;
  std::string stem = kRoots[i % kRootCount];
  std::string second = kRoots[(i / kRootCount) % kRootCount];
  // The second root in small letters (its first letter is Cyrillic, two bytes).
  const unsigned char b = static_cast<unsigned char>(second[1]);
  const int cp = ((static_cast<unsigned char>(second[0]) & 0x1F) << 6) | (b & 0x3F);
  const int lower = cp == 0x401 ? 0x451 : cp + 0x20;
  second.replace(0, 2,
                 std::string{static_cast<char>(0xC0 | (lower >> 6)),
                             static_cast<char>(0x80 | (lower & 0x3F))});
  stem += second;
  const auto& ending = kEndings[(i / (kRootCount * kRootCount)) % 8];
  std::string extra;
  for (int n = i / (kRootCount * kRootCount * 8); n > 0; n /= 10) {
    static char const* const kLetters[] = {"а", "б", "в", "г", "д", "е", "ж", "з", "и", "к"};
    extra.insert(0, kLetters[n % 10]);
  }
  return {stem + extra + ending[0], stem + extra + ending[1]};
}

char const* const kGirls[] = {"Анна",  "Мария",  "София",  "Алиса",
                              "Дарья", "Полина", "Ксения", "Варвара"};
char const* const kBoys[] = {"Иван",  "Пётр",   "Тимофей", "Дмитрий",
                             "Артём", "Кирилл", "Марк",    "Лев"};
char const* const kMothers[] = {"Елена Викторовна", "Ольга Сергеевна", "Наталья Ивановна",
                                "Татьяна Петровна"};

// The pupil of case `i` ("Фамилия Имя").
std::string pupil_of(int i) {
  const Family f = family_of(i);
  return i % 2 == 0 ? f.female + " " + kGirls[(i / 2) % 8] : f.male + " " + kBoys[(i / 2) % 8];
}
// The pupil's mother ("Фамилия Имя Отчество").
std::string mother_of(int i) { return family_of(i).female + " " + kMothers[i % 4]; }

std::string registry_artifacts_for(int i, const Options& o) {
  std::string notes;
  while (notes.size() < 2 * 1024 - 300) notes += "Заметка к карточке. ";
  const std::string name = o.people ? pupil_of(i) : "Субъект " + std::to_string(i);
  Json profile = {
      {"full_name", name},
      {"gender", i % 2 == 0 ? "female" : "male"},
      {"age_years", 7 + i % 11},
      {"grade_class", std::to_string(1 + i % 11) + "А"},
      {"birth_date", "2014-03-01"},
      {"phone", "+7 900 " + std::to_string(1000000 + i)},
      {"email", "s" + std::to_string(i) + "@example.invalid"},
      {"address", "Москва, ул. Школьная, " + std::to_string(i)},
      {"contact_person", o.people ? mother_of(i) + ", мать" : "Родитель " + std::to_string(i)},
      {"notes", notes}};
  Json doc = {{"record_kind", "registry_subject"},
              {"situation_title", name},
              {"situation_kind", "student_support"},
              {"registry_profile", profile}};
  return doc.dump();
}

// The participants, a plan and visit records of case `i` (see "people").
Status seed_people_rows(Connection& c, const std::string& id, int i) {
  auto run = [&](std::string_view sql, auto bind) -> Status {
    auto st = c.prepare(sql);
    if (!st) return std::unexpected(st.error());
    bind(*st);
    return st->exec();
  };
  for (int role_no = 1; role_no <= 2; ++role_no) {
    if (auto s =
            run("INSERT INTO pd_aliases (alias_id, case_id, role, role_no, real_name, created_at) "
                "VALUES (?1, ?2, ?3, ?4, ?5, '1700000000')",
                [&](Statement& st) {
                  st.bind(1, id + "-a" + std::to_string(role_no))
                      .bind(2, id)
                      .bind(3, std::string(role_no == 1 ? "student" : "parent"))
                      .bind(4, role_no)
                      .bind(5, role_no == 1 ? pupil_of(i) : mother_of(i));
                });
        !s)
      return s;
  }
  if (i % 2 == 0) {
    const Json card = {
        {"contact_sed",
         {{"demographics",
           {{"birthDate", "2012-04-0" + std::to_string(1 + i % 9)},
            {"phone", "+7 916 " + std::to_string(2000000 + i)},
            {"parents", mother_of(i) + ", мать, 8 916 " + std::to_string(3000000 + i)}}},
          {"actions", {{{"executor", "Кузнецов И. П."}}, {{"executor", "Классный руководитель"}}}},
          {"goals", "Снизить тревожность, наладить отношения в классе."}}}};
    if (auto s =
            run("INSERT INTO iprs (id, case_id, title, status, artifacts_json, created_at, "
                "updated_at) VALUES (?1, ?2, 'План', 'active', ?3, '1700000000', '1700000000')",
                [&](Statement& st) { st.bind(1, id + "-plan").bind(2, id).bind(3, card.dump()); });
        !s)
      return s;
  }
  if (i % 3 == 0) {
    for (int k = 1; k <= 2; ++k) {
      const Json visit = {{"format", "consultation_session_v1"},
                          {"goal", "Тревога перед контрольными"},
                          {"observations", "Беседа, упражнение на дыхание."},
                          {"pair", {{"coParticipant", "супруг, " + family_of(i).male + " А. В."}}}};
      if (auto s = run("INSERT INTO session_records (record_id, case_id, session_no, "
                       "content_json, recorded_at, created_at) "
                       "VALUES (?1, ?2, ?3, ?4, '1700000000', '1700000000')",
                       [&](Statement& st) {
                         st.bind(1, id + "-v" + std::to_string(k))
                             .bind(2, id)
                             .bind(3, k)
                             .bind(4, visit.dump());
                       });
          !s)
        return s;
    }
  }
  return {};
}

std::expected<int, std::string> seed(Connection& c, const Options& o) {
  const int count = o.cases;
  if (auto s = c.exec("BEGIN"); !s) return std::unexpected(s.error());
  auto rows = bench::CaseRows::prepare(c);
  if (!rows) return std::unexpected(rows.error());
  for (int i = 0; i < count; ++i) {
    char id[32];
    std::snprintf(id, sizeof id, "bench-%06d", i);
    const bool registry = o.registry || (o.people && i % 2 == 1);
    if (auto s = rows->insert(id, std::to_string(1700000000 + i),
                              registry ? registry_artifacts_for(i, o) : artifacts_for(i, o));
        !s)
      return std::unexpected(s.error());
    if (o.people) {
      if (auto s = seed_people_rows(c, id, i); !s) return std::unexpected(s.error());
    }
  }
  if (o.dashboard) {
    if (auto s = seed_dashboard(c, o, std::time(nullptr)); !s) return std::unexpected(s.error());
  }
  if (o.unlisted) {
    if (auto s = c.exec("DELETE FROM people"); !s) return std::unexpected(s.error());
  }
  if (auto s = c.exec("COMMIT"); !s) return std::unexpected(s.error());
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (argc == 5 && std::string(argv[4]) == "registry") {
    o.registry = true;
  } else if (argc == 5 && std::string(argv[4]) == "people") {
    o.people = true;
  } else if (argc == 5 && std::string(argv[4]) == "unlisted") {
    o.unlisted = true;
  } else if (argc == 5 && std::string(argv[4]) == "people-unlisted") {
    o.people = true;
    o.unlisted = true;
  } else if (argc == 7 && std::string(argv[4]) == "--dashboard") {
    o.dashboard = true;
    o.visits = std::atoi(argv[5]);
    o.leads = std::atoi(argv[6]);
  } else if (argc != 4) {
    std::cerr << "usage: seed_cases SLUG PASSWORD COUNT [--dashboard VISITS LEADS | registry | "
                 "people | people-unlisted | unlisted]\n";
    return 2;
  }
  o.cases = std::atoi(argv[3]);
  AppHandle app;
  if (!bench::unlock_profile(app, argv[1], argv[2])) return 1;
  auto done = with_db(*app.db, [&](Connection& c) { return seed(c, o); });
  if (!done) {
    std::cerr << "seeding failed: " << done.error() << "\n";
    return 1;
  }
  std::cout << "seeded " << *done << " cases\n";
  return 0;
}
