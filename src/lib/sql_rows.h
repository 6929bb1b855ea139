// Store-failure texts, the one-statement write and the list-query loop
// shared by the case-work commands.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace kovrel {

// "sqlite {operation} failed: {cause}".
inline std::string sql_failed(std::string_view operation, std::string_view cause) {
  std::string s = "sqlite ";
  s.append(operation).append(" failed: ").append(cause);
  return s;
}

// "sqlite {operation} failed: " as a mapping of the engine's message.
inline auto failed_as(std::string_view operation) {
  return [operation](const std::string& cause) { return sql_failed(operation, cause); };
}

// A failure the caller can cause, recognised by a word of the engine's message
// ("FOREIGN KEY", "UNIQUE"), as its fixed text; any other as
// "sqlite {operation} failed: {cause}".
inline auto failed_unless(std::string_view word, std::string_view text,
                          std::string_view operation) {
  return [=](const std::string& cause) {
    return cause.find(word) != std::string::npos ? std::string(text) : sql_failed(operation, cause);
  };
}

// Prepares `sql`, lets `bind` bind its parameters and runs it to the end;
// `failed` turns the engine's message into the command's text. The number
// of rows the statement changed.
template <class Bind, class Failed>
std::expected<int64_t, std::string> run_write(db::Connection& conn, std::string_view sql,
                                              Bind&& bind, Failed&& failed) {
  auto st = conn.prepare(sql);
  if (!st) return std::unexpected(failed(st.error()));
  bind(*st);
  if (auto e = st->exec(); !e) return std::unexpected(failed(e.error()));
  return conn.changes();
}

// The three failure texts of a list query, each a whole prefix that the
// engine's message follows: preparing; binding and starting; a later row.
struct ListTexts {
  std::string_view prepare, query, row;
};

// Prepares `sql`, lets `bind` bind its parameters and maps every row with
// `read`. A failure drops the rows read so far.
template <class T, class Bind, class Read>
std::expected<std::vector<T>, std::string> collect_rows(db::Connection& conn, std::string_view sql,
                                                        const ListTexts& texts, Bind&& bind,
                                                        Read&& read) {
  auto st = conn.prepare(sql);
  if (!st) return std::unexpected(std::string(texts.prepare) + st.error());
  bind(*st);
  std::vector<T> out;
  for (bool first = true;; first = false) {
    auto row = st->step();
    if (!row) return std::unexpected(std::string(first ? texts.query : texts.row) + row.error());
    if (!*row) return out;
    out.push_back(read(*st));
  }
}

}  // namespace kovrel
