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

// True when column `col` holds `want`; otherwise records the first error.
bool has_type(RowReader& r, int col, int want) {
  int type = sqlite3_column_type(r.st.raw(), col);
  if (type == want) return true;
  if (!r.error) {
    const char* name = sqlite3_column_name(r.st.raw(), col);
    r.error = std::string("Invalid column type ") + type_name(type) +
              " at index: " + std::to_string(col) + ", name: " + (name ? name : "");
  }
  return false;
}

}  // namespace

std::string RowReader::text(int col) {
  return has_type(*this, col, SQLITE_TEXT) ? st.text(col) : std::string();
}

std::string_view RowReader::text_view(int col) {
  if (!has_type(*this, col, SQLITE_TEXT)) return {};
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.raw(), col));
  return {p, static_cast<size_t>(sqlite3_column_bytes(st.raw(), col))};
}

std::optional<std::string> RowReader::opt_text(int col) {
  if (st.is_null(col)) return std::nullopt;
  return text(col);
}

int64_t RowReader::integer(int col) {
  return has_type(*this, col, SQLITE_INTEGER) ? st.int64(col) : 0;
}

double RowReader::real(int col) {
  if (sqlite3_column_type(st.raw(), col) == SQLITE_INTEGER) return st.real(col);
  return has_type(*this, col, SQLITE_FLOAT) ? st.real(col) : 0.0;
}

}  // namespace kovrel
