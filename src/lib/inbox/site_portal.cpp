/*
 * Keeps the site portal's settings in a single row, id 1, of site_portal, together with the inbox
 * login and password. Reading creates the table, its later columns and a default row as needed.
 * The two changing commands read the whole record, alter it in memory and write it all back within
 * one with_db call: ensure replaces what is missing or unusable, update sets what the caller gave.
 * read_inbox_credentials stands apart: it creates nothing and fails when there is no row.
 */
#include "lib/inbox/site_portal.h"

#include <algorithm>

#include "core/error_texts.h"
#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/sql_rows.h"
#include "db/typed_columns.h"
#include "lib/inbox/inbox_body.h"

namespace kovrel {
namespace {

constexpr std::string_view kTokenAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Generated values are longer than the minimums they are checked against (32 to 16, 14 to 8), so
// the next ensure keeps them. A generated length below its minimum would bring a new token or
// password on each call.
constexpr size_t kSetupTokenLen = 32;
constexpr size_t kSetupTokenMin = 16;
constexpr size_t kLoginSuffixLen = 6;
constexpr size_t kPasswordLen = 14;
constexpr size_t kPasswordMin = 8;
constexpr size_t kLoginMin = 3;

// The SELECT and the INSERT share this list, so its order fixes both the column positions in
// read_site_portal and the parameters ?1 to ?10 in write_site_portal.
constexpr const char* kColumns =
    "center_id, setup_token, inbox_login, inbox_password, iconostasis_columns, "
    "consult_booking_url, booking_mode, public_site_origin, site_page_paths_json, "
    "leads_export_webhook_url";

std::unexpected<std::string> read_error(const std::string& cause) {
  return std::unexpected("site portal read: " + cause);
}

// 0 becomes 1 and 9 becomes 6.
int64_t clamp_columns(int64_t n) { return std::clamp<int64_t>(n, 1, 6); }

std::string lower_ascii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Each "--" becomes "-" in one left-to-right pass over non-overlapping pairs.
std::string halve_dash_pairs(std::string_view s) {
  std::string out;
  // The second dash of a pair is stepped over, and a third starts a new pair: "a--b" gives "a-b",
  // while "a---b" and "a----b" both give "a--b".
  for (size_t i = 0; i < s.size(); ++i) {
    out.push_back(s[i]);
    if (s[i] == '-' && i + 1 < s.size() && s[i + 1] == '-') ++i;
  }
  return out;
}

// A centre id the intake accepts: the given one, else the organisation
// name's slug cut to the intake's length, else "center".
std::string new_center_id(std::string_view given, std::string_view organization) {
  if (is_valid_center_id(given)) return std::string(given);
  if (organization.empty()) return "center";
  // "Dr. Ann & Co" is slugged to "dr--ann---co" and then halved to "dr-ann--co". The slug is plain
  // ASCII, so the cut below cannot split a character.
  std::string slug = halve_dash_pairs(slugify_with_dash(organization));
  if (slug.size() > kCenterIdMax) slug.resize(kCenterIdMax);
  return slug;
}

// Basic authentication splits user and password at the first ":".
bool login_usable(std::string_view login) {
  return !is_blank(login) && login.find(':') == std::string_view::npos;
}

// Trimmed; empty stays empty; without an http:// or https:// start it gets https://.
std::string web_address(std::string_view raw) {
  std::string s(trim_ws(raw));
  if (s.empty() || s.starts_with("http://") || s.starts_with("https://")) return s;
  return "https://" + s;
}

// A text of slashes alone becomes empty.
std::string strip_trailing_slashes(std::string_view s) {
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

// The CREATE makes just the first columns, and each ALTER adds one later column, so a new table
// and an older one end up alike. A new column needs its own ALTER here with a default, since
// SQLite adds a NOT NULL column only with a non-null one. The CHECK holds the table to one row.
void ensure_site_portal_table(Connection& conn) {
  // Each statement on its own; on a migrated database they fail harmlessly.
  static constexpr const char* kStatements[] = {
      "CREATE TABLE IF NOT EXISTS site_portal (id INTEGER PRIMARY KEY CHECK (id = 1), "
      "center_id TEXT NOT NULL DEFAULT '', setup_token TEXT NOT NULL DEFAULT '', "
      "inbox_login TEXT NOT NULL DEFAULT '', inbox_password TEXT NOT NULL DEFAULT '', "
      "iconostasis_columns INTEGER NOT NULL DEFAULT 3)",
      "ALTER TABLE site_portal ADD COLUMN consult_booking_url TEXT NOT NULL DEFAULT ''",
      "ALTER TABLE site_portal ADD COLUMN booking_mode TEXT NOT NULL DEFAULT 'kovrel'",
      "ALTER TABLE site_portal ADD COLUMN public_site_origin TEXT NOT NULL DEFAULT ''",
      "ALTER TABLE site_portal ADD COLUMN site_page_paths_json TEXT NOT NULL DEFAULT ''",
      "ALTER TABLE site_portal ADD COLUMN leads_export_webhook_url TEXT NOT NULL DEFAULT ''",
  };
  for (const char* sql : kStatements) (void)conn.exec(sql);
}

// Despite its name this can write: the first read stores a default record and returns it. The
// connection must therefore allow writes.
std::expected<SitePortal, std::string> read_site_portal(Connection& conn) {
  ensure_site_portal_table(conn);
  auto st = conn.prepare(
      std::string("SELECT ").append(kColumns).append(" FROM site_portal WHERE id = 1"));
  if (!st) return read_error(st.error());
  auto row = st->step();
  if (!row) return read_error(row.error());
  if (!*row) {
    SitePortal fresh;
    if (auto w = write_site_portal(conn, fresh); !w) return std::unexpected(w.error());
    return fresh;
  }
  RowReader r{*st};
  SitePortal p{r.text(0), r.text(1), r.text(2), r.text(3), r.integer(4),
               r.text(5), r.text(6), r.text(7), r.text(8), r.text(9)};
  if (r.error) return read_error(*r.error);
  return p;
}

// REPLACE deletes the old row and inserts a new one, so a column left out of kColumns would fall
// back to its default at each write. Callers pass a complete record, usually one just read. The
// column count is clamped here as well, whatever the caller set.
Status write_site_portal(Connection& conn, const SitePortal& p) {
  ensure_site_portal_table(conn);
  auto written = run_write_with(
      conn,
      std::string("INSERT OR REPLACE INTO site_portal (id, ")
          .append(kColumns)
          .append(") VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"),
      [](const std::string& cause) { return "site portal write: " + cause; }, p.center_id,
      p.setup_token, p.inbox_login, p.inbox_password, clamp_columns(p.iconostasis_columns),
      p.consult_booking_url, p.booking_mode, p.public_site_origin, p.site_page_paths_json,
      p.leads_export_webhook_url);
  if (!written) return std::unexpected(written.error());
  return {};
}

std::expected<InboxCredentials, std::string> read_inbox_credentials(Connection& conn) {
  auto fail = [](const std::string& cause) { return std::unexpected("site portal: " + cause); };
  auto st = conn.prepare("SELECT inbox_login, inbox_password FROM site_portal WHERE id = 1");
  if (!st) return fail(st.error());
  auto row = st->step();
  if (!row) return fail(row.error());
  // A missing row is an error, so the caller cannot mistake it for an empty login and password.
  if (!*row) return fail("Query returned no rows");
  RowReader r{*st};
  InboxCredentials c{r.text(0), r.text(1)};
  if (r.error) return fail(*r.error);
  return c;
}

std::string random_alphanumeric(size_t n) {
  std::string out(n, '\0');
  for (char& c : out)
    c = kTokenAlphabet[secure_uniform(static_cast<uint32_t>(kTokenAlphabet.size()))];
  return out;
}

// Gives one output byte per UTF-8 character, not per input byte: "Zoë 2" becomes "zo--2", with one
// dash for the two-byte letter and one for the space. Runs of dashes are left to the caller.
std::string slugify_with_dash(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte of the same character
    if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('-');
    }
  }
  return out;
}

std::expected<SitePortal, std::string> site_portal_get(DbState& state) {
  return with_db(state, [](Connection& conn) { return read_site_portal(conn); });
}

// Values that pass their check are kept, so calling this again does not change a login or token
// already in use. The two arguments matter only while the stored centre id is invalid; later ones
// do not rename the centre.
std::expected<SitePortal, std::string> site_portal_ensure(DbState& state,
                                                          const std::string& organization_name,
                                                          const std::string& center_id) {
  return with_db(state, [&](Connection& conn) -> std::expected<SitePortal, std::string> {
    auto rec = read_site_portal(conn);
    if (!rec) return rec;
    SitePortal& p = *rec;
    // A stored centre id that the intake would refuse can never receive a lead.
    if (!is_valid_center_id(p.center_id)) {
      p.center_id = new_center_id(trim_ws(center_id), trim_ws(organization_name));
    }
    // The length is measured without outer white space, so padding does not make a short token
    // count as long enough.
    if (trim_ws(p.setup_token).size() < kSetupTokenMin) {
      p.setup_token = random_alphanumeric(kSetupTokenLen);
    }
    if (!login_usable(p.inbox_login)) {
      // The prefix and six letters or digits contain no colon, so the new login passes
      // login_usable next time.
      p.inbox_login = "inbox-" + lower_ascii(random_alphanumeric(kLoginSuffixLen));
    }
    if (trim_ws(p.inbox_password).size() < kPasswordMin) {
      p.inbox_password = random_alphanumeric(kPasswordLen);
    }
    // Goes back to the default of 3. Without this step the write would clamp a stray value to 1 or
    // 6.
    if (p.iconostasis_columns < 1 || p.iconostasis_columns > 6) p.iconostasis_columns = 3;
    if (auto w = write_site_portal(conn, p); !w) return std::unexpected(w.error());
    return rec;
  });
}

// An absent argument leaves its field alone, while a present but empty address clears it. The
// login and password checks return before the write, so a refused call stores none of its changes.
std::expected<SitePortal, std::string> site_portal_update(
    DbState& state, const std::optional<std::string>& inbox_login,
    const std::optional<std::string>& inbox_password,
    const std::optional<int64_t>& iconostasis_columns,
    const std::optional<std::string>& consult_booking_url,
    const std::optional<std::string>& booking_mode,
    const std::optional<std::string>& public_site_origin,
    const std::optional<std::string>& site_page_paths_json,
    const std::optional<std::string>& leads_export_webhook_url) {
  return with_db(state, [&](Connection& conn) -> std::expected<SitePortal, std::string> {
    auto rec = read_site_portal(conn);
    if (!rec) return rec;
    SitePortal& p = *rec;
    if (inbox_login) {
      std::string login(trim_ws(*inbox_login));
      if (login.size() < kLoginMin) return std::unexpected(std::string("inbox_login_too_short"));
      // A trimmed login of at least three bytes is not blank, so a colon is what remains for
      // login_usable to refuse, and the error says so.
      if (!login_usable(login)) return std::unexpected(std::string(kInboxLoginContainsColon));
      p.inbox_login = std::move(login);
    }
    if (inbox_password) {
      std::string password(trim_ws(*inbox_password));
      if (password.size() < kPasswordMin) {
        return std::unexpected(std::string("inbox_password_too_short"));
      }
      p.inbox_password = std::move(password);
    }
    if (iconostasis_columns) p.iconostasis_columns = clamp_columns(*iconostasis_columns);
    if (consult_booking_url) p.consult_booking_url = web_address(*consult_booking_url);
    // Any text other than "external", an empty one included, selects "kovrel".
    if (booking_mode) p.booking_mode = trim_ws(*booking_mode) == "external" ? "external" : "kovrel";
    if (public_site_origin) {
      p.public_site_origin = web_address(strip_trailing_slashes(trim_ws(*public_site_origin)));
    }
    if (site_page_paths_json) p.site_page_paths_json = std::string(trim_ws(*site_page_paths_json));
    if (leads_export_webhook_url)
      p.leads_export_webhook_url = web_address(*leads_export_webhook_url);
    // Runs after the fields are set, so it sees the new mode and origin. It also applies when the
    // mode was stored earlier: clearing the booking address in external mode fills it again from
    // the origin. The origin's end is stripped once more so that a stored trailing slash does not
    // double.
    if (p.booking_mode == "external" && is_blank(p.consult_booking_url)) {
      p.consult_booking_url = strip_trailing_slashes(p.public_site_origin) + "/consultants";
    }
    if (auto w = write_site_portal(conn, p); !w) return std::unexpected(w.error());
    return rec;
  });
}

}  // namespace kovrel
