#include "db/keyed_open.h"

#include <argon2.h>
#include <openssl/crypto.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <system_error>

#include "core/atomic_write.h"
#include "core/ids.h"
#include "db/migrations.h"

namespace kovrel::db {
namespace {

// Shared by the whole process, and nothing here sets it back. The cost is part of the derivation,
// so a database made under one cost does not open under the other.
std::atomic<bool> throwaway_cost{false};

DbOpenError salt_io(std::string cause) { return {DbOpenError::Kind::salt_io, std::move(cause)}; }
DbOpenError sqlite_error(std::string cause) {
  return {DbOpenError::Kind::sqlite, std::move(cause)};
}

std::expected<void, DbOpenError> create_parent(const std::filesystem::path& p) {
  // A bare file name has no parent, and there is nothing to create.
  if (!p.has_parent_path()) return {};
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  if (ec) return std::unexpected(salt_io(os_error_text(ec.value())));
  return {};
}

// A database file that already holds data (not absent, not empty).
bool holds_data(const std::filesystem::path& db) {
  std::error_code ec;
  auto st = std::filesystem::status(db, ec);
  if (ec || !std::filesystem::exists(st)) return false;
  // Anything but a regular file counts as data, and so does a file whose size cannot be read: in
  // doubt, no new salt is made for it.
  if (!std::filesystem::is_regular_file(st)) return true;
  auto size = std::filesystem::file_size(db, ec);
  return ec || size > 0;
}

std::string engine_message(sqlite3* h, int rc) {
  // SQLite may fail to open without giving a handle; the text then comes from the code alone.
  const char* msg = h ? sqlite3_errmsg(h) : nullptr;
  return msg ? msg : sqlite3_errstr(rc);
}

template <class T>
void wipe(T& buffer) {
  // sizeof is the byte count only for a type holding its elements inline, such as std::array; for
  // a vector it would be the size of the object. OPENSSL_cleanse is used because a plain memset
  // before the end of a lifetime may be optimized away.
  OPENSSL_cleanse(buffer.data(), sizeof(buffer));
}

void wipe_all(KeyScratch& s) {
  wipe(s.key);
  wipe(s.hex);
  wipe(s.statement);
}

}  // namespace

std::string display(const DbOpenError& e) {
  using K = DbOpenError::Kind;
  switch (e.kind) {
    case K::invalid_master_password:
      return "invalid master password";
    case K::salt_io:
      return "salt file IO error: " + e.cause;
    case K::malformed_salt:
      return "malformed salt file (expected " + std::to_string(e.expected) + " bytes, got " +
             std::to_string(e.actual) + ")";
    case K::sqlite:
      return "sqlite error: " + e.cause;
    case K::argon2:
      return "argon2 error: " + e.cause;
    case K::salt_missing:
      return "salt file missing for existing database";
    case K::newer_schema:
      return std::string(kNewerSchema);
  }
  return "database open failed";
}

bool KeyScratch::all_zero() const {
  auto zero = [](const auto& b) {
    return std::all_of(b.begin(), b.end(), [](auto c) { return c == 0; });
  };
  return zero(key) && zero(hex) && zero(statement);
}

std::filesystem::path salt_path_for(const std::filesystem::path& db) {
  auto p = db;
  // Appends to the full name, so cases.sqlite gives cases.sqlite.salt; replace_extension would
  // give cases.salt.
  p += ".salt";
  return p;
}

std::expected<Salt, DbOpenError> load_or_create_salt(const std::filesystem::path& salt_path) {
  std::error_code ec;
  if (std::filesystem::exists(salt_path, ec)) {
    auto bytes = read_file(salt_path);
    if (!bytes) return std::unexpected(salt_io(bytes.error()));
    // A salt of the wrong length is reported, not replaced: another salt means another key, and
    // the existing database would no longer open.
    if (bytes->size() != kSaltBytes) {
      return std::unexpected(
          DbOpenError{DbOpenError::Kind::malformed_salt, {}, kSaltBytes, bytes->size()});
    }
    Salt salt;
    std::copy(bytes->begin(), bytes->end(), salt.begin());
    return salt;
  }
  if (auto r = create_parent(salt_path); !r) return std::unexpected(r.error());
  Salt salt;
  secure_random(salt);
  std::string_view bytes(reinterpret_cast<const char*>(salt.data()), salt.size());
  // The salt is stored before it is returned, so no database is ever encrypted under a salt that
  // exists only in memory.
  if (auto r = write_file_atomic(salt_path, bytes); !r) return std::unexpected(salt_io(r.error()));
  return salt;
}

void use_throwaway_key_cost() { throwaway_cost.store(true); }

std::expected<void, DbOpenError> derive_database_key(std::string_view password, const Salt& salt,
                                                     std::span<unsigned char, kKeyBytes> key) {
  // Zeroed, so no secret or associated data enters the hash and Argon2 uses its own allocator.
  argon2_context ctx{};
  ctx.out = key.data();
  ctx.outlen = kKeyBytes;
  ctx.pwd = reinterpret_cast<uint8_t*>(const_cast<char*>(password.data()));
  ctx.pwdlen = static_cast<uint32_t>(password.size());
  ctx.salt = const_cast<uint8_t*>(salt.data());
  ctx.saltlen = kSaltBytes;
  const KeyDerivationCost& cost = throwaway_cost.load() ? kThrowawayKeyCost : kProfileKeyCost;
  ctx.t_cost = cost.passes;
  ctx.m_cost = cost.memory_kib;
  // Lanes change the resulting key; threads only change how fast it is computed.
  ctx.lanes = cost.lanes;
  ctx.threads = cost.lanes;
  ctx.version = ARGON2_VERSION_13;
  ctx.flags = ARGON2_DEFAULT_FLAGS;
  // The full length is compared because pwdlen has 32 bits: a password of 2^32 + 8 bytes would
  // otherwise be hashed as its first 8.
  int rc =
      password.size() > ARGON2_MAX_PWD_LENGTH ? ARGON2_PWD_TOO_LONG : argon2_ctx(&ctx, Argon2_id);
  if (rc != ARGON2_OK) {
    OPENSSL_cleanse(key.data(), key.size());
    return std::unexpected(DbOpenError{DbOpenError::Kind::argon2, argon2_error_message(rc)});
  }
  return {};
}

std::expected<Connection, DbOpenError> open_keyed_connection(const std::filesystem::path& db,
                                                             KeyScratch& s) {
  if (auto r = create_parent(db); !r) return std::unexpected(r.error());
  sqlite3* h = nullptr;
  // NOMUTEX leaves out SQLite's own locking of the connection, so callers must not use it from two
  // threads at once; with_db's lock ensures that for the stored one.
  int rc = sqlite3_open_v2(
      db.c_str(), &h,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  Connection conn(h);  // closes on every failure below
  // A failed open may still yield a handle, so the message is read while conn keeps it alive.
  if (rc != SQLITE_OK) return std::unexpected(sqlite_error(engine_message(h, rc)));
  sqlite3_extended_result_codes(h, 1);
  // Waits up to 5000 ms for another connection's lock before a statement fails as busy.
  if (rc = sqlite3_busy_timeout(h, 5000); rc != SQLITE_OK) {
    return std::unexpected(sqlite_error(engine_message(h, rc)));
  }

  // The key text and statement are built in place, in buffers wiped by the caller.
  static constexpr char kDigits[] = "0123456789abcdef";
  // High half first: the byte 0xA7 becomes "a7".
  for (size_t i = 0; i < kKeyBytes; ++i) {
    s.hex[2 * i] = kDigits[s.key[i] >> 4];
    s.hex[2 * i + 1] = kDigits[s.key[i] & 0xF];
  }
  static constexpr std::string_view kHead = "PRAGMA key = \"x'";
  static constexpr std::string_view kTail = "'\";";
  // Head, hex digits and tail follow one another without a gap, and the zero written last ends the
  // text for exec. No std::string is used here, since its buffer would keep a copy of the key
  // outside the scratch.
  auto out = std::copy(kHead.begin(), kHead.end(), s.statement.begin());
  out = std::copy(s.hex.begin(), s.hex.end(), out);
  out = std::copy(kTail.begin(), kTail.end(), out);
  *out = '\0';
  if (auto r = conn.exec(s.statement.data()); !r) return std::unexpected(sqlite_error(r.error()));

  // Setting the key does not test it. Counting sqlite_master makes the engine read the file, and a
  // wrong key shows up then; a new, empty file accepts any password.
  sqlite3_stmt* check = nullptr;
  rc = sqlite3_prepare_v2(h, "SELECT count(*) FROM sqlite_master", -1, &check, nullptr);
  if (rc == SQLITE_OK) {
    Statement st(check);
    rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
      (void)sqlite3_column_int64(check, 0);
      rc = SQLITE_OK;
    }
  }
  if (rc != SQLITE_OK) {
    // Extended codes are on, so the mask brings the code back to its primary value. A file that is
    // no database at all gets the same answer as a wrong password.
    if ((sqlite3_extended_errcode(h) & 0xFF) == SQLITE_NOTADB) {
      return std::unexpected(DbOpenError{DbOpenError::Kind::invalid_master_password});
    }
    return std::unexpected(sqlite_error(engine_message(h, rc)));
  }
  // SQLite keeps this setting per connection, so each open must set it.
  if (auto r = conn.exec("PRAGMA foreign_keys = ON;"); !r) {
    return std::unexpected(sqlite_error(r.error()));
  }
  // A negative cache_size counts KiB; a positive one would count pages.
  const std::string cache = "PRAGMA cache_size = -" + std::to_string(kPageCacheKiB) + ";";
  if (auto r = conn.exec(cache.c_str()); !r) return std::unexpected(sqlite_error(r.error()));
  return conn;
}

std::expected<DbHandle, DbOpenError> open_database(const std::filesystem::path& db,
                                                   std::string_view password,
                                                   std::span<const SqlFunction> functions,
                                                   KeyScratch& s) {
  // Runs on each return and on an exception, also for a scratch the caller passed in, which
  // all_zero can confirm afterwards.
  struct WipeOnExit {
    KeyScratch& s;
    ~WipeOnExit() { wipe_all(s); }
  } wipe_on_exit{s};

  DbHandle handle{db, {}};
  const auto salt_path = salt_path_for(db);
  std::error_code ec;
  // Must come before load_or_create_salt, which would write a fresh salt and make the right
  // password look wrong.
  if (!std::filesystem::exists(salt_path, ec) && holds_data(db)) {
    return std::unexpected(DbOpenError{DbOpenError::Kind::salt_missing});
  }
  auto salt = load_or_create_salt(salt_path);
  if (!salt) return std::unexpected(salt.error());
  if (auto r = derive_database_key(password, *salt, s.key); !r) return std::unexpected(r.error());
  auto conn = open_keyed_connection(db, s);
  if (!conn) return std::unexpected(conn.error());
  // A schema of a later version is left exactly as it is: nothing is
  // migrated or written.
  auto newer = schema_is_newer(*conn);
  if (!newer) return std::unexpected(sqlite_error(newer.error()));
  if (*newer) return std::unexpected(DbOpenError{DbOpenError::Kind::newer_schema});
  if (auto r = migrate(*conn, functions); !r) return std::unexpected(sqlite_error(r.error()));
  // The handle receives the connection only after migration; on an earlier failure the local one
  // closes it.
  handle.conn = std::move(*conn);
  return handle;
}

std::expected<DbHandle, DbOpenError> open_database(const std::filesystem::path& db,
                                                   std::string_view password,
                                                   std::span<const SqlFunction> functions) {
  KeyScratch scratch;
  return open_database(db, password, functions, scratch);
}

}  // namespace kovrel::db
