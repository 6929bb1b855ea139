#include "lib/vault/registry_backup.h"

#include <openssl/crypto.h>
#include <sqlite3.h>

#include "core/base64.h"
#include "core/error_texts.h"
#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/profile_registry.h"
#include "lib/cases/case_file_row.h"
#include "lib/vault/backup_files.h"
#include "lib/vault/seal_line.h"
#include "lib/vault/subject_scan.h"

namespace kovrel {
namespace {

// A column read as text, a view valid until the statement steps again: NULL
// and non-text values are errors.
std::expected<std::string_view, std::string> text_column(Statement& st, int col) {
  int type = sqlite3_column_type(st.raw(), col);
  if (type != SQLITE_TEXT) {
    static constexpr const char* kTypes[] = {"", "Integer", "Real", "Text", "Blob", "Null"};
    return std::unexpected(std::string("Invalid column type ") + kTypes[type] + " at index: " +
                           std::to_string(col) + ", name: " + sqlite3_column_name(st.raw(), col));
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.raw(), col));
  return std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(st.raw(), col)));
}

// Copying and writing a value recurse into it, and the payload is read back
// with a depth limit: a deeper subject fails the export, named.
std::optional<std::string> too_deep(std::string_view case_id, int depth) {
  if (depth <= vault::kMaxArtifactsDepth) return std::nullopt;
  return "registry subject " + std::string(case_id) + " nests deeper than " +
         std::to_string(vault::kMaxArtifactsDepth) + " levels and cannot be backed up";
}

// The statements a restore runs for every subject, prepared once per run.
struct RestoreStatements {
  std::expected<Statement, std::string> exists, insert_case, insert_file;

  explicit RestoreStatements(Connection& conn)
      : exists(conn.prepare("SELECT COUNT(*) FROM cases WHERE case_id = ?1")),
        insert_case(conn.prepare(
            "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, executor_role, "
            "org_scale, topic_tags, passport_json, notes_sanitized, created_at, updated_at, "
            "case_artifacts_json) VALUES (?1, ?1, 'X1_Intake', 'Y1_Normal', '[]', "
            "'psychologist', 'Individual', '[]', ?2, '', ?3, ?4, ?5)")),
        insert_file(conn.prepare(kInsertCaseFileSql)) {}

  // A failing query counts the case as absent.
  bool case_exists(const std::string& case_id) {
    if (!exists) return false;
    exists->reset();
    exists->bind(1, case_id);
    auto row = exists->step();
    return row && *row && exists->int64(0) > 0;
  }

  Status insert(const std::string& case_id, const std::string& created_at,
                const std::string& updated_at, const std::string& artifacts) {
    if (!insert_case) {
      return std::unexpected("sqlite restore registry case failed: " + insert_case.error());
    }
    insert_case->reset();
    insert_case->bind(1, case_id).bind(2, kDefaultPassport).bind(3, created_at);
    insert_case->bind(4, updated_at).bind(5, artifacts);
    if (auto r = insert_case->exec(); !r) {
      return std::unexpected("sqlite restore registry case failed: " + r.error());
    }
    // Restored subjects get their case file too, so plans can be made for them.
    if (!insert_file)
      return std::unexpected("sqlite insert case_files failed: " + insert_file.error());
    return insert_case_file(*insert_file, case_id, created_at, "[]", "");
  }
};

}  // namespace

void to_json(OJson& j, const RegistryRestoreResult& r) {
  j = OJson{{"imported", r.imported}, {"skipped", r.skipped}};
}

std::string registry_generate_recovery_key() { return vault::generate_recovery_key(); }

std::expected<std::string, std::string> registry_recovery_key_hash(
    const std::string& recovery_key) {
  std::string normalized = vault::normalize_recovery_key(recovery_key);
  if (normalized.size() != 64) return std::unexpected(std::string("invalid_recovery_key"));
  return vault::hash_recovery_key(normalized);
}

namespace {

// A case's artifacts text read whole by the JSON library: its profile
// (an empty object when it has none) for a registry subject; none for any
// other case.
std::expected<std::optional<Json>, std::string> parsed_subject_profile(std::string_view case_id,
                                                                       std::string_view text) {
  Json artifacts = Json::parse(text, nullptr, false);
  if (!artifacts.is_object()) return std::nullopt;
  auto kind = artifacts.find("record_kind");
  if (kind == artifacts.end() || !kind->is_string() || *kind != "registry_subject") {
    return std::nullopt;
  }
  if (auto deep = too_deep(case_id, json_text::nesting_depth(text))) {
    return std::unexpected(*deep);
  }
  auto profile = artifacts.find("registry_profile");
  return profile == artifacts.end() ? Json::object() : std::move(*profile);
}

// Adds a case to the payload when it is a registry subject. Its artifacts
// are scanned for the two members, and the profile's text written from its
// stored text; where the scan leaves the text to the JSON library, the
// library reads it whole. Both give the same payload.
Status add_case(vault::PayloadWriter& writer, std::string_view case_id, std::string_view artifacts,
                std::string_view created_at, std::string_view updated_at) {
  using Kind = vault::ScannedSubject::Kind;
  vault::ScannedSubject scanned = vault::scan_subject(artifacts);
  if (scanned.kind == Kind::other) return {};
  if (scanned.kind == Kind::unread) {
    auto profile = parsed_subject_profile(case_id, artifacts);
    if (!profile) return std::unexpected(profile.error());
    if (*profile) writer.add(case_id, created_at, updated_at, **profile);
    return {};
  }
  if (auto deep = too_deep(case_id, scanned.depth)) return std::unexpected(*deep);
  std::string& out = writer.open_subject(case_id, created_at, updated_at);
  if (scanned.profile.empty()) {
    out += "{}";
  } else if (!vault::put_compact_value(out, scanned.profile)) {
    out += dump_compact(Json::parse(scanned.profile));
  }
  writer.close_subject();
  return {};
}

// The payload goes to the sealing line in parts of about this size.
constexpr size_t kPartBytes = 256 * 1024;
// A part ends after the subject that fills it: room for one more.
constexpr size_t kPartRoom = kPartBytes + kPartBytes / 4;

// The registry sealed under the key, the vault file's bytes handed to `sink`
// in order as they are made: the rows are read, in the payload's order, while
// the line seals the parts already made.
Status seal_registry(const std::string& recovery_key, DbState& state, vault::SealedSink sink) {
  auto line = vault::SealLine::start(recovery_key, std::move(sink));
  if (!line) return std::unexpected(line.error());
  auto read = with_db(state, [&](Connection& conn) -> Status {
    auto st = conn.prepare(
        "SELECT case_id, case_artifacts_json, created_at, updated_at FROM cases "
        "ORDER BY updated_at DESC");
    if (!st) return std::unexpected("sqlite prepare registry export failed: " + st.error());
    vault::PayloadWriter writer(now_unix_text(), (*line)->spare(kPartRoom));
    try {
      for (;;) {
        auto row = st->step();
        if (!row) return std::unexpected("sqlite registry export row failed: " + row.error());
        if (!*row) break;
        std::string_view cols[4];
        for (int c = 0; c < 4; ++c) {
          auto v = text_column(*st, c);
          if (!v) return std::unexpected("sqlite registry export row failed: " + v.error());
          cols[c] = *v;
        }
        auto added = add_case(writer, cols[0], cols[1], cols[2], cols[3]);
        if (!added) return std::unexpected(added.error());
        // A failed line stops the read; finish() below gives its error.
        if (writer.size() >= kPartBytes && !(*line)->put(writer.take((*line)->spare(kPartRoom)))) {
          return {};
        }
      }
    } catch (const std::exception& e) {
      return std::unexpected(std::string("json error: ") + e.what());
    }
    (*line)->put(std::move(writer).finish());
    return {};
  });
  if (!read) return read;
  return (*line)->finish();
}

// Restores the subjects of a vault file's bytes.
std::expected<RegistryRestoreResult, std::string> restore_registry(const std::string& bytes,
                                                                   const std::string& recovery_key,
                                                                   DbState& state) {
  auto plain = vault::open(bytes, recovery_key);
  if (!plain) return std::unexpected(plain.error());
  auto payload = vault::parse_payload(*plain);
  if (!payload) return std::unexpected(payload.error());

  return with_db(state, [&](Connection& conn) -> std::expected<RegistryRestoreResult, std::string> {
    RegistryRestoreResult result;
    RestoreStatements statements(conn);
    // A transaction of its own for each subject: a failure stops the run,
    // and the subjects restored before it stay.
    for (vault::Subject& s : payload->subjects) {
      std::string case_id(trim_ws(s.case_id));
      std::string name;
      if (s.profile.is_object()) {
        auto it = s.profile.find("full_name");
        if (it != s.profile.end() && it->is_string()) {
          name = std::string(trim_ws(it->get_ref<const std::string&>()));
        }
      }
      if (case_id.empty() || statements.case_exists(case_id) || name.empty()) {
        ++result.skipped;
        continue;
      }
      Json artifacts = {{"record_kind", "registry_subject"},
                        {"registry_profile", std::move(s.profile)},
                        {"situation_title", name}};
      std::string created = is_blank(s.created_at) ? now_unix_text() : s.created_at;
      std::string updated = is_blank(s.updated_at) ? created : s.updated_at;
      auto r = in_transaction(conn, [&] {
        return statements.insert(case_id, created, updated, dump_compact(artifacts));
      });
      if (!r) return std::unexpected(r.error());
      ++result.imported;
    }
    return result;
  });
}

// The typed key must be the one whose hash the open profile stores: a
// backup sealed under a mistyped key could never be opened.
std::expected<void, std::string> check_stored_key(const std::string& recovery_key, DbState& state) {
  auto hash = registry_recovery_key_hash(recovery_key);
  if (!hash) return std::unexpected(hash.error());
  auto settings = with_db(state, read_registry_settings);
  if (!settings) return std::unexpected(settings.error());
  const std::optional<std::string>& stored = settings->registry_recovery_key_hash;
  if (!settings->registry_vault_initialized || !stored || is_blank(*stored)) {
    return std::unexpected(std::string(kRecoveryKeyNotSetUp));
  }
  if (trim_ws(*stored) != *hash) return std::unexpected(std::string(kWrongRecoveryKey));
  return {};
}

}  // namespace

std::expected<std::string, std::string> registry_export_backup(const std::string& recovery_key,
                                                               DbState& state) {
  std::string file;
  auto sealed = seal_registry(recovery_key, state, [&](std::string_view bytes) -> Status {
    file += bytes;
    return {};
  });
  if (!sealed) return std::unexpected(sealed.error());
  return base64_encode(file);
}

std::expected<vault::VerifyResult, std::string> registry_verify_backup(
    const std::string& base64_data, const std::string& recovery_key) {
  auto bytes = decode_payload(base64_data);
  if (!bytes) return std::unexpected(bytes.error());
  return vault::verify(*bytes, recovery_key);
}

std::expected<RegistryRestoreResult, std::string> registry_restore_backup(
    const std::string& base64_data, const std::string& recovery_key, DbState& state) {
  auto bytes = decode_payload(base64_data);
  if (!bytes) return std::unexpected(bytes.error());
  return restore_registry(*bytes, recovery_key, state);
}

std::expected<void, std::string> registry_backup_to_file(const std::string& target_path,
                                                         const std::string& recovery_key,
                                                         DbState& state) {
  // The path and the key are checked before the registry is read and sealed.
  if (auto granted = check_vault_target(target_path); !granted) return granted;
  if (auto key = check_stored_key(recovery_key, state); !key) return key;
  // The file is written as it is sealed and put in place once whole; a
  // failure on the way leaves the target as it was.
  auto file = begin_vault_file(target_path);
  if (!file) return std::unexpected(file.error());
  auto sealed = seal_registry(
      recovery_key, state, [&](std::string_view bytes) { return append_vault_file(*file, bytes); });
  if (!sealed) return sealed;
  return commit_vault_file(*file);
}

std::expected<vault::VerifyResult, std::string> registry_verify_backup_file(
    const std::string& source_path, const std::string& recovery_key) {
  auto bytes = read_vault_file(source_path);
  if (!bytes) return std::unexpected(bytes.error());
  return vault::verify(*bytes, recovery_key);
}

std::expected<RegistryRestoreResult, std::string> registry_restore_backup_file(
    const std::string& source_path, const std::string& recovery_key, DbState& state) {
  auto bytes = read_vault_file(source_path);
  if (!bytes) return std::unexpected(bytes.error());
  return restore_registry(*bytes, recovery_key, state);
}

}  // namespace kovrel
