// Where everything lives on disk: the application data folder, the profiles
// root, one folder per profile and the database paths the unlocks open.
//
//   <data>/                      school.kovrel.terminal under $XDG_DATA_HOME
//     terminal_config.json         (default ~/.local/share), or the handle's
//     installation_meta.json       data_dir_override
//     cases.sqlite(.salt)        the older single database
//     profiles/<slug>/cases.sqlite, cases.sqlite.salt, profile.json
//
// Each operation creates the folders it names and returns the exact error
// texts the commands answer with.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_handle.h"

namespace kovrel {

using PathResult = std::expected<std::filesystem::path, std::string>;

inline constexpr std::string_view kAppIdentifier = "school.kovrel.terminal";

PathResult resolve_app_data_dir(const AppHandle& app);
PathResult profiles_root(const AppHandle& app);
// 1 to 64 bytes of ASCII letters, digits, "_" and "-".
std::expected<void, std::string> validate_profile_slug(std::string_view slug);
PathResult profile_dir(const AppHandle& app, std::string_view slug);      // not created
PathResult profile_db_path(const AppHandle& app, std::string_view slug);  // folder created
PathResult legacy_db_path(const AppHandle& app);

// Sets the protected folders (core/protected_folders.h) once at start: the
// application data folder and `more`, the folders only the caller knows (the
// web view's data and cache). Error: that of resolve_app_data_dir.
std::expected<void, std::string> protect_app_data(const AppHandle& app,
                                                  std::vector<std::filesystem::path> more = {});

}  // namespace kovrel
