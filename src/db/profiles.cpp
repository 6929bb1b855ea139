#include "db/profiles.h"

#include <algorithm>

#include "core/atomic_write.h"
#include "core/error_texts.h"
#include "core/ids.h"
#include "core/state.h"
#include "core/text_rules.h"
#include "db/app_paths.h"
#include "db/keyed_open.h"
#include "db/record_file.h"

namespace kovrel {
namespace fs = std::filesystem;
namespace {

constexpr payloads::FieldDesc kProfileMetaFields[] = {
    payloads::field<&ProfileMeta::display_name>("display_name"),
};
constexpr auto kProfileMeta = payloads::record_table("ProfileMeta", kProfileMetaFields);

constexpr std::string_view kDefaultProfileName = "Основной профиль";

bool path_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

std::string os_error(const std::error_code& ec) { return os_error_text(ec.value()); }

// Whether the open database is the file at `db_file`.
bool is_open_database(AppHandle& app, const fs::path& db_file) {
  PoisonGuard guard(*app.db);
  if (!app.db->db) return false;
  std::error_code ec;
  return fs::equivalent(app.db->db->path, db_file, ec);
}

// Moves the older single database and its salt into profiles/default, never
// overwriting what is there. While it is the open database it stays where it
// was opened (a file moved under its connection would no longer be known as
// the open profile, and a journal left by a crash would lie under the old
// name): it is moved at the first listing after the lock.
std::expected<void, std::string> move_legacy_database(AppHandle& app, const fs::path& legacy_db) {
  const auto legacy_salt = db::salt_path_for(legacy_db);
  if (!path_exists(legacy_db) && !path_exists(legacy_salt)) return {};
  if (is_open_database(app, legacy_db)) return {};
  auto dir = profile_dir(app, "default");
  if (!dir) return std::unexpected(dir.error());
  std::error_code ec;
  fs::create_directories(*dir, ec);
  if (ec) return std::unexpected("cannot create default profile dir: " + os_error(ec));
  const auto db = *dir / "cases.sqlite";
  if (path_exists(legacy_db) && !path_exists(db)) {
    fs::rename(legacy_db, db, ec);
    if (ec) return std::unexpected("cannot migrate legacy db: " + os_error(ec));
  }
  if (path_exists(legacy_salt) && !path_exists(db::salt_path_for(db))) {
    fs::rename(legacy_salt, db::salt_path_for(db), ec);
    if (ec) return std::unexpected("cannot migrate legacy salt: " + os_error(ec));
  }
  if (!path_exists(*dir / "profile.json")) return write_profile_meta(*dir, kDefaultProfileName);
  return {};
}

// The open database's file, if it lies in `folder`.
bool is_open_profile(AppHandle& app, const fs::path& folder) {
  return is_open_database(app, folder / "cases.sqlite");
}

// The database goes first, so an interrupted removal never leaves a database
// without its salt.
std::expected<void, std::string> remove_profile_folder(const fs::path& dir) {
  std::error_code ec;
  const auto db = dir / "cases.sqlite";
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    auto p = db;
    p += suffix;
    fs::remove(p, ec);
    if (ec) break;
  }
  if (!ec) fs::remove(db::salt_path_for(db), ec);
  if (!ec) fs::remove_all(dir, ec);
  if (ec) return std::unexpected("cannot delete profile dir " + dir.string() + ": " + os_error(ec));
  return {};
}

constexpr std::string_view kCreatedPrefix = "profile-";

// A folder that a creation made and was killed in before it wrote
// profile.json: named as creations name folders, holding nothing but the
// temporary file of that write. It is no profile and is not listed.
bool is_abandoned_creation(const fs::path& folder, std::string_view slug) {
  if (!slug.starts_with(kCreatedPrefix) || slug.size() == kCreatedPrefix.size()) return false;
  for (char c : slug.substr(kCreatedPrefix.size())) {
    if (c < '0' || c > '9') return false;
  }
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
    if (ec || !is_temporary_of(it->path().filename().string(), "profile.json")) return false;
  }
  return !ec;
}

}  // namespace

void to_json(OJson& j, const ProfileEntry& e) {
  j = OJson{
      {"slug", e.slug}, {"display_name", e.display_name}, {"is_initialized", e.is_initialized}};
}

std::expected<ProfileMeta, std::string> parse_profile_meta(std::string_view text) {
  return parse_record<ProfileMeta>(text, kProfileMeta);
}

std::string render_profile_meta(const ProfileMeta& meta) {
  return render_record(meta, kProfileMeta);
}

ProfileEntry read_profile_entry(const fs::path& folder, const std::string& slug) {
  ProfileEntry e{slug, slug, path_exists(db::salt_path_for(folder / "cases.sqlite"))};
  auto text = read_text_file(folder / "profile.json");
  if (!text) return e;
  if (auto meta = parse_profile_meta(*text)) e.display_name = std::move(meta->display_name);
  return e;
}

std::expected<void, std::string> write_profile_meta(const fs::path& folder,
                                                    std::string_view display_name) {
  auto text = render_profile_meta(ProfileMeta{std::string(trim_ws(display_name))});
  if (auto r = write_file_atomic(folder / "profile.json", text); !r) {
    return std::unexpected("cannot write profile meta: " + r.error());
  }
  return {};
}

void sort_profiles_by_display_name(std::vector<ProfileEntry>& entries) {
  std::stable_sort(
      entries.begin(), entries.end(), [](const ProfileEntry& a, const ProfileEntry& b) {
        return a.display_name < b.display_name;  // char_traits<char> compares bytes as unsigned
      });
}

std::expected<std::vector<ProfileEntry>, std::string> db_list_profiles(AppHandle& app) {
  auto legacy = legacy_db_path(app);
  if (!legacy) return std::unexpected(legacy.error());
  if (auto moved = move_legacy_database(app, *legacy); !moved) {
    return std::unexpected(moved.error());
  }
  auto root = profiles_root(app);
  if (!root) return std::unexpected(root.error());
  std::error_code ec;
  fs::directory_iterator it(*root, ec);
  if (ec)
    return std::unexpected("cannot read profiles dir " + root->string() + ": " + os_error(ec));
  std::vector<ProfileEntry> out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return std::unexpected("cannot read profile entry: " + os_error(ec));
    std::error_code st_ec;
    if (!it->is_directory(st_ec)) continue;  // follows links
    std::string name = it->path().filename().string();
    if (!validate_profile_slug(name) || is_abandoned_creation(it->path(), name)) continue;
    out.push_back(read_profile_entry(it->path(), name));
  }
  if (ec) return std::unexpected("cannot read profile entry: " + os_error(ec));
  sort_profiles_by_display_name(out);
  return out;
}

std::expected<ProfileEntry, std::string> db_create_profile(const std::string& display_name,
                                                           AppHandle& app) {
  auto name = trim_ws(display_name);
  if (name.size() < 2) return std::unexpected(std::string("profile display name is too short"));
  if (name.size() > 80) return std::unexpected(std::string(kProfileNameTooLong));
  // A folder that already exists belongs to another profile: take the next
  // number instead of writing into it.
  uint64_t stamp = now_unix_nanos();
  for (int attempt = 0;; ++attempt, ++stamp) {
    std::string slug = std::string(kCreatedPrefix) + std::to_string(stamp);
    auto dir = profile_dir(app, slug);
    if (!dir) return std::unexpected(dir.error());
    std::error_code ec;
    bool created = fs::create_directory(*dir, ec);
    if (ec) {
      return std::unexpected("cannot create profile dir " + dir->string() + ": " + os_error(ec));
    }
    if (!created) {
      if (attempt < 1000) continue;
      return std::unexpected("cannot create profile dir " + dir->string() + ": " +
                             os_error_text(EEXIST));
    }
    if (auto w = write_profile_meta(*dir, name); !w) {
      fs::remove_all(*dir, ec);  // the folder made just now, so nothing is listed
      return std::unexpected(w.error());
    }
    return read_profile_entry(*dir, slug);
  }
}

std::expected<void, std::string> db_delete_profile(const std::string& slug, AppHandle& app) {
  if (auto v = validate_profile_slug(slug); !v) return v;
  auto dir = profile_dir(app, slug);
  if (!dir) return std::unexpected(dir.error());
  if (!path_exists(*dir)) return {};
  if (is_open_profile(app, *dir)) {
    return std::unexpected(std::string("cannot delete the open profile; lock it first"));
  }
  return remove_profile_folder(*dir);
}

std::expected<bool, std::string> db_profile_is_initialized(const std::string& slug,
                                                           AppHandle& app) {
  auto db = profile_db_path(app, slug);
  if (!db) return std::unexpected(db.error());
  return path_exists(db::salt_path_for(*db));
}

std::expected<bool, std::string> db_is_initialized(AppHandle& app) {
  auto db = legacy_db_path(app);
  if (!db) return std::unexpected(db.error());
  return path_exists(db::salt_path_for(*db));
}

}  // namespace kovrel
