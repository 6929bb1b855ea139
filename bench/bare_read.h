// The floor of a list command: its rows read by the bare statement.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstddef>

namespace kovrel::bench {

// Steps `st` to the end reading every column as text, as a command would.
inline size_t read_all(sqlite3_stmt* st) {
  size_t bytes = 0;
  const int cols = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < cols; ++c) {
      benchmark::DoNotOptimize(sqlite3_column_text(st, c));
      bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
    }
  }
  return bytes;
}

}  // namespace kovrel::bench
