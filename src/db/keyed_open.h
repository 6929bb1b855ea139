// Opening a profile database with its master password.
//
// The key is never stored: each open reads (or first writes) the 16-byte
// salt file beside the database, derives a 32-byte key with Argon2id
// (version 0x13, 64 MiB, 3 passes, 4 lanes on 4 threads), keys SQLCipher with
// it in raw form, proves the key on the first read, switches foreign keys on,
// sizes the page cache (kPageCacheKiB), migrates, and wipes every buffer that held the key or its
// hex text before returning. Files stay in SQLCipher 4's default format: no other cipher setting is
// touched.
#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/sqlite.h"
#include "core/state.h"

namespace kovrel::db {

struct DbOpenError {
  enum class Kind {
    invalid_master_password,
    salt_io,
    malformed_salt,
    sqlite,
    argon2,
    salt_missing,  // a non-empty database whose salt file is gone
    newer_schema,  // schema_migrations records a version this build does not know
  };
  Kind kind;
  std::string cause;    // salt_io, sqlite, argon2: the failing layer's text
  size_t expected = 0;  // malformed_salt: always 16
  size_t actual = 0;    // malformed_salt: the file's length
};

// "invalid master password", "salt file IO error: {}", "malformed salt file
// (expected {} bytes, got {})", "sqlite error: {}", "argon2 error: {}",
// "salt file missing for existing database", and for newer_schema the
// text to show as it is (db::kNewerSchema).
std::string display(const DbOpenError& e);

// The connection's page cache. Pages stay decrypted in it across commands,
// so reads that pass over the same tables again (the case list, the
// dashboard's figures) read and decrypt each page once while the profile is
// open, not on every call; SQLite's default of 2 MiB holds a fraction of a
// large profile's case table. 64 MiB holds what the specialist dashboard
// reads of 5,000 cases and 100,000 visits (about 40 MiB); memory is taken
// only as pages are read.
inline constexpr int kPageCacheKiB = 64 * 1024;

inline constexpr size_t kSaltBytes = 16;
inline constexpr size_t kKeyBytes = 32;
using Salt = std::array<unsigned char, kSaltBytes>;

// PRAGMA key = "x'<64 hex digits>'";  and its terminating NUL.
inline constexpr size_t kKeyStatementBytes = 16 + 2 * kKeyBytes + 3 + 1;

// Every buffer that holds the key, or text made from it, during one open.
// open_database leaves all of them zero, on success and on every failure;
// callers (tests) may supply their own to check that.
struct KeyScratch {
  std::array<unsigned char, kKeyBytes> key{};
  std::array<char, 2 * kKeyBytes> hex{};
  std::array<char, kKeyStatementBytes> statement{};
  bool all_zero() const;
};

// `db` + ".salt" (cases.sqlite gives cases.sqlite.salt).
std::filesystem::path salt_path_for(const std::filesystem::path& db);

std::expected<Salt, DbOpenError> load_or_create_salt(const std::filesystem::path& salt_path);
// What one key derivation costs (Argon2id). Every profile the application
// keeps is keyed at kProfileKeyCost; a profile keyed at another cost opens at
// that cost only.
struct KeyDerivationCost {
  uint32_t passes;
  uint32_t memory_kib;
  uint32_t lanes;
};
inline constexpr KeyDerivationCost kProfileKeyCost{3, 64 * 1024, 4};
inline constexpr KeyDerivationCost kThrowawayKeyCost{1, 8 * 1024, 1};

// Keys every profile from now on at kThrowawayKeyCost: for a test tool whose
// data folders are made for one test and thrown away (the page's end-to-end
// server, when asked to). The application never calls it; call it before
// any profile opens.
void use_throwaway_key_cost();

// Argon2id of the password's bytes as given (no trimming, no normalisation).
std::expected<void, DbOpenError> derive_database_key(std::string_view password, const Salt& salt,
                                                     std::span<unsigned char, kKeyBytes> key);
// Opens `db` keyed with scratch.key and proves the key; SQLITE_NOTADB on the
// first read means the key is wrong.
std::expected<Connection, DbOpenError> open_keyed_connection(const std::filesystem::path& db,
                                                             KeyScratch& scratch);

// `functions`: the SQL functions the schema's triggers call (see
// db::migrate). A database of a newer schema is refused (newer_schema) before
// anything is written.
std::expected<DbHandle, DbOpenError> open_database(const std::filesystem::path& db,
                                                   std::string_view password,
                                                   std::span<const SqlFunction> functions,
                                                   KeyScratch& scratch);
std::expected<DbHandle, DbOpenError> open_database(const std::filesystem::path& db,
                                                   std::string_view password,
                                                   std::span<const SqlFunction> functions);

}  // namespace kovrel::db
