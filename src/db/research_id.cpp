/*
 * Derives a stable identifier for the configured terminal user by keying an HMAC-SHA-256 with a
 * salt kept in the application data folder. The configuration is read first, so nothing is created
 * when there is no user id. The salt is then loaded, or made and saved on the first call, under a
 * mutex shared by all callers. The same salt file and user id give the same result at each call; a
 * new salt would change it.
 */
#include "db/research_id.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <mutex>

#include "core/atomic_write.h"
#include "core/ids.h"
#include "db/app_paths.h"
#include "db/terminal_config.h"

namespace kovrel {
namespace {

// Accepts exactly the form that load_or_create_salt writes. Upper-case digits are refused, since
// the text itself is the HMAC key and a change of case would give another id.
bool is_hex64(std::string_view s) {
  if (s.size() != 64) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The salt file as written, without a line end or trailing blanks an editor may have added.
std::string without_line_end(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

// Makes the look for the file and its creation one step for the threads of this process. Without
// it two first calls could each make a salt, and one would return an id under a salt that the
// other then replaced.
std::mutex salt_mutex;

// Puts the salt into `salt` as 64 hexadecimal characters. After an error the content of `salt`
// isn't to be used, as it may hold the damaged text.
std::expected<void, std::string> load_or_create_salt(const AppHandle& app, std::string& salt) {
  auto dir = resolve_app_data_dir(app);
  if (!dir) return std::unexpected(dir.error());
  const auto path = *dir / kResearchSaltFile;
  std::lock_guard lock(salt_mutex);
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    auto text = read_file(path);
    if (!text) return std::unexpected("cannot read research salt: " + text.error());
    // The file is written with a line feed at its end, so the text must be trimmed before its
    // length is checked.
    salt = without_line_end(*text);
    if (!is_hex64(salt)) return std::unexpected(std::string("research salt file is damaged"));
    return {};
  }
  // 32 bytes become 64 digits, the length is_hex64 demands at the next load.
  std::array<unsigned char, 32> bytes{};
  secure_random(bytes);
  salt = hex_lower(bytes);
  // A salt that couldn't be saved is an error and isn't used, as the next call would make another
  // one and so a different id.
  if (auto w = write_file_atomic(path, salt + "\n"); !w) {
    return std::unexpected("cannot write research salt: " + w.error());
  }
  return {};
}

}  // namespace

std::expected<std::string, std::string> research_participant_id(AppHandle& app) {
  auto cfg = terminal_get_config(app);
  if (!cfg) return std::unexpected(cfg.error());
  // Two cases count as missing: no configuration at all, and one whose user id is empty.
  if (!*cfg || (*cfg)->terminal_user_id.empty()) {
    return std::unexpected(std::string("terminal configuration missing"));
  }
  std::string salt;
  if (auto loaded = load_or_create_salt(app, salt); !loaded) return std::unexpected(loaded.error());
  const std::string user = (*cfg)->terminal_user_id;
  // Sized for the largest digest OpenSSL can produce; HMAC reports in `len` how much it used, 32
  // bytes for SHA-256.
  std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
  unsigned int len = 0;
  // The key is the salt's 64 characters as text, not the 32 bytes they stand for. Decoding them
  // first would change every id given out so far.
  HMAC(EVP_sha256(), salt.data(), static_cast<int>(salt.size()),
       reinterpret_cast<const unsigned char*>(user.data()), user.size(), mac.data(), &len);
  // Only the first `len` bytes are the digest; the rest of the buffer is padding. 32 bytes give 64
  // digits.
  return hex_lower(std::span<const unsigned char>(mac.data(), len));
}

}  // namespace kovrel
