/*
 * Builds the case list, the person cards and the registry list as JSON text, row by row, and reads
 * a case's participants and aliases as typed records. The case list and the cards walk the
 * case_labels rows through for_each_label_row, and the short registry list joins stored entries.
 * Only the registry list with notes goes through list_summaries, which opens each case's
 * artifacts. The lists share one order, newest update first with the rowid as the last tie-break,
 * so a change to one ORDER BY belongs in the others too. An error in a walk drops the text built
 * so far, so no caller gets half a list.
 */
#include "lib/cases/case_list.h"

#include "core/text_rules.h"
#include "db/access.h"
#include "db/query_rows.h"
#include "db/sql_rows.h"
#include "lib/cases/artifact_labels.h"

namespace kovrel {

std::string default_case_title(std::string_view case_id) {
  // For an id of three ASCII letters followed by two-byte letters, characters start at bytes 3, 5,
  // 7 and 9. Byte 8 is a continuation byte, so n steps back to 7 and the title keeps five whole
  // characters. An id of 8 bytes or fewer is used whole.
  size_t n = std::min<size_t>(case_id.size(), 8);
  // Step back over continuation bytes so a multi-byte character is never split.
  if (n < case_id.size()) {
    while (n > 0 && (static_cast<unsigned char>(case_id[n]) & 0xC0) == 0x80) --n;
  }
  return "Дело " + std::string(case_id.substr(0, n));
}

// Works in two passes: the first collects the sorted rowids, the second runs row_sql once for each
// of them. Without a surrounding read transaction the rows could change between the passes.
std::expected<void, std::string> for_each_case_in_list_order(
    Connection& conn, std::string_view row_sql, const ListTexts& texts,
    const std::function<std::expected<void, std::string>(RowReader&)>& visit) {
  static constexpr std::string_view kOrderSql =
      "SELECT rowid FROM cases ORDER BY updated_at DESC, created_at DESC, rowid";
  auto order =
      query_list<int64_t>(conn, kOrderSql, texts, [](RowReader& r) { return r.integer(0); });
  if (!order) return std::unexpected(order.error());
  auto st = conn.prepare(row_sql);
  if (!st) return std::unexpected(std::string(texts.prepare) + st.error());
  for (int64_t rowid : *order) {
    // One prepared statement serves the whole walk; SQLite refuses new bindings on a statement
    // that has been stepped and not reset.
    st->reset();
    st->bind(1, rowid);
    auto row = st->step();
    if (!row) return std::unexpected(std::string(texts.row) + row.error());
    // A rowid for which row_sql gives no row is passed over, so row_sql may carry a filter of its
    // own.
    if (!*row) continue;
    RowReader r{*st};
    // The visitor's error goes back unchanged, without a prefix from texts, so the visitor must
    // word it in full.
    if (auto v = visit(r); !v) return v;
  }
  return {};
}

// Neither the sort nor the answer ever holds the cases' artifacts texts (tens
// of kilobytes each) beyond the one being read. `extend` sees each summary
// with the raw text of its artifacts' registry_profile (checked well-formed,
// empty when absent): it returns false to leave the case out, or appends
// further members (",\"key\":value") to tail.
template <class Extend>
static std::expected<json_writer::JsonText, std::string> list_summaries(DbState& state,
                                                                        Extend extend) {
  // The columns are read by position below, and the participant count comes last, as column 6.
  static constexpr std::string_view kRowSql =
      "SELECT c.case_id, c.case_artifacts_json, c.y_level, c.x_stage, c.created_at, "
      "c.updated_at, (SELECT COUNT(*) FROM pd_aliases a WHERE a.case_id = c.case_id) "
      "FROM cases c WHERE c.rowid = ?1";
  static constexpr ListTexts kTexts{
      "sqlite prepare list cases failed: ", "sqlite query list cases failed: ",
      "sqlite read list cases failed: "};
  using Answer = std::expected<json_writer::JsonText, std::string>;
  return with_db(state, [&](Connection& conn) -> Answer {
    // One read transaction: the file is locked and checked once for the whole
    // walk, not once for each case's statement.
    return in_transaction(conn, [&]() -> Answer {
      json_writer::JsonText list{json_writer::answer_buffer(0)};
      list.text.push_back('[');
      std::string tail;
      auto walked = for_each_case_in_list_order(
          conn, kRowSql, kTexts, [&](RowReader& r) -> std::expected<void, std::string> {
            CaseSummary s;
            s.case_id = r.text(0);
            // labels.registry_profile is a view into this row's artifacts column. It has to be
            // used before the statement moves to the next case, which is why extend runs inside
            // this visit.
            auto labels = artifact_labels(r.text_view(1));
            s.situation_title =
                labels.title.empty() ? default_case_title(s.case_id) : std::move(labels.title);
            s.situation_kind = std::move(labels.kind);
            s.record_kind = std::move(labels.record_kind);
            s.participant_count = r.integer(6);
            s.y_level = r.text(2);
            s.x_stage = r.text(3);
            s.created_at = r.text(4);
            s.updated_at = r.text(5);
            // The reads above leave a failure in r.error, and this one test covers them all. It
            // stands before extend and put so that no unreadable row reaches the list.
            if (r.error) return std::unexpected(std::string(kTexts.row) + *r.error);
            // tail is shared by the whole walk, so without this a case could inherit the members
            // of the one before.
            tail.clear();
            if (!extend(s, labels.registry_profile, tail)) return {};
            // A size above 1 means that something follows the opening bracket. Testing the text
            // and not a row number keeps the commas right when extend leaves cases out.
            if (list.text.size() > 1) list.text.push_back(',');
            json_writer::put(list.text, s);
            if (!tail.empty()) {
              // Reopens the object to add members: {"a":1} loses its brace, takes
              // ,"registry_profile":null and is closed again as {"a":1,"registry_profile":null}.
              list.text.pop_back();  // the summary's closing brace
              list.text += tail;
              list.text.push_back('}');
            }
            return {};
          });
      if (!walked) return std::unexpected(walked.error());
      list.text.push_back(']');
      return list;
    });
  });
}

namespace {

// The case list's rows from the label columns, in its order: the columns
// stand where the old read of the cases table had them (an unreadable value
// fails with the same text), the artifacts' place taken by the title.
constexpr std::string_view kLabelRowsSql =
    "SELECT l.case_id, l.title, l.y_level, l.x_stage, l.created_at, l.updated_at, "
    "l.participant_count, l.kind, l.record_kind, l.person_name_json FROM case_labels l "
    "ORDER BY l.updated_at DESC, l.created_at DESC, l.case_rowid";

// The count serves only to size the answer's buffer, so a failure gives 0 and doesn't fail the
// list.
size_t label_rows(Connection& conn) {
  auto st = conn.prepare("SELECT count(*) FROM case_labels");
  if (!st || !st->step().value_or(false)) return 0;
  return static_cast<size_t>(st->int64(0));
}

// One label row, read in place: the views hold until the statement steps on.
struct LabelRow {
  std::string_view case_id, title, y_level, x_stage, created_at, updated_at, kind, record_kind;
  int64_t participant_count = 0;
};

// Walks the label rows in the case list's order, calling `visit(row, st)`
// (st for the row's further column 9, the registry name's JSON text).
template <class Visit>
std::expected<void, std::string> for_each_label_row(Connection& conn, const ListTexts& texts,
                                                    Visit&& visit) {
  auto st = conn.prepare(kLabelRowsSql);
  if (!st) return std::unexpected(std::string(texts.prepare) + st.error());
  for (;;) {
    auto row = st->step();
    if (!row) return std::unexpected(std::string(texts.row) + row.error());
    // The end of the rows is the sole successful way out of the loop; an empty table gets there
    // without a single visit.
    if (!*row) return {};
    RowReader r{*st};
    LabelRow l;
    l.case_id = r.text_view(0);
    l.title = r.text_view(1);
    l.y_level = r.text_view(2);
    l.x_stage = r.text_view(3);
    l.created_at = r.text_view(4);
    l.updated_at = r.text_view(5);
    l.participant_count = r.integer(6);
    l.kind = r.text_view(7);
    l.record_kind = r.text_view(8);
    // Tested before visit, so a visitor never sees a row whose first nine columns weren't all
    // readable. Column 9 isn't read here; a visitor that needs it takes it from the statement.
    if (r.error) return std::unexpected(std::string(texts.row) + *r.error);
    visit(l, *st);
  }
}

void put_title(std::string& out, const LabelRow& l) {
  // The label column is empty when the case has no title; the id a1b2c3d4e5 then gives "Дело
  // a1b2c3d4".
  if (l.title.empty()) {
    json_writer::put_string(out, default_case_title(l.case_id));
  } else {
    json_writer::put_string(out, l.title);
  }
}

// A CaseSummary's object, written from the row without building one.
void put_summary(std::string& out, const LabelRow& l) {
  // The prefixes are taken by index, so the values below must keep the order of
  // ResultFields<CaseSummary>: key[2] goes with the kind and key[8] with the record kind. A field
  // added or moved there needs the same change here, or values land under the wrong names.
  const auto& key = json_writer::key_prefixes<CaseSummary>();
  out += key[0];
  json_writer::put_string(out, l.case_id);
  out += key[1];
  put_title(out, l);
  out += key[2];
  json_writer::put_string(out, l.kind);
  out += key[3];
  out += std::to_string(l.participant_count);
  out += key[4];
  json_writer::put_string(out, l.y_level);
  out += key[5];
  json_writer::put_string(out, l.x_stage);
  out += key[6];
  json_writer::put_string(out, l.created_at);
  out += key[7];
  json_writer::put_string(out, l.updated_at);
  out += key[8];
  json_writer::put_string(out, l.record_kind);
  out.push_back('}');
}

}  // namespace

// From the label columns alone: no case's artifacts text is read.
std::expected<json_writer::JsonText, std::string> db_list_case_summaries(DbState& state) {
  static constexpr ListTexts kTexts{
      "sqlite prepare list cases failed: ", "sqlite query list cases failed: ",
      "sqlite read list cases failed: "};
  using Answer = std::expected<json_writer::JsonText, std::string>;
  return with_db(state, [&](Connection& conn) -> Answer {
    // The transaction lets the row count and the walk see the same state of the table.
    return in_transaction(conn, [&]() -> Answer {
      const size_t rows = label_rows(conn);
      json_writer::JsonText list{json_writer::answer_buffer(0)};
      list.text.push_back('[');
      size_t written = 0;
      auto walked = for_each_label_row(conn, kTexts, [&](const LabelRow& l, const Statement&) {
        if (list.text.size() > 1) list.text.push_back(',');
        put_summary(list.text, l);
        // Equality makes this run once, when enough rows are written to estimate the size of the
        // rest from them. A shorter list never gets here and simply grows as it is written.
        if (++written == json_writer::kSizingRows)
          json_writer::size_for_rows(list.text, written, rows);
      });
      if (!walked) return std::unexpected(walked.error());
      list.text.push_back(']');
      return list;
    });
  });
}

std::expected<json_writer::JsonText, std::string> db_list_person_cards(DbState& state) {
  static constexpr ListTexts kTexts{
      "sqlite prepare list person cards failed: ", "sqlite query list person cards failed: ",
      "sqlite read list person cards failed: "};
  using Answer = std::expected<json_writer::JsonText, std::string>;
  return with_db(state, [&](Connection& conn) -> Answer {
    return in_transaction(conn, [&]() -> Answer {
      const size_t rows = label_rows(conn);
      json_writer::JsonText list{json_writer::answer_buffer(0)};
      std::string& out = list.text;
      out.push_back('[');
      size_t seen = 0, written = 0;
      auto walked = for_each_label_row(conn, kTexts, [&](const LabelRow& l, Statement& st) {
        // Sized for every row at the cards' average: at most all are cards.
        if (++seen == json_writer::kSizingRows) json_writer::size_for_rows(out, written, rows);
        // An exact comparison, so a case whose record kind is empty or unknown is listed as a
        // card.
        if (l.record_kind == "situation") return;
        ++written;
        if (out.size() > 1) out.push_back(',');
        out += "{\"case_id\":";
        json_writer::put_string(out, l.case_id);
        out += ",\"situation_title\":";
        put_title(out, l);
        out += ",\"situation_kind\":";
        json_writer::put_string(out, l.kind);
        out += ",\"record_kind\":";
        json_writer::put_string(out, l.record_kind);
        out += ",\"created_at\":";
        json_writer::put_string(out, l.created_at);
        out += ",\"full_name\":";
        // Written as stored: a member of a profile the label scan found well-formed.
        RowReader r{st};
        // SQL NULL is tested before the column is read as text; it stands for a case with no
        // stored name.
        std::string_view name = st.is_null(9) ? std::string_view() : r.text_view(9);
        // The column already holds JSON, so it must not go through put_string, which would quote
        // it a second time. A stored "Ann" goes out with its own quotes, and an empty view becomes
        // null, which keeps the object valid.
        out += name.empty() ? std::string_view("null") : name;
        out.push_back('}');
      });
      if (!walked) return std::unexpected(walked.error());
      out.push_back(']');
      return list;
    });
  });
}

// Without notes, the list entries that the triggers keep (short rows, in
// the case list's order); with them, every case's artifacts are read for the
// whole stored profiles.
std::expected<json_writer::JsonText, std::string> db_list_registry_subjects(
    const std::optional<bool>& with_notes, DbState& state) {
  // An absent flag counts as false and takes the short route.
  if (with_notes.value_or(false)) {
    return list_summaries(state,
                          [&](const CaseSummary& s, std::string_view profile, std::string& tail) {
                            // Returning false leaves the case out of the answer. The record kind
                            // is compared as stored, so one with extra spaces doesn't match.
                            if (s.record_kind != "registry_subject") return false;
                            tail = ",\"registry_profile\":";
                            // The profile is joined on as raw text, which keeps its members and
                            // their order as they were stored.
                            tail += profile.empty() ? std::string_view("null") : profile;
                            return true;
                          });
  }
  // Each row carries a finished JSON entry, so the loop below only adds commas and brackets.
  static constexpr std::string_view kSql =
      "SELECT entry_json FROM registry_list_entries "
      "ORDER BY updated_at DESC, created_at DESC, case_rowid";
  static constexpr ListTexts kTexts{"sqlite prepare list registry subjects failed: ",
                                    "sqlite query list registry subjects failed: ",
                                    "sqlite read list registry subjects failed: "};
  using Answer = std::expected<json_writer::JsonText, std::string>;
  return with_db(state, [&](Connection& conn) -> Answer {
    // One SELECT reads a single consistent state in SQLite, so this route needs no transaction
    // around it, unlike the lists that run several statements.
    auto st = conn.prepare(kSql);
    if (!st) return std::unexpected(std::string(kTexts.prepare) + st.error());
    json_writer::JsonText list{json_writer::answer_buffer(0)};
    list.text.push_back('[');
    for (;;) {
      auto row = st->step();
      if (!row) return std::unexpected(std::string(kTexts.row) + row.error());
      if (!*row) break;
      RowReader r{*st};
      std::string_view entry = r.text_view(0);
      if (r.error) return std::unexpected(std::string(kTexts.row) + *r.error);
      if (list.text.size() > 1) list.text.push_back(',');
      // Copied into the answer before the next step, after which the view no longer holds.
      list.text += entry;
    }
    list.text.push_back(']');
    return list;
  });
}

namespace {

// Returns a trimmed copy, so an id with stray spaces around it still finds its case. One made only
// of whitespace is refused before the database is opened.
std::expected<std::string, std::string> required_case_id(const std::string& case_id) {
  std::string_view id = trim_ws(case_id);
  if (id.empty()) return std::unexpected(std::string("case_id is required"));
  return std::string(id);
}

}  // namespace

std::expected<std::vector<CaseParticipant>, std::string> db_list_case_participants(
    const std::string& case_id, DbState& state) {
  static constexpr std::string_view kSql =
      "SELECT alias_id, role, role_no FROM pd_aliases WHERE case_id = ?1 ORDER BY role, role_no";
  static constexpr ListTexts kTexts{
      "sqlite prepare list participants failed: ", "sqlite query list participants failed: ",
      "sqlite read list participants failed: "};
  auto id = required_case_id(case_id);
  if (!id) return std::unexpected(id.error());
  return with_db(state, [&](Connection& conn) {
    // An id that matches no case gives no rows, just as a case without aliases does, so the caller
    // can't tell the two apart here.
    return query_list<CaseParticipant>(
        conn, kSql, kTexts,
        [](RowReader& st) {
          return CaseParticipant{st.text(0), st.text(1), st.integer(2)};
        },
        *id);
  });
}

std::expected<std::vector<CaseAliasLocal>, std::string> db_list_case_aliases_local(
    const std::string& case_id, DbState& state) {
  static constexpr std::string_view kSql =
      "SELECT alias_id, role, role_no, real_name FROM pd_aliases WHERE case_id = ?1 "
      "ORDER BY role, role_no";
  static constexpr ListTexts kTexts{
      "sqlite prepare list aliases local failed: ", "sqlite query list aliases local failed: ",
      "sqlite read list aliases local failed: "};
  auto id = required_case_id(case_id);
  if (!id) return std::unexpected(id.error());
  return with_db(state, [&](Connection& conn) {
    return query_list<CaseAliasLocal>(
        conn, kSql, kTexts,
        [](RowReader& st) {
          // Filled by position, so the SELECT must keep the member order of CaseAliasLocal.
          // real_name makes this answer personal data, which db_list_case_participants leaves out.
          return CaseAliasLocal{st.text(0), st.text(1), st.integer(2), st.text(3)};
        },
        *id);
  });
}

}  // namespace kovrel
