// The site-portal settings: the single row of `site_portal` (id 1) that ties
// the installation to the organisation's website, its three commands, and
// the inbox credentials the inbox server checks.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/json_writer.h"
#include "core/state.h"

namespace kovrel {

struct SitePortal {
  std::string center_id;
  std::string setup_token;
  std::string inbox_login;
  std::string inbox_password;
  int64_t iconostasis_columns = 3;
  std::string consult_booking_url;
  std::string booking_mode = "kovrel";
  std::string public_site_origin;
  std::string site_page_paths_json;
  std::string leads_export_webhook_url;
};
template <>
struct ResultFields<SitePortal> {
  static constexpr auto list =
      std::tuple{field("center_id", &SitePortal::center_id),
                 field("setup_token", &SitePortal::setup_token),
                 field("inbox_login", &SitePortal::inbox_login),
                 field("inbox_password", &SitePortal::inbox_password),
                 field("iconostasis_columns", &SitePortal::iconostasis_columns),
                 field("consult_booking_url", &SitePortal::consult_booking_url),
                 field("booking_mode", &SitePortal::booking_mode),
                 field("public_site_origin", &SitePortal::public_site_origin),
                 field("site_page_paths_json", &SitePortal::site_page_paths_json),
                 field("leads_export_webhook_url", &SitePortal::leads_export_webhook_url)};
};

// Helpers on a connection whose DbState lock the caller holds.
void ensure_site_portal_table(Connection& conn);
std::expected<SitePortal, std::string> read_site_portal(Connection& conn);
Status write_site_portal(Connection& conn, const SitePortal& p);

struct InboxCredentials {
  std::string login;
  std::string password;
};
// The stored login and password; "site portal: {cause}" when unreadable.
std::expected<InboxCredentials, std::string> read_inbox_credentials(Connection& conn);

// n characters drawn uniformly from A-Z, a-z and 0-9 by the secure source.
std::string random_alphanumeric(size_t n);
// One output character per input character: ASCII letters lower-cased,
// digits kept, everything else "-".
std::string slugify_with_dash(std::string_view text);

// Commands.
std::expected<SitePortal, std::string> site_portal_get(DbState& state);
std::expected<SitePortal, std::string> site_portal_ensure(DbState& state,
                                                          const std::string& organization_name,
                                                          const std::string& center_id);
std::expected<SitePortal, std::string> site_portal_update(
    DbState& state, const std::optional<std::string>& inbox_login,
    const std::optional<std::string>& inbox_password,
    const std::optional<int64_t>& iconostasis_columns,
    const std::optional<std::string>& consult_booking_url,
    const std::optional<std::string>& booking_mode,
    const std::optional<std::string>& public_site_origin,
    const std::optional<std::string>& site_page_paths_json,
    const std::optional<std::string>& leads_export_webhook_url);

}  // namespace kovrel
