/*
 * Loads, checks and saves the installation's configuration record, a JSON file, while the registry
 * settings in effect live in the open profile's database. Reads lay the database's three registry
 * values over the ones in the file. A save validates the input, builds a whole new record from it
 * and the stored one, then writes registry rows and file inside one transaction, restoring the
 * file if the commit fails. The file's own registry values are carried through saves unchanged,
 * because take_installation_registry hands them to a profile that still waits for them.
 */
#include "db/terminal_config.h"

#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/profile_registry.h"
#include "db/record_file.h"

namespace kovrel {
namespace {

using payloads::defaulted;
using payloads::field;
using C = TerminalConfig;
// One table drives both parsing and rendering, so a member without an entry here is neither read
// from the file nor written to it.
constexpr payloads::FieldDesc kConfigFields[] = {
    field<&C::terminal_user_id>("terminal_user_id"),
    field<&C::edition>("edition"),
    field<&C::mode>("mode"),
    defaulted<&C::workspace_preset>("workspace_preset"),
    field<&C::org_type>("org_type"),
    field<&C::manager_scope>("manager_scope"),
    field<&C::job_title>("job_title"),
    field<&C::child_invite_code>("child_invite_code"),
    field<&C::parent_invite_code>("parent_invite_code"),
    field<&C::parent_invite_in>("parent_invite_in"),
    field<&C::child_invite_in>("child_invite_in"),
    field<&C::consumer_app>("consumer_app"),
    field<&C::enabled_modules>("enabled_modules"),
    defaulted<&C::registry_enabled>("registry_enabled"),
    defaulted<&C::research_contribution_enabled>("research_contribution_enabled"),
    field<&C::research_contribution_consented_at>("research_contribution_consented_at"),
    field<&C::research_contribution_consent_version>("research_contribution_consent_version"),
    field<&C::research_contribution_last_period_key>("research_contribution_last_period_key"),
    defaulted<&C::registry_vault_initialized>("registry_vault_initialized"),
    field<&C::registry_recovery_key_hash>("registry_recovery_key_hash"),
    field<&C::onboarding_complete>("onboarding_complete"),
    field<&C::created_at>("created_at"),
    field<&C::updated_at>("updated_at"),
};
// The 23 is the number of entries in kConfigFields and has to change with it.
constexpr RecordFile<TerminalConfig, 23> kConfigFile{
    payloads::record_table("TerminalConfig", kConfigFields), "terminal_config.json",
    "terminal config"};

RegistrySettings registry_part(const TerminalConfig& c) {
  return {c.registry_enabled, c.registry_vault_initialized, c.registry_recovery_key_hash};
}

// Takes the record by value, so a caller that passes an lvalue keeps its own copy with the file's
// registry values.
TerminalConfig with_registry(TerminalConfig c, const RegistrySettings& s) {
  c.registry_enabled = s.registry_enabled;
  c.registry_vault_initialized = s.registry_vault_initialized;
  c.registry_recovery_key_hash = s.registry_recovery_key_hash;
  return c;
}

// The open profile's settings; none while no profile is open.
std::expected<RegistrySettings, std::string> open_profile_registry(Connection* conn) {
  // No profile is not an error: callers get default settings, never the values the file still
  // holds.
  if (!conn) return RegistrySettings{};
  return read_registry_settings(*conn);
}

// A file replaced by a save whose commit then failed, as it was before
// (none: removed). A failure here leaves the saved file; the save's error
// is answered either way.
void put_back(const std::filesystem::path& file, const std::optional<std::string>& previous) {
  if (previous) {
    (void)write_file_atomic(file, *previous);
  } else {
    // The error_code overload keeps a failed removal from throwing, so the save can still return
    // its own error.
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
}

}  // namespace

void to_json(OJson& j, const TerminalConfig& c) { payloads::write_with(j, c, kConfigFile.table); }

std::expected<TerminalConfig, std::string> parse_terminal_config(std::string_view text) {
  return parse_record<TerminalConfig>(text, kConfigFile.table);
}

std::string render_terminal_config(const TerminalConfig& c) {
  return render_record(c, kConfigFile.table);
}

std::expected<std::optional<TerminalConfig>, std::string> terminal_get_config(AppHandle& app) {
  auto stored = kConfigFile.load(app);
  // A load error and a missing file both return as they are, before the database is touched;
  // registry values are only laid over a record that exists.
  if (!stored || !*stored) return stored;
  auto registry = with_db_if_open(*app.db, open_profile_registry);
  if (!registry) return std::unexpected(registry.error());
  return with_registry(std::move(**stored), *registry);
}

std::expected<void, std::string> take_installation_registry(Connection& conn,
                                                            const AppHandle& app) {
  auto waits = takes_installation_registry(conn);
  if (!waits) return std::unexpected(waits.error());
  // A profile that does not wait keeps its own settings, and the file is not even loaded.
  if (!*waits) return {};
  // A file that cannot be read or parsed holds no values to take: the
  // profile opens all the same and keeps waiting for a readable file (the
  // configuration commands name the fault); the file stays as it is.
  auto stored = kConfigFile.load(app);
  if (!stored) return {};
  // A missing file differs from an unreadable one: it loads as empty, and the profile is handed
  // default settings.
  return take_registry_settings(conn, *stored ? registry_part(**stored) : RegistrySettings{});
}

// Any mode other than "manager" maps to "specialist"; "educator_lite" is only ever reached by
// sending it explicitly.
std::string_view default_workspace_preset(std::string_view mode) {
  return mode == "manager" ? "manager" : "specialist";
}

// Every input check comes before the first write, so a rejected input leaves file and database as
// they were.
std::expected<TerminalConfig, std::string> terminal_save_config(
    const payloads::TerminalConfigInput& in, AppHandle& app) {
  auto stored = kConfigFile.load(app);  // the file as it is, not the profile's view of it
  if (!stored) return std::unexpected(stored.error());
  // Taken once, so a first save stores the same text in created_at and updated_at.
  const std::string now = now_unix_text();

  auto mode = require_text(in.mode, "mode", 32);
  if (!mode) return std::unexpected(mode.error());
  if (*mode != "manager" && *mode != "specialist") {
    return std::unexpected(std::string("mode must be specialist or manager"));
  }
  auto child_invite_code = require_text(in.child_invite_code, "child_invite_code", 64);
  if (!child_invite_code) return std::unexpected(child_invite_code.error());
  auto job_title = require_text(in.job_title, "job_title", 120);
  if (!job_title) return std::unexpected(job_title.error());
  auto edition = require_text(in.edition, "edition", 16);
  if (!edition) return std::unexpected(edition.error());
  std::string preset =
      trimmed_or_none(in.workspace_preset).value_or(std::string(default_workspace_preset(*mode)));
  if (preset != "educator_lite" && preset != "specialist" && preset != "manager") {
    return std::unexpected(
        std::string("workspace_preset must be manager, specialist, or educator_lite"));
  }

  // Without a stored file this is a default record, so the fallbacks to `old` below need no
  // separate first-save case.
  const TerminalConfig old = stored->value_or(TerminalConfig{});
  TerminalConfig c;
  // The id is created on the first save and carried over by each later one; the input has no say
  // in it.
  c.terminal_user_id = *stored ? old.terminal_user_id : new_id("term_");
  c.edition = std::move(*edition);
  c.mode = std::move(*mode);
  c.workspace_preset = std::move(preset);
  c.org_type = trimmed_or_none(in.org_type);
  c.manager_scope = trimmed_or_none(in.manager_scope);
  c.job_title = std::move(*job_title);
  c.child_invite_code = std::move(*child_invite_code);
  c.parent_invite_code = trimmed_or_none(in.parent_invite_code);
  c.parent_invite_in = trimmed_or_none(in.parent_invite_in);
  c.child_invite_in = trimmed_or_none(in.child_invite_in);
  c.consumer_app = trimmed_or_none(in.consumer_app);
  c.enabled_modules = in.enabled_modules;
  // The file keeps the registry values the installation held before they
  // became the profile's.
  c.registry_enabled = old.registry_enabled;
  c.registry_vault_initialized = old.registry_vault_initialized;
  c.registry_recovery_key_hash = old.registry_recovery_key_hash;
  // Research consent: withdrawn clears its texts; otherwise given texts
  // replace the stored ones as sent.
  c.research_contribution_enabled =
      in.research_contribution_enabled.value_or(old.research_contribution_enabled);
  // Sending false makes both sides false, so the three texts stay at the new record's defaults.
  // Leaving the switch out while the stored one is false makes the right side true, so the stored
  // texts survive.
  if (c.research_contribution_enabled || !in.research_contribution_enabled) {
    // An empty string counts as given and replaces the stored text; only an absent value keeps it.
    auto pick = [](const std::optional<std::string>& given,
                   const std::optional<std::string>& kept) { return given ? given : kept; };
    c.research_contribution_consented_at =
        pick(in.research_contribution_consented_at, old.research_contribution_consented_at);
    c.research_contribution_consent_version =
        pick(in.research_contribution_consent_version, old.research_contribution_consent_version);
    c.research_contribution_last_period_key =
        pick(in.research_contribution_last_period_key, old.research_contribution_last_period_key);
  }
  c.onboarding_complete = true;
  c.created_at = *stored ? old.created_at : now;
  c.updated_at = now;

  return with_db_if_open(
      *app.db, [&](Connection* conn) -> std::expected<TerminalConfig, std::string> {
        if (!conn) {
          // With no profile open only the file is written, and the answer carries default registry
          // settings, just as terminal_get_config would report them in that state.
          if (auto w = kConfigFile.store(app, c); !w) return std::unexpected(w.error());
          return with_registry(c, RegistrySettings{});
        }
        auto kept = read_registry_settings(*conn);
        if (!kept) return std::unexpected(kept.error());
        // The switch is the input's; the vault state and the hash stay
        // unless given, and a blank hash clears it.
        RegistrySettings next{
            in.registry_enabled,
            in.registry_vault_initialized.value_or(kept->registry_vault_initialized),
            kept->registry_recovery_key_hash};
        // Absent keeps the stored hash, a blank text such as "  " clears it, and anything else is
        // stored exactly as sent, without trimming.
        if (in.registry_recovery_key_hash) {
          next.registry_recovery_key_hash = is_blank(*in.registry_recovery_key_hash)
                                                ? std::nullopt
                                                : in.registry_recovery_key_hash;
        }
        // The file as it is, to put back if the commit fails after it was replaced.
        auto file = kConfigFile.path(app);
        // Finding the path and reading the old bytes happen before the transaction, so a failure
        // in either returns with nothing changed.
        if (!file) return std::unexpected(file.error());
        std::optional<std::string> previous;
        if (*stored) {
          // The raw bytes are kept rather than the parsed record, so put_back restores the exact
          // text instead of a fresh rendering.
          auto bytes = read_text_file(*file);
          if (!bytes) return std::unexpected(bytes.error());
          previous = std::move(*bytes);
        }
        // Set only after the store succeeded. If the registry write or the store itself fails, it
        // stays false and put_back is not run on a file this save did not replace.
        bool replaced = false;
        // The file goes last because a rollback cannot undo it: a failed registry write then never
        // reaches the file, and only the commit can still fail after the replacement.
        auto written = in_transaction(*conn, [&]() -> Status {
          if (auto r = write_registry_settings(*conn, next); !r) return r;
          if (auto r = kConfigFile.store(app, c); !r) return r;
          replaced = true;
          return {};
        });
        if (!written) {
          if (replaced) put_back(*file, previous);
          return std::unexpected(written.error());
        }
        // The record in `c` holds the file's older registry values, so the answer is overlaid with
        // what was just committed.
        return with_registry(c, next);
      });
}

}  // namespace kovrel
