// Profiles: one folder per profile under the profiles root, described by
// its profile.json, and the five commands of the profile gate. None of them
// opens a database; db_delete_profile only looks at which one is open.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_handle.h"
#include "core/json.h"

namespace kovrel {

// profile.json: {"display_name": ...}.
struct ProfileMeta {
  std::string display_name;
};

struct ProfileEntry {
  std::string slug;
  std::string display_name;     // profile.json's name, else the slug
  bool is_initialized = false;  // the database's salt file exists
};
void to_json(OJson& j, const ProfileEntry& e);

std::expected<ProfileMeta, std::string> parse_profile_meta(std::string_view text);
std::string render_profile_meta(const ProfileMeta& meta);

ProfileEntry read_profile_entry(const std::filesystem::path& folder, const std::string& slug);
std::expected<void, std::string> write_profile_meta(const std::filesystem::path& folder,
                                                    std::string_view display_name);
// Stable, by the UTF-8 bytes of display_name.
void sort_profiles_by_display_name(std::vector<ProfileEntry>& entries);

std::expected<std::vector<ProfileEntry>, std::string> db_list_profiles(AppHandle& app);
std::expected<ProfileEntry, std::string> db_create_profile(const std::string& display_name,
                                                           AppHandle& app);
std::expected<void, std::string> db_delete_profile(const std::string& slug, AppHandle& app);
std::expected<bool, std::string> db_profile_is_initialized(const std::string& slug, AppHandle& app);
std::expected<bool, std::string> db_is_initialized(AppHandle& app);

}  // namespace kovrel
