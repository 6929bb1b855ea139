#include "lib/cases/people_rows.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "core/json.h"
#include "core/json_text.h"
#include "core/json_writer.h"
#include "core/text_rules.h"
#include "lib/cases/json_scan.h"
#include "lib/cases/person_lines.h"

namespace kovrel {
namespace {

using People = std::vector<StoredPerson>;

bool names_someone(const StoredPerson& p) {
  return !p.names.empty() || !p.phones.empty() || !p.emails.empty() || !p.birth_dates.empty() ||
         !p.addresses.empty();
}

void add(People& out, StoredPerson p) {
  if (names_someone(p)) out.push_back(std::move(p));
}

// A line's people as one person of `source`.
void add_line(People& out, std::string_view source, std::string_view line) {
  LinePeople found = people_in_line(line);
  add(out, {std::string(source),
            "",
            0,
            std::move(found.names),
            std::move(found.phones),
            std::move(found.emails),
            {}});
}

void append(std::vector<std::string>& to, std::vector<std::string> more) {
  for (auto& s : more) to.push_back(std::move(s));
}

// A stored home address as it is kept: trimmed, and only where it holds a
// number and a letter (a house is numbered; "Совпадает", "г. Казань" name no
// home).
void add_address(std::vector<std::string>& to, std::string_view value) {
  std::string_view v = trim_ws(value);
  bool digit = false, letter = false;
  for (unsigned char c : v) {
    digit = digit || (c >= '0' && c <= '9');
    letter = letter || c >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  }
  if (digit && letter) to.emplace_back(v);
}

// The text of a member that is a string; empty for anything else.
std::string_view string_member(const Json& object, std::string_view key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? std::string_view(it->get_ref<const std::string&>())
                                               : std::string_view();
}

// A JSON document, or null for text that is none or nests deeper than the
// stored texts may.
Json parsed(std::string_view text) {
  if (json_text::nesting_depth(text) > json_text::kMaxDepth) return nullptr;
  Json j = Json::parse(text, nullptr, false);
  return j.is_discarded() ? Json(nullptr) : j;
}

// Calls visit(object) for every object inside `root` (the root included),
// without recursion; the members of an object that visit names (by
// returning its key) are not searched.
template <class F>
void each_object(const Json& root, F&& visit) {
  std::vector<const Json*> todo{&root};
  while (!todo.empty()) {
    const Json* v = todo.back();
    todo.pop_back();
    if (v->is_object()) {
      std::string_view skip = visit(*v);
      for (const auto& [key, member] : v->items())
        if (key != skip) todo.push_back(&member);
    } else if (v->is_array()) {
      for (const auto& item : *v) todo.push_back(&item);
    }
  }
}

// The people of the individual plans' cards ("contact_sed") anywhere in a
// document: the child's birth date and phone, each parents' line, each
// action's executor.
void add_cards(People& out, const Json& root) {
  each_object(root, [&](const Json& object) -> std::string_view {
    auto card = object.find("contact_sed");
    if (card == object.end() || !card->is_object()) return {};
    auto d = card->find("demographics");
    if (d != card->end() && d->is_object()) {
      LinePeople contact = people_in_line(string_member(*d, "phone"));
      StoredPerson child{"plan",
                         "",
                         0,
                         {},
                         std::move(contact.phones),
                         std::move(contact.emails),
                         iso_birth_dates(string_member(*d, "birthDate")),
                         {}};
      add_address(child.addresses, string_member(*d, "registrationAddress"));
      add_address(child.addresses, string_member(*d, "actualAddress"));
      add(out, std::move(child));
      std::string_view parents = string_member(*d, "parents");
      for (size_t start = 0; start <= parents.size();) {
        size_t end = parents.find('\n', start);
        if (end == std::string_view::npos) end = parents.size();
        add_line(out, "plan", parents.substr(start, end - start));
        start = end + 1;
      }
    }
    auto actions = card->find("actions");
    if (actions != card->end() && actions->is_array()) {
      for (const auto& action : *actions)
        if (action.is_object()) add_line(out, "plan", string_member(action, "executor"));
    }
    return "contact_sed";
  });
}

// Every string member `key` anywhere in a document.
void add_members(People& out, std::string_view source, const Json& root, std::string_view key) {
  each_object(root, [&](const Json& object) -> std::string_view {
    std::string_view line = string_member(object, key);
    if (!line.empty()) add_line(out, source, line);
    return {};
  });
}

// A website lead: the name given as one name, and the contact's names,
// phone and address.
StoredPerson lead_person(std::string_view name, std::string_view contact) {
  StoredPerson p{"lead", "", 0, {}, {}, {}, {}, {}};
  std::string_view own = trim_ws(name);
  if (!own.empty()) p.names.emplace_back(own);
  LinePeople c = people_in_line(contact);
  append(p.names, std::move(c.names));
  p.phones = std::move(c.phones);
  p.emails = std::move(c.emails);
  return p;
}

// A stored e-mail field: the addresses in it, else the whole value in small
// letters (a mistyped address still names its owner).
std::vector<std::string> email_field(std::string_view value) {
  std::vector<std::string> found = people_in_line(value).emails;
  std::string_view v = trim_ws(value);
  if (found.empty() && !v.empty()) {
    std::string lower(v);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    found.push_back(std::move(lower));
  }
  return found;
}

bool mentions(std::string_view text, std::string_view key) {
  return text.find(key) != std::string_view::npos;
}

}  // namespace

People people_of_case(std::string_view artifacts_json) {
  People out;
  std::string_view registry, lead;
  std::string record_kind, title;
  const bool whole =
      for_each_member(artifacts_json, [&](const std::string& name, std::string_view value) {
        if (name == "registry_profile") registry = value;
        if (name == "ruvo_lead") lead = value;
        if (name == "record_kind")
          record_kind = value.front() == '"' ? scanned_string(value) : std::string();
        if (name == "situation_title")
          title = value.front() == '"' ? scanned_string(value) : std::string();
      });
  if (!whole) return out;
  if (!registry.empty()) {
    Json profile = parsed(registry);
    if (profile.is_object()) {
      StoredPerson p{"registry", "", 0, {}, {}, {}, {}, {}};
      std::string_view name = trim_ws(string_member(profile, "full_name"));
      if (!name.empty()) p.names.emplace_back(name);
      p.birth_dates = iso_birth_dates(string_member(profile, "birth_date"));
      LinePeople phone = people_in_line(string_member(profile, "phone"));
      p.phones = std::move(phone.phones);
      p.emails = email_field(string_member(profile, "email"));
      append(p.emails, std::move(phone.emails));
      add_address(p.addresses, string_member(profile, "address"));
      add(out, std::move(p));
      add_line(out, "contact", string_member(profile, "contact_person"));
    }
  }
  if (!lead.empty()) {
    Json mark = parsed(lead);
    if (mark.is_object())
      add(out, lead_person(string_member(mark, "name"), string_member(mark, "contact")));
  }
  // A card of the consultation journal, or a case of no kind, is titled by
  // its person; a situation is titled by what happened, a registry subject
  // by its profile.
  if (record_kind != "situation" && record_kind != "registry_subject")
    add_line(out, "title", title);
  if (mentions(artifacts_json, "\"contact_sed\"")) add_cards(out, parsed(artifacts_json));
  return out;
}

People people_of_participant(std::string_view role, int64_t role_no, std::string_view real_name) {
  People out;
  std::string_view name = trim_ws(real_name);
  if (name.empty()) return out;
  out.push_back({"participant",
                 std::string(role),
                 role_no == 0 ? 1 : role_no,
                 {std::string(name)},
                 {},
                 {},
                 {}});
  return out;
}

People people_of_plan(std::string_view artifacts_json) {
  People out;
  if (mentions(artifacts_json, "\"contact_sed\"")) add_cards(out, parsed(artifacts_json));
  return out;
}

People people_of_session_record(std::string_view content_json) {
  People out;
  static constexpr std::array<std::string_view, 3> kPersonFields = {"contactedBy", "concernFor",
                                                                    "initiative"};
  bool named = mentions(content_json, "\"coParticipant\"");
  for (std::string_view key : kPersonFields)
    named = named || mentions(content_json, "\"" + std::string(key) + "\"");
  if (!named) return out;
  Json content = parsed(content_json);
  if (!content.is_object()) return out;
  for (std::string_view key : kPersonFields)
    add_line(out, "reception", string_member(content, key));
  add_members(out, "visit", content, "coParticipant");
  return out;
}

People people_of_visit(std::string_view note) {
  People out;
  if (mentions(note, "\"coParticipant\"")) add_members(out, "visit", parsed(note), "coParticipant");
  return out;
}

People people_of_lead(std::string_view name, std::string_view contact) {
  People out;
  add(out, lead_person(name, contact));
  return out;
}

People people_of_calendar_slot(std::string_view client_name) {
  People out;
  add_line(out, "calendar", client_name);
  return out;
}

People people_of_journal_entry(std::string_view subject_label, std::string_view referrer,
                               std::string_view co_executors) {
  People out;
  for (std::string_view line : {subject_label, referrer, co_executors})
    add_line(out, "journal", line);
  return out;
}

People people_of_request_file(std::string_view child_name, std::string_view child_dob,
                              std::string_view contacts_json, std::string_view parents_json,
                              std::string_view addresses_json) {
  People out;
  StoredPerson child{"request", "", 0, {}, {}, {}, iso_birth_dates(child_dob), {}};
  std::string_view name = trim_ws(child_name);
  if (!name.empty()) child.names.emplace_back(name);
  // Every text of a stored list, wherever it stands in it, in order.
  auto each_text = [](std::string_view list, auto&& visit) {
    Json lines = parsed(list);
    std::vector<const Json*> todo{&lines};
    while (!todo.empty()) {
      const Json* v = todo.back();
      todo.pop_back();
      if (v->is_string()) visit(v->get_ref<const std::string&>());
      if (!v->is_structured()) continue;
      const size_t at = todo.size();
      for (const auto& item : *v) todo.push_back(&item);
      std::reverse(todo.begin() + static_cast<std::ptrdiff_t>(at), todo.end());
    }
  };
  // The child's home, as the file keeps it.
  each_text(addresses_json, [&](const std::string& text) { add_address(child.addresses, text); });
  add(out, std::move(child));
  for (std::string_view list : {contacts_json, parents_json})
    each_text(list, [&](const std::string& text) { add_line(out, "request", text); });
  return out;
}

std::string people_json(const People& people) {
  std::string out = "[";
  auto put_list = [&](std::string_view key, const std::vector<std::string>& list) {
    out += ",\"";
    out += key;
    out += "\":[";
    for (size_t i = 0; i < list.size(); ++i) {
      if (i > 0) out.push_back(',');
      json_writer::put_string(out, list[i]);
    }
    out.push_back(']');
  };
  for (size_t i = 0; i < people.size(); ++i) {
    const StoredPerson& p = people[i];
    if (i > 0) out.push_back(',');
    out += "{\"source\":";
    json_writer::put_string(out, p.source);
    out += ",\"role\":";
    json_writer::put_string(out, p.role);
    out += ",\"role_no\":" + std::to_string(p.role_no);
    put_list("names", p.names);
    put_list("phones", p.phones);
    put_list("emails", p.emails);
    put_list("birth_dates", p.birth_dates);
    put_list("addresses", p.addresses);
    out.push_back('}');
  }
  out.push_back(']');
  return out;
}

namespace {

// What people_of(kind, ...) reads: the readers above by kind and arity.
std::optional<People> people_by_kind(std::string_view kind, int argc, sqlite3_value** argv) {
  auto arg = [&](int i) { return value_text(argv[i]); };
  if (kind == "case" && argc == 2) return people_of_case(arg(1));
  if (kind == "participant" && argc == 4)
    return people_of_participant(arg(1), sqlite3_value_int64(argv[2]), arg(3));
  if (kind == "plan" && argc == 2) return people_of_plan(arg(1));
  if (kind == "record" && argc == 2) return people_of_session_record(arg(1));
  if (kind == "visit" && argc == 2) return people_of_visit(arg(1));
  if (kind == "lead" && argc == 3) return people_of_lead(arg(1), arg(2));
  if (kind == "calendar" && argc == 2) return people_of_calendar_slot(arg(1));
  if (kind == "journal" && argc == 4) return people_of_journal_entry(arg(1), arg(2), arg(3));
  // Migration 39's triggers give no addresses; 44's do.
  if (kind == "request" && argc == 5) return people_of_request_file(arg(1), arg(2), arg(3), arg(4));
  if (kind == "request" && argc == 6)
    return people_of_request_file(arg(1), arg(2), arg(3), arg(4), arg(5));
  return std::nullopt;
}

// A trigger reads the list twice (the rows to remove, then those to write),
// so the last call's arguments and answer are kept: each record is read once.
struct LastCall {
  std::string key, answer;
  bool valid = false;
};

void sql_people_of(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  try {
    if (argc < 1) return sqlite3_result_error(ctx, "people_of: a kind is required", -1);
    std::string key;
    for (int i = 0; i < argc; ++i) {
      std::string_view a = value_text(argv[i]);
      key += std::to_string(a.size());
      key.push_back(':');
      key += a;
    }
    thread_local LastCall last;
    if (!last.valid || last.key != key) {
      last.valid = false;
      auto people = people_by_kind(value_text(argv[0]), argc, argv);
      if (!people) return sqlite3_result_error(ctx, "people_of: unknown kind or arguments", -1);
      last.answer = people_json(*people);
      last.key = std::move(key);
      last.valid = true;
    }
    sqlite3_result_text64(ctx, last.answer.data(), last.answer.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

}  // namespace

SqlFunction people_of_function() { return {"people_of", -1, sql_people_of}; }

}  // namespace kovrel
