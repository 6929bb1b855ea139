#include "lib/cases/people_changes.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/access.h"
#include "db/typed_columns.h"

namespace kovrel {
namespace {

constexpr std::string_view kChangesSql =
    "SELECT id, change_no, source, role, role_no, names, phones, emails, birth_dates, addresses "
    "FROM people WHERE change_no > ?1 AND (?1 > 0 OR source IS NOT NULL) ORDER BY change_no";
// A range of ids is found by the table's own key, not by the change index. A
// range that cannot hold more rows than a page is read in the key's order,
// which needs no sort: the page is the whole range, so it is cut at no change
// number.
constexpr std::string_view kRangeSql =
    "SELECT id, change_no, source, role, role_no, names, phones, emails, birth_dates, addresses "
    "FROM people NOT INDEXED WHERE id > ?2 AND id <= ?3 AND change_no > ?1 "
    "AND (?1 > 0 OR source IS NOT NULL) ORDER BY change_no";
constexpr std::string_view kWholeRangeSql =
    "SELECT id, change_no, source, role, role_no, names, phones, emails, birth_dates, addresses "
    "FROM people NOT INDEXED WHERE id > ?2 AND id <= ?3 AND change_no > ?1 "
    "AND (?1 > 0 OR source IS NOT NULL) ORDER BY id";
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
// quote not escaped. Different lists give different forms.
std::string_view list_form(std::string_view list) {
  const size_t size = list.size();
  const char* text = list.data();
  if (list == "[]") return "\"\"";
  if (size < 4 || text[1] != '"' || text[size - 2] != '"') return list;
  // The first quote past the opening one that no backslash escapes: one
  // after an even run of them.
  for (const char* at = text + 2;;) {
    const auto* quote =
        static_cast<const char*>(std::memchr(at, '"', static_cast<size_t>(text + size - at)));
    if (!quote) return list;
    const char* run = quote;
    while (run > text + 2 && run[-1] == '\\') --run;
    if ((quote - run) % 2 == 0) return quote == text + size - 2 ? list.substr(1, size - 2) : list;
    at = quote + 1;
  }
}

void put_number(std::string& out, int64_t v) {
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  out.append(digits, static_cast<size_t>(end - digits));
}

// Appends the phones of a stored list (digits, as the triggers keep them) by
// what the guard knows a phone by: its last seven digits, or all of them when
// it has fewer, each once; the one, or the list of several. Appends nothing
// and answers false when no phone has a digit.
bool put_phone_tails(std::string& out, std::string_view list) {
  const size_t start = out.size();
  int count = 0;
  char tail[kPhoneTailDigits + 2] = {'"'};  // the quoted tail of the text being read
  size_t digits = 0;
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
      if (digits == 0) continue;
      tail[digits + 1] = '"';
      const std::string_view quoted(tail, digits + 2);
      digits = 0;
      // A tail is quoted digits, so one found whole in those written is one of them.
      if (std::string_view(out).substr(start).find(quoted) != std::string_view::npos) continue;
      if (count == 1) out.insert(start, 1, '[');
      if (count > 0) out.push_back(',');
      out += quoted;
      ++count;
    } else if (ch >= '0' && ch <= '9') {
      if (digits == kPhoneTailDigits) {
        std::memmove(tail + 1, tail + 2, kPhoneTailDigits - 1);
        --digits;
      }
      tail[++digits] = ch;
    }
  }
  if (count > 1) out.push_back(']');
  return count > 0;
}

// The names a page has given, each by the row that gave it first, found by
// their form in the page's column of names. The column grows as the page is
// written, so a name is kept by where it stands there, not by a view.
class GivenNames {
 public:
  explicit GivenNames(size_t rows) {
    size_t size = 64;
    while (size < rows) size *= 2;
    slots_.resize(size);
  }

  // The row whose names are `form`; none after noting `row` as theirs, when
  // `form` is about to be appended to `column`.
  std::optional<int64_t> find_or_add(const std::string& column, std::string_view form,
                                     int64_t row) {
    const auto hash = static_cast<uint32_t>(std::hash<std::string_view>{}(form));
    size_t i = hash & (slots_.size() - 1);
    for (; slots_[i].row > 0; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& s = slots_[i];
      if (s.hash == hash && std::string_view(column).substr(s.at, s.size) == form) {
        return s.row - 1;
      }
    }
    slots_[i] = {hash, static_cast<uint32_t>(column.size()), static_cast<uint32_t>(form.size()),
                 static_cast<uint32_t>(row + 1)};
    if (++used_ * 4 > slots_.size() * 3) grow();
    return std::nullopt;
  }

 private:
  // A page's column of names is far shorter than 4 GB.
  struct Slot {
    uint32_t hash = 0, at = 0, size = 0;
    uint32_t row = 0;  // the row's index + 1; 0: a free slot
  };

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old) {
      if (s.row == 0) continue;
      size_t i = s.hash & (slots_.size() - 1);
      while (slots_[i].row > 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

// A page's kinds of record, each once, in the order first given.
struct Kind {
  std::string source, role;
  int64_t number;
};
size_t kind_index(std::vector<Kind>& kinds, std::string& column, std::string_view source,
                  std::string_view role, int64_t number) {
  for (size_t i = 0; i < kinds.size(); ++i) {
    const Kind& k = kinds[i];
    if (k.number == number && k.source == source && k.role == role) return i;
  }
  kinds.push_back({std::string(source), std::string(role), number});
  if (!column.empty()) column.push_back(',');
  column.push_back('[');
  json_writer::put_string(column, source);
  column.push_back(',');
  json_writer::put_string(column, role);
  column.push_back(',');
  put_number(column, number);
  column.push_back(']');
  return kinds.size() - 1;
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
  // Ids are a row each: a range of at most a page's ids is one page.
  const bool whole_range = ranged && to_id - from_id <= page;
  using Answer = std::expected<json_writer::JsonText, std::string>;
  return with_db(state, [&](Connection& conn) -> Answer {
    // One read transaction: the page and the newest number are of one moment.
    return in_transaction(conn, [&]() -> Answer {
      auto rows = conn.prepare(whole_range ? kWholeRangeSql : ranged ? kRangeSql : kChangesSql);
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
      // A range's rows are about as many as its ids; other pages are sized as
      // they grow (most are the few rows changed since the last read).
      const auto expected_rows = static_cast<size_t>(whole_range ? to_id - from_id : 0);
      std::string ids, row_kinds, names, kinds;
      std::string contacts[kContactColumns];
      ids.reserve(expected_rows * 7);
      row_kinds.reserve(expected_rows * 3);
      names.reserve(expected_rows * 32);
      std::vector<Kind> kinds_seen;
      GivenNames given(expected_rows);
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
        put_number(ids, r.integer(0));
        if (r.error) return std::unexpected(std::string(kRowFailed) + *r.error);
        if (rows->is_null(2)) {
          row_kinds += "null";
          names += "\"\"";
          continue;
        }
        // The kind: [source, role, role number], the number 0 without a role.
        const std::string_view role = r.text_view(3);
        const std::string_view source = r.text_view(2);
        const int64_t number = role.empty() ? 0 : r.integer(4);
        if (r.error) return std::unexpected(std::string(kRowFailed) + *r.error);
        put_number(row_kinds,
                   static_cast<int64_t>(kind_index(kinds_seen, kinds, source, role, number)));
        // Each list as it is stored (a row written before the table kept
        // addresses holds none).
        std::string_view lists[5];
        for (int c = 0; c < 5; ++c) {
          lists[c] = c == 4 && rows->is_null(9) ? "[]" : r.text_view(5 + c);
          if (!r.error && !json_list(lists[c])) r.error = "a stored list is no JSON list";
        }
        if (r.error) return std::unexpected(std::string(kRowFailed) + *r.error);
        const std::string_view form = list_form(lists[0]);
        const auto same = lists[0] == "[]" ? std::nullopt : given.find_or_add(names, form, n);
        if (same) {
          put_number(names, *same);
        } else {
          names += form;
        }
        for (int c = 0; c < kContactColumns; ++c) {
          const std::string_view list = lists[c + 1];
          if (list == "[]") continue;
          std::string& column = contacts[c];
          const size_t before = column.size();
          if (before > 0) column.push_back(',');
          put_number(column, n);
          column.push_back(',');
          if (c > 0) {
            column += list_form(list);
          } else if (!put_phone_tails(column, list)) {
            column.resize(before);
          }
        }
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
      out += "],\"next_after_change\":";
      put_number(out, last);
      out += more ? ",\"more\":true" : ",\"more\":false";
      out += ",\"last_id\":";
      put_number(out, newest->int64(1));
      out.push_back('}');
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
