// Binding rows of storage, profiles and configuration.
#include "db/installation_meta.h"
#include "db/profiles.h"
#include "db/terminal_config.h"
#include "db/unlock.h"
#include "lib/bind.h"

namespace kovrel {

namespace {
// A row names the command, its handler and one source for each handler parameter, in the handler's
// own order. installation_get_meta takes only an AppHandle and so lists arg::App alone; a changed
// handler signature needs its row changed too.
constexpr CommandRow kRows[] = {
    {"db_unlock", bind<db_unlock, arg::Text<"password">, arg::App, arg::State>},
    {"db_unlock_profile", bind<db_unlock_profile, arg::Text<"profileSlug">, arg::Text<"password">,
                               arg::App, arg::State>},
    {"db_lock", bind<db_lock, arg::State, arg::App>},
    {"db_list_profiles", bind<db_list_profiles, arg::App>},
    {"db_create_profile", bind<db_create_profile, arg::Text<"displayName">, arg::App>},
    {"db_delete_profile", bind<db_delete_profile, arg::Text<"profileSlug">, arg::App>},
    {"db_profile_is_initialized",
     bind<db_profile_is_initialized, arg::Text<"profileSlug">, arg::App>},
    {"db_is_initialized", bind<db_is_initialized, arg::App>},
    {"terminal_get_config", bind<terminal_get_config, arg::App>},
    {"installation_get_meta", bind<installation_get_meta, arg::App>},
};
}  // namespace

// The span points into kRows, which has static storage, so it stays valid for the whole run.
std::span<const CommandRow> commands::storage_rows() { return kRows; }

}  // namespace kovrel
