#include "lib/planning/school_year.h"

#include "db/query_rows.h"

namespace kovrel {

std::expected<std::string, std::string> current_school_year(db::Connection& conn) {
  // One statement, so every 'now' in it is the same instant.
  static constexpr std::string_view kSql =
      "SELECT CASE WHEN cast(strftime('%m', 'now') AS integer) >= 9 "
      "THEN strftime('%Y', 'now') || '-' || (cast(strftime('%Y', 'now') AS integer) + 1) "
      "ELSE (cast(strftime('%Y', 'now') AS integer) - 1) || '-' || strftime('%Y', 'now') END";
  auto label = query_text(conn, kSql);
  if (!label) return std::unexpected("sqlite school_year failed: " + label.error());
  return label;
}

std::expected<std::string, std::string> current_week_bucket(db::Connection& conn) {
  auto label = query_text(conn, "SELECT strftime('%Y-W%W', 'now')");
  if (!label) return std::unexpected("sqlite current week_bucket failed: " + label.error());
  return label;
}

}  // namespace kovrel
