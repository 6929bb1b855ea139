#include "lib/cases/people_changes.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

#include "db/access.h"
#include "db/typed_columns.h"

namespace kovrel {
namespace {

constexpr std::string_view kChangesSql =
    "SELECT id, change_no, source, role, role_no, names, phones, emails, birth_dates, addresses "
    "FROM people WHERE change_no > ?1 AND (?1 > 0 OR source IS NOT NULL) ORDER BY change_no";
// A range of ids is found by the table's own key, not by the change index.
constexpr std::string_view kRangeSql =
    "SELECT id, change_no, source, role, role_no, names, phones, emails, birth_dates, addresses "
    "FROM people NOT INDEXED WHERE id > ?2 AND id <= ?3 AND change_no > ?1 "
    "AND (?1 > 0 OR source IS NOT NULL) ORDER BY change_no";
// Each maximum by itself, so that each is one look at the end of its index.
constexpr std::string_view kNewestSql =
    "SELECT (SELECT ifnull(max(change_no), 0) FROM people), "
    "(SELECT ifnull(max(id), 0) FROM people)";
// The same rows as a range's read, found the same way; only the table's
// pages are wanted, so nothing of a row is decoded.
constexpr std::string_view kWarmSql =
    "SELECT count(*), (SELECT ifnull(max(id), 0) FROM people) "
    "FROM people NOT INDEXED WHERE id > ?1 AND id <= ?2";

constexpr std::string_view kPrepareFailed = "sqlite prepare list people changes failed: ";
constexpr std::string_view kRowFailed = "sqlite read list people changes failed: ";

// A stored list of texts joins the answer as it is: the triggers wrote it as
// a JSON list. A list damaged in the file would make the answer unreadable,
// which the page takes for a list it cannot read (and refuses to send); only
// its brackets are looked at here.
bool json_list(std::string_view text) {
  return text.size() >= 2 && text.front() == '[' && text.back() == ']';
}

// A stored list as the answer gives it: "" for none, its one text for one
// (most rows name one person and hold no contact, so a profile's whole list
// costs the page no list per row), and the list itself for several. The one text
// is the list's own string literal, brackets taken off: its end is the first
// quote not escaped.
void put_list(std::string& out, std::string_view list) {
  if (list == "[]") {
    out += "\"\"";
    return;
  }
  if (list.size() >= 4 && list[1] == '"') {
    size_t i = 2;
    while (i < list.size() && list[i] != '"') i += list[i] == '\\' ? 2 : 1;
    if (i + 2 == list.size()) {
      out += list.substr(1, list.size() - 2);
      return;
    }
  }
  out += list;
}

// The phones of a stored list (digits, as the triggers keep them) by what the
// guard knows a phone by: its last seven digits, or all of them when it has
// fewer; none (an empty text) when no phone has a digit, else the one, or
// the list of several.
std::string phone_tails(std::string_view list) {
  std::vector<std::string> tails;
  std::string digits;
  bool in_text = false;
  for (size_t i = 0; i < list.size(); ++i) {
    const char ch = list[i];
    if (!in_text) {
      in_text = ch == '"';
      continue;
    }
    if (ch == '\\') {
      ++i;  // digits are never escaped; whatever is, is no digit
    } else if (ch == '"') {
      in_text = false;
      if (digits.size() > kPhoneTailDigits) digits.erase(0, digits.size() - kPhoneTailDigits);
      if (!digits.empty() && std::find(tails.begin(), tails.end(), digits) == tails.end()) {
        tails.push_back(digits);
      }
      digits.clear();
    } else if (ch >= '0' && ch <= '9') {
      digits.push_back(ch);
    }
  }
  if (tails.empty()) return {};
  if (tails.size() == 1) return "\"" + tails[0] + "\"";
  std::string out = "[";
  for (size_t i = 0; i < tails.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += "\"" + tails[i] + "\"";
  }
  return out + "]";
}

// The contact columns, each of the rows that hold some: phones, emails,
// birth_dates, addresses.
constexpr int kContactColumns = 4;

}  // namespace

std::expected<json_writer::JsonText, std::string> db_list_people_changes(
    const std::optional<int64_t>& after_change, const std::optional<int64_t>& limit,
    const std::optional<int64_t>& after_id, const std::optional<int64_t>& through_id,
    DbState& state) {
  const int64_t after = after_change.value_or(0);
  if (after < 0) return std::unexpected(std::string("afterChange must not be negative"));
  const bool ranged = after_id || through_id;
  const int64_t from_id = after_id.value_or(0);
  const int64_t to_id = through_id.value_or(std::numeric_limits<int64_t>::max());
  if (from_id < 0) return std::unexpected(std::string("afterId must not be negative"));
  if (to_id < from_id) return std::unexpected(std::string("throughId must not be below afterId"));
  const int64_t page = limit.value_or(kPeopleChangesMaxLimit);
  if (page < 1 || page > kPeopleChangesMaxLimit) {
    return std::unexpected("limit must be between 1 and " + std::to_string(kPeopleChangesMaxLimit));
  }
  using Answer = std::expected<json_writer::JsonText, std::string>;
  return with_db(state, [&](Connection& conn) -> Answer {
    // One read transaction: the page and the newest number are of one moment.
    return in_transaction(conn, [&]() -> Answer {
      auto rows = conn.prepare(ranged ? kRangeSql : kChangesSql);
      if (!rows) return std::unexpected(std::string(kPrepareFailed) + rows.error());
      rows->bind(1, after);
      if (ranged) {
        rows->bind(2, from_id);
        rows->bind(3, to_id);
      }
      // The answer's columns (see the header): a row's values at one index of
      // each; its kind of record (source, role, number) as the index of the
      // page's list of kinds, its names as an earlier row's index where that
      // row's are the same; the contacts only of the rows that hold some.
      std::string ids, row_kinds, names, kinds;
      std::string contacts[kContactColumns];
      names.reserve(static_cast<size_t>(page) * 40);
      std::map<std::string, int64_t, std::less<>> kind_at;
      std::map<std::string, int64_t, std::less<>> names_at;
      int64_t n = 0;
      int64_t last = after;
      bool more = false;
      for (;; ++n) {
        auto row = rows->step();
        if (!row) return std::unexpected(std::string(kRowFailed) + row.error());
        if (!*row) break;
        RowReader r{*rows};
        const int64_t change = r.integer(1);
        if (r.error) return std::unexpected(std::string(kRowFailed) + *r.error);
        if (n >= page && change != last) {
          more = true;
          break;
        }
        last = change;
        if (n > 0) {
          ids.push_back(',');
          row_kinds.push_back(',');
          names.push_back(',');
        }
        ids += std::to_string(r.integer(0));
        if (r.error) return std::unexpected(std::string(kRowFailed) + *r.error);
        if (rows->is_null(2)) {
          row_kinds += "null";
          names += "\"\"";
          continue;
        }
        // The kind: [source, role, role number], the number 0 without a role.
        const std::string_view role = r.text_view(3);
        std::string kind = "[";
        json_writer::put_string(kind, r.text_view(2));
        kind.push_back(',');
        json_writer::put_string(kind, role);
        kind += "," + std::to_string(role.empty() ? 0 : r.integer(4)) + "]";
        if (r.error) return std::unexpected(std::string(kRowFailed) + *r.error);
        auto [k, added] = kind_at.try_emplace(std::move(kind), std::ssize(kind_at));
        if (added) {
          if (!kinds.empty()) kinds.push_back(',');
          kinds += k->first;
        }
        row_kinds += std::to_string(k->second);
        for (int c = 5; c < 10; ++c) {
          // A row written before the table kept addresses holds none.
          std::string_view list = c == 9 && rows->is_null(9) ? "[]" : r.text_view(c);
          if (!r.error && !json_list(list)) r.error = "a stored list is no JSON list";
          if (c == 5) {
            auto same = list == "[]" ? names_at.end() : names_at.find(list);
            if (same != names_at.end()) {
              names += std::to_string(same->second);
            } else {
              if (list != "[]") names_at.emplace(std::string(list), n);
              put_list(names, list);
            }
            continue;
          }
          const std::string tails = c == 6 ? phone_tails(list) : std::string();
          if (list == "[]" || (c == 6 && tails.empty())) continue;
          std::string& column = contacts[c - 6];
          if (!column.empty()) column.push_back(',');
          column += std::to_string(n);
          column.push_back(',');
          if (c == 6) {
            column += tails;
          } else {
            put_list(column, list);
          }
        }
        if (r.error) return std::unexpected(std::string(kRowFailed) + *r.error);
      }
      size_t size = 256 + ids.size() + row_kinds.size() + names.size() + kinds.size();
      for (const std::string& column : contacts) size += column.size() + 20;
      json_writer::JsonText answer{json_writer::answer_buffer(size)};
      std::string& out = answer.text;
      out += "{\"ids\":[";
      out += ids;
      out += "],\"kinds\":[";
      out += kinds;
      out += "],\"row_kinds\":[";
      out += row_kinds;
      out += "],\"names\":[";
      out += names;
      static constexpr std::string_view kContactKeys[kContactColumns] = {
          "],\"phones\":[", "],\"emails\":[", "],\"birth_dates\":[", "],\"addresses\":["};
      for (int c = 0; c < kContactColumns; ++c) {
        out += kContactKeys[c];
        out += contacts[c];
      }
      auto newest = conn.prepare(kNewestSql);
      if (!newest) return std::unexpected(std::string(kPrepareFailed) + newest.error());
      auto row = newest->step();
      if (!row || !*row) {
        return std::unexpected(std::string(kRowFailed) + (row ? "no answer" : row.error()));
      }
      if (!more) last = newest->int64(0);
      out += "],\"next_after_change\":" + std::to_string(last);
      out += more ? ",\"more\":true" : ",\"more\":false";
      out += ",\"last_id\":" + std::to_string(newest->int64(1)) + "}";
      return answer;
    });
  });
}

std::expected<std::optional<int64_t>, std::string> db_warm_people_pages(int64_t after_id,
                                                                        DbState& state,
                                                                        int64_t step_ids) {
  if (after_id < 0) return std::unexpected(std::string("afterId must not be negative"));
  if (step_ids < 1) return std::unexpected(std::string("a step reads one id or more"));
  using Answer = std::expected<std::optional<int64_t>, std::string>;
  return with_db(state, [&](Connection& conn) -> Answer {
    auto rows = conn.prepare(kWarmSql);
    if (!rows) return std::unexpected(std::string(kPrepareFailed) + rows.error());
    const int64_t through = after_id + step_ids;
    rows->bind(1, after_id);
    rows->bind(2, through);
    auto row = rows->step();
    if (!row || !*row) {
      return std::unexpected(std::string(kRowFailed) + (row ? "no answer" : row.error()));
    }
    if (through >= rows->int64(1)) return std::optional<int64_t>{};
    return std::optional<int64_t>{through};
  });
}

}  // namespace kovrel
