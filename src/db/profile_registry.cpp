/*
 * Reads and writes the row with id 1 of profile_registry. Both writers hand their own SQL to
 * store_settings, which binds the same three values, so ?1, ?2 and ?3 must keep one meaning in
 * both statements. Both also set takes_installation_values to 0, so after an ordinary save a later
 * take changes nothing.
 */
#include "db/profile_registry.h"

namespace kovrel {
namespace {

constexpr const char* kReadFailed = "sqlite read profile_registry failed: ";
constexpr const char* kSaveFailed = "sqlite save profile_registry failed: ";

Status store_settings(Connection& conn, const RegistrySettings& s, const char* sql) {
  auto st = conn.prepare(sql);
  if (!st) return std::unexpected(kSaveFailed + st.error());
  st->bind(1, s.registry_enabled).bind(2, s.registry_vault_initialized);
  st->bind(3, s.registry_recovery_key_hash);
  if (auto r = st->exec(); !r) return std::unexpected(kSaveFailed + r.error());
  return {};
}

}  // namespace

std::expected<RegistrySettings, std::string> read_registry_settings(Connection& conn) {
  auto st = conn.prepare(
      "SELECT registry_enabled, registry_vault_initialized, registry_recovery_key_hash "
      "FROM profile_registry WHERE id = 1");
  if (!st) return std::unexpected(kReadFailed + st.error());
  auto row = st->step();
  if (!row) return std::unexpected(kReadFailed + row.error());
  // A missing row is no error: it reads as both flags false and no hash.
  if (!*row) return RegistrySettings{};
  return RegistrySettings{st->int64(0) != 0, st->int64(1) != 0, st->opt_text(2)};
}

// The upsert works whether or not row 1 exists, and replaces all three settings together.
Status write_registry_settings(Connection& conn, const RegistrySettings& settings) {
  return store_settings(
      conn, settings,
      "INSERT INTO profile_registry (id, registry_enabled, registry_vault_initialized, "
      "registry_recovery_key_hash, takes_installation_values) VALUES (1, ?1, ?2, ?3, 0) "
      "ON CONFLICT (id) DO UPDATE SET registry_enabled = excluded.registry_enabled, "
      "registry_vault_initialized = excluded.registry_vault_initialized, "
      "registry_recovery_key_hash = excluded.registry_recovery_key_hash, "
      "takes_installation_values = 0");
}

std::expected<bool, std::string> takes_installation_registry(Connection& conn) {
  auto st = conn.prepare("SELECT takes_installation_values FROM profile_registry WHERE id = 1");
  if (!st) return std::unexpected(kReadFailed + st.error());
  auto row = st->step();
  if (!row) return std::unexpected(kReadFailed + row.error());
  // Column 0 is read only when a row was found; without one the answer is false.
  return *row && st->int64(0) != 0;
}

// The flag is tested and cleared in one statement, so a repeated call matches no row, keeps the
// stored settings and still returns success.
Status take_registry_settings(Connection& conn, const RegistrySettings& installation) {
  return store_settings(
      conn, installation,
      "UPDATE profile_registry SET registry_enabled = ?1, "
      "registry_vault_initialized = ?2, registry_recovery_key_hash = ?3, "
      "takes_installation_values = 0 WHERE id = 1 AND takes_installation_values = 1");
}

}  // namespace kovrel
