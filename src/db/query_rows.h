// Running statements whose columns are read with their stored types
// (RowReader): a damaged row fails its read instead of turning into an empty
// value or 0.
//
// query_list runs a list statement with the three texts every list has (the
// statement cannot be prepared / a parameter cannot be bound / stepping or
// reading a row fails), answering the whole list or one error text.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json_writer.h"
#include "core/sqlite.h"
#include "db/typed_columns.h"

namespace kovrel {

// Binds values as parameters 1, 2, ... in order.
template <class... A>
void bind_all(Statement& st, const A&... values) {
  int i = 0;
  (st.bind(++i, values), ...);
}

struct ListTexts {
  std::string_view prepare;  // "sqlite prepare X failed: "
  std::string_view query;    // a parameter cannot be bound
  std::string_view row;      // stepping or reading a row fails
};

// Steps a prepared, bound statement to its end, mapping every row.
template <class Row, class Map>
std::expected<std::vector<Row>, std::string> read_rows(Statement& st, const ListTexts& texts,
                                                       Map&& map) {
  std::vector<Row> rows;
  for (bool first = true;; first = false) {
    auto more = st.step();
    if (!more) {
      const auto& prefix = first && st.bind_failed() ? texts.query : texts.row;
      return std::unexpected(std::string(prefix) + more.error());
    }
    if (!*more) return rows;
    RowReader r{st};
    Row row = map(r);
    if (r.error) return std::unexpected(std::string(texts.row) + *r.error);
    rows.push_back(std::move(row));
  }
}

// Steps a prepared, bound statement to its end and writes the list as JSON
// text row by row: `put(out, r)` writes one row's object. The text goes into
// the answer buffer that earlier long answers handed back; when the caller
// knows about how many rows the statement gives (`expected_rows`, 0 when it
// does not), the buffer is sized for all of them after the first
// json_writer::kSizingRows. Nothing but the text grows with the rows.
template <class Put>
std::expected<json_writer::JsonText, std::string> write_rows(Statement& st, const ListTexts& texts,
                                                             Put&& put, size_t expected_rows = 0) {
  json_writer::JsonText list{json_writer::answer_buffer(0)};
  list.text.push_back('[');
  size_t written = 0;
  for (bool first = true;; first = false) {
    auto more = st.step();
    if (!more) {
      const auto& prefix = first && st.bind_failed() ? texts.query : texts.row;
      return std::unexpected(std::string(prefix) + more.error());
    }
    if (!*more) break;
    if (!first) list.text.push_back(',');
    RowReader r{st};
    put(list.text, r);
    if (r.error) return std::unexpected(std::string(texts.row) + *r.error);
    if (++written == json_writer::kSizingRows) {
      json_writer::size_for_rows(list.text, written, expected_rows);
    }
  }
  list.text.push_back(']');
  return list;
}

// One row as the JSON object of record R straight from the columns, column i
// holding field i (text, optional text and integer fields), with no record
// built in between.
template <ResultRecord R>
void put_columns(std::string& out, RowReader& r) {
  const auto& prefixes = json_writer::key_prefixes<R>();
  [&]<size_t... I>(std::index_sequence<I...>) {
    (
        [&] {
          out += prefixes[I];
          using M = std::remove_cvref_t<decltype(std::declval<const R&>().*
                                                 (std::get<I>(ResultFields<R>::list).member))>;
          constexpr int col = static_cast<int>(I);
          if constexpr (std::is_same_v<M, std::string>) {
            json_writer::put_string(out, r.text_view(col));
          } else if constexpr (std::is_same_v<M, std::optional<std::string>>) {
            if (r.st.is_null(col)) {
              out += "null";
            } else {
              json_writer::put_string(out, r.text_view(col));
            }
          } else {
            static_assert(std::is_same_v<M, int64_t>, "a text, optional text or integer field");
            out += std::to_string(r.integer(col));
          }
        }(),
        ...);
  }
  (std::make_index_sequence<json_writer::field_count<R>>{});
  out.push_back('}');
}

template <class Row, class Map, class... A>
std::expected<std::vector<Row>, std::string> query_list(Connection& conn, std::string_view sql,
                                                        const ListTexts& texts, Map&& map,
                                                        const A&... params) {
  auto st = conn.prepare(sql);
  if (!st) return std::unexpected(std::string(texts.prepare) + st.error());
  bind_all(*st, params...);
  return read_rows<Row>(*st, texts, std::forward<Map>(map));
}

// The first column of the first row of a statement that yields one value;
// an error when the statement fails, yields no row, or the value has
// another type.
std::expected<int64_t, std::string> first_int(Statement& st);
std::expected<std::string, std::string> first_text(Statement& st);

template <class... A>
std::expected<int64_t, std::string> query_int(Connection& conn, std::string_view sql,
                                              const A&... params) {
  auto st = conn.prepare(sql);
  if (!st) return std::unexpected(st.error());
  bind_all(*st, params...);
  return first_int(*st);
}

template <class... A>
std::expected<std::string, std::string> query_text(Connection& conn, std::string_view sql,
                                                   const A&... params) {
  auto st = conn.prepare(sql);
  if (!st) return std::unexpected(st.error());
  bind_all(*st, params...);
  return first_text(*st);
}

}  // namespace kovrel
