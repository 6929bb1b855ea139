// Small readers over a raw connection for the schema tests.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/sqlite.h"

namespace kovrel::testing {

inline Statement query(Connection& conn, const std::string& sql) {
  auto st = conn.prepare(sql);
  if (!st) throw std::runtime_error(st.error() + "\n" + sql);
  return std::move(*st);
}

// First column of every row, as text ("NULL" for NULL).
inline std::vector<std::string> column(Connection& conn, const std::string& sql) {
  auto st = query(conn, sql);
  std::vector<std::string> out;
  for (;;) {
    auto row = st.step();
    if (!row) throw std::runtime_error(row.error() + "\n" + sql);
    if (!*row) return out;
    out.push_back(st.is_null(0) ? "NULL" : st.text(0));
  }
}

// First column of the single row, as text.
inline std::string scalar(Connection& conn, const std::string& sql) {
  auto rows = column(conn, sql);
  if (rows.size() != 1) throw std::runtime_error("expected one row: " + sql);
  return rows.front();
}

inline void exec_ok(Connection& conn, const std::string& sql) {
  auto r = conn.exec(sql.c_str());
  ASSERT_TRUE(r) << r.error() << "\n" << sql;
}

}  // namespace kovrel::testing
