#include "db/typed_columns.h"

#include <sqlite3.h>

namespace kovrel {
namespace {

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "Integer";
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    case SQLITE_BLOB:
      return "Blob";
    default:
      return "Null";
  }
}

// True when `value`, column `col` of the current row, holds `want`;
// otherwise records the first error.
bool has_type(RowReader& r, sqlite3_value* value, int col, int want) {
  int type = sqlite3_value_type(value);
  if (type == want) return true;
  if (!r.error) {
    const char* name = sqlite3_column_name(r.st.raw(), col);
    r.error = std::string("Invalid column type ") + type_name(type) +
              " at index: " + std::to_string(col) + ", name: " + (name ? name : "");
  }
  return false;
}

bool has_type(RowReader& r, int col, int want) {
  return has_type(r, sqlite3_column_value(r.st.raw(), col), col, want);
}

}  // namespace

std::string RowReader::text(int col) {
  return has_type(*this, col, SQLITE_TEXT) ? st.text(col) : std::string();
}

// The column's value is looked up once and read directly, where each column
// call would look it up again: a statement's connection is its caller's alone
// while it reads (the connections are opened without SQLite's mutex), so the
// value needs no protection of its own.
std::string_view RowReader::text_view(int col) {
  sqlite3_value* value = sqlite3_column_value(st.raw(), col);
  if (!has_type(*this, value, col, SQLITE_TEXT)) return {};
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return {p, static_cast<size_t>(sqlite3_value_bytes(value))};
}

std::optional<std::string> RowReader::opt_text(int col) {
  if (st.is_null(col)) return std::nullopt;
  return text(col);
}

int64_t RowReader::integer(int col) {
  sqlite3_value* value = sqlite3_column_value(st.raw(), col);
  return has_type(*this, value, col, SQLITE_INTEGER) ? sqlite3_value_int64(value) : 0;
}

double RowReader::real(int col) {
  if (sqlite3_column_type(st.raw(), col) == SQLITE_INTEGER) return st.real(col);
  return has_type(*this, col, SQLITE_FLOAT) ? st.real(col) : 0.0;
}

}  // namespace kovrel
