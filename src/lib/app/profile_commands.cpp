// Binding rows of storage, profiles and configuration.
#include "db/audit.h"
#include "db/installation_meta.h"
#include "db/org_profiles.h"
#include "db/profiles.h"
#include "db/research_id.h"
#include "db/terminal_config.h"
#include "db/unlock.h"
#include "lib/bind.h"
#include "lib/cases/schema_functions.h"

namespace kovrel {

namespace {
// The unlocks with the SQL functions the schema's triggers call.
std::expected<void, std::string> unlock(const std::string& password, AppHandle& app,
                                        DbState& state) {
  // No argument kind of a binding row yields SQL functions, so a row could not bind db_unlock
  // directly; this wrapper supplies them and leaves the row only password, app and state to read.
  return db_unlock(password, schema_functions(), app, state);
}
std::expected<void, std::string> unlock_profile(const std::string& slug,
                                                const std::string& password, AppHandle& app,
                                                DbState& state) {
  // Differs from the unlock above only in the path, which db_unlock_profile derives from the slug;
  // opening, error texts and the swap of the stored database are shared.
  return db_unlock_profile(slug, password, schema_functions(), app, state);
}

// The argument kinds of a row must follow the parameter order of its function, which is also the
// order of reading: a db_unlock_profile call without either text fails on `profileSlug`, and
// `password` is not looked at. App and State come from the call itself and are left out of the
// listed arguments. The terminal_* rows take App alone, because the registry keys are reached
// through the handle's own database state.
constexpr CommandRow kProfileRows[] = {
    {"db_unlock", bind<unlock, arg::Text<"password">, arg::App, arg::State>},
    {"db_unlock_profile",
     bind<unlock_profile, arg::Text<"profileSlug">, arg::Text<"password">, arg::App, arg::State>},
    {"db_lock", bind<db_lock, arg::State, arg::App>},
    {"db_list_profiles", bind<db_list_profiles, arg::App>},
    {"db_create_profile", bind<db_create_profile, arg::Text<"displayName">, arg::App>},
    {"db_delete_profile", bind<db_delete_profile, arg::Text<"profileSlug">, arg::App>},
    {"db_profile_is_initialized",
     bind<db_profile_is_initialized, arg::Text<"profileSlug">, arg::App>},
    {"db_is_initialized", bind<db_is_initialized, arg::App>},
    {"db_list_audit_log",
     bind<db_list_audit_log, arg::OptRecord<"filter", payloads::AuditLogListFilter>, arg::State>},
    {"db_get_org_profile", bind<db_get_org_profile, arg::State>},
    {"db_save_org_profile",
     bind<db_save_org_profile, arg::Record<"payload", payloads::OrgProfileInput>, arg::State>},
    {"db_get_specialist_profile", bind<db_get_specialist_profile, arg::State>},
    {"db_save_specialist_profile",
     bind<db_save_specialist_profile, arg::Record<"payload", payloads::SpecialistProfileInput>,
          arg::State>},
    {"terminal_get_config", bind<terminal_get_config, arg::App>},
    {"terminal_save_config",
     bind<terminal_save_config, arg::Record<"input", payloads::TerminalConfigInput>, arg::App>},
    {"installation_get_meta", bind<installation_get_meta, arg::App>},
    {"installation_save_meta",
     bind<installation_save_meta, arg::Record<"input", payloads::InstallationMetaInput>, arg::App>},
    {"research_participant_id", bind<research_participant_id, arg::App>},
};
}  // namespace

// The rows live in static storage, so the returned span outlasts the call.
std::span<const CommandRow> commands::storage_rows() { return kProfileRows; }

}  // namespace kovrel
