/*
 * Steps a prepared, bound statement once and returns column 0 of that row, or an error text.
 */
#include "db/query_rows.h"

namespace kovrel {
namespace {
template <class T, class Read>
std::expected<T, std::string> first_value(Statement& st, Read read) {
  auto row = st.step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::unexpected(std::string("query returned no rows"));
  RowReader r{st};
  T value = read(r);
  // The reader notes a failed read in r.error while `read` still returns a value, so this check
  // must precede returning it.
  if (r.error) return std::unexpected(*r.error);
  return value;
}
}  // namespace

std::expected<int64_t, std::string> first_int(Statement& st) {
  return first_value<int64_t>(st, [](RowReader& r) { return r.integer(0); });
}

std::expected<std::string, std::string> first_text(Statement& st) {
  return first_value<std::string>(st, [](RowReader& r) { return r.text(0); });
}

}  // namespace kovrel
