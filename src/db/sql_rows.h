// Store-failure texts and the one-statement write every command area uses
// (list queries: db/query_rows.h).
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "core/sqlite.h"
#include "db/query_rows.h"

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
std::expected<int64_t, std::string> run_write(Connection& conn, std::string_view sql, Bind&& bind,
                                              Failed&& failed) {
  auto st = conn.prepare(sql);
  if (!st) return std::unexpected(failed(st.error()));
  bind(*st);
  if (auto e = st->exec(); !e) return std::unexpected(failed(e.error()));
  return conn.changes();
}

// run_write with `params` bound as parameters 1, 2, ... in order.
template <class Failed, class... A>
std::expected<int64_t, std::string> run_write_with(Connection& conn, std::string_view sql,
                                                   Failed&& failed, const A&... params) {
  return run_write(
      conn, sql, [&](Statement& st) { bind_all(st, params...); }, std::forward<Failed>(failed));
}

// The error for a write that changed no row: the record named is not there.
inline std::expected<void, std::string> found_or(const std::expected<int64_t, std::string>& changed,
                                                 std::string_view not_found) {
  if (!changed) return std::unexpected(changed.error());
  if (*changed == 0) return std::unexpected(std::string(not_found));
  return {};
}

}  // namespace kovrel
