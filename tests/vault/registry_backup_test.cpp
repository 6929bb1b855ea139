/*
 * Runs the registry's export, restore and verify commands against test databases, both as base64
 * text and as files chosen in a dialog. Rows are seeded directly in SQL, a command is called, and
 * the outcome is read from its reply, the tables or the opened vault. Helpers also build vaults
 * without a database, which lets the restore tests feed in subjects that an export would not
 * produce. The file tests further depend on order: a path must be granted for the right use, and
 * the recovery key stored, before a backup can be written.
 */
#include "lib/vault/registry_backup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/atomic_write.h"
#include "core/base64.h"
#include "core/dialog_paths.h"
#include "lib/vault/vault_file.h"
#include "support/test_db.h"

namespace kovrel {
namespace {

using namespace std::string_view_literals;

using testing::TestDb;

// Inserts past the commands, so a test can store artifacts that the update command would refuse,
// such as text nested too deep. created_at is fixed at '100'; updated_at is left to the caller
// because it decides the order of an export.
void seed_case(TestDb& t, const std::string& id, const std::string& artifacts,
               const std::string& updated_at) {
  auto st = t.conn()
                .prepare(
                    "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, "
                    "executor_role, org_scale, created_at, updated_at, case_artifacts_json) "
                    "VALUES (?1, ?1, 'X1_Intake', 'Y1_Normal', '[]', 'psychologist', 'Individual', "
                    "'100', ?2, ?3)")
                .value();
  // The SQL takes updated_at as ?2 and artifacts as ?3, the reverse of this function's own
  // argument order.
  st.bind(1, id).bind(2, updated_at).bind(3, artifacts);
  ASSERT_TRUE(st.exec());
}

// The vault payload of a backup, opened with its key.
vault::Payload open_backup(const std::string& b64, const std::string& key) {
  // Undoes the layers from the outside in: base64, then the seal, then the payload's JSON.
  return vault::parse_payload(vault::open(base64_decode(b64).value(), key).value()).value();
}

// The export time is fixed at 1700000000, which later checks rely on: verification must report it,
// and restored subjects without times must be newer than it.
std::string make_backup(const std::string& key, const std::vector<vault::Subject>& subjects) {
  auto payload = vault::serialize_payload(subjects, "1700000000").value();
  return base64_encode(vault::seal(payload, key).value());
}

// The phone is there so that a restore can be seen to keep profile fields other than the name.
Json person(const char* name) { return Json{{"full_name", name}, {"phone", "+7"}}; }

// A registry subject's artifacts text nesting `depth` levels: the artifacts
// object, the profile object, then arrays.
std::string deep_subject(int depth) {
  // The two enclosing objects take two levels, so depth 126 means 124 nested arrays. Depth must be
  // at least 2.
  std::string arrays(depth - 2, '[');
  arrays += std::string(depth - 2, ']');
  return R"({"record_kind":"registry_subject","registry_profile":{"full_name":"Deep","x":)" +
         arrays + "}}";
}

TEST(RegistryDepth, StoredArtifactsStayRestorable) {
  TestDb t;
  seed_case(t, "deep", "{}", "1");
  auto args = [&](int depth) {
    return Json{{"caseId", "deep"}, {"payload", {{"case_artifacts_json", deep_subject(depth)}}}};
  };
  // 127 is the first depth refused. 100000 must get the same plain error, though code that
  // recursed once per level could run out of stack on it.
  for (int depth : {127, 100000}) {
    EXPECT_EQ(t.err("db_update_case_artifacts", args(depth)),
              "case_artifacts_json nests deeper than 126 levels")
        << depth;
  }
  // The row still holds its seeded '{}', so neither refused update stored anything.
  EXPECT_EQ(t.count("SELECT count(*) FROM cases WHERE case_artifacts_json = '{}'"), 1);
  // The deepest accepted text goes through a backup and back.
  ASSERT_TRUE(t.call("db_update_case_artifacts", args(126)).ok);
  std::string key = vault::generate_recovery_key();
  std::string b64 = t.ok("registry_export_backup", {{"recoveryKey", key}});
  TestDb other;
  EXPECT_EQ(other.call("registry_restore_backup", {{"base64Data", b64}, {"recoveryKey", key}}).text,
            R"({"imported":1,"skipped":0})");
  // The restored text is the original plus a title taken from full_name, 25 characters more.
  // SQLite's length counts characters and size() counts bytes; they agree here because the text is
  // ASCII.
  EXPECT_EQ(
      other.count("SELECT max(length(case_artifacts_json)) FROM cases"),
      static_cast<int64_t>(deep_subject(126).size() + R"(,"situation_title":"Deep")"sv.size()));
}

TEST(RegistryDepth, ExportRefusesASubjectStoredTooDeep) {
  TestDb t;
  seed_case(t, "fine", R"({"record_kind":"registry_subject","registry_profile":{"full_name":"A"}})",
            "1");
  // Deep text of another kind is never exported, so it does not matter.
  seed_case(t, "other", "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}", "2");
  std::string key = vault::generate_recovery_key();
  // Exports once before any deep subject exists, so the failures below can only come from the row
  // added in the loop.
  ASSERT_TRUE(t.call("registry_export_backup", {{"recoveryKey", key}}).ok);
  for (int depth : {127, 100000}) {
    // Frees the id for the next depth; on the first round it deletes nothing.
    t.exec("DELETE FROM cases WHERE case_id = 'deep'");
    seed_case(t, "deep", deep_subject(depth), "3");
    // One unfit subject fails the whole export and is named in the error, rather than being
    // silently left out of the backup.
    EXPECT_EQ(t.err("registry_export_backup", {{"recoveryKey", key}}),
              "registry subject deep nests deeper than 126 levels and cannot be backed up");
  }
}

TEST(RegistryExport, KeepsOnlyRegistrySubjectsNewestFirst) {
  TestDb t;
  seed_case(t, "old", R"({"record_kind":"registry_subject","registry_profile":{"full_name":"A"}})",
            "10");
  seed_case(t, "new", R"({"record_kind":"registry_subject"})", "30");
  seed_case(t, "nul", R"({"record_kind":"registry_subject","registry_profile":null})", "20");
  // None of these is a registry subject: the kind must be a string and match exactly, so a capital
  // letter or a leading space is enough to exclude a row. Text that is not JSON, or not an object,
  // is passed over without failing the export.
  for (const char* other : {"not json", "[1]", R"({"record_kind":"Registry_subject"})",
                            R"({"record_kind":" registry_subject"})", R"({"record_kind":5})",
                            R"({"record_kind":"case"})"}) {
    // The row count makes each id unique, from x3 to x8. Their time, 50, is newer than the three
    // real subjects, so one that slipped through would come first.
    seed_case(t, std::string("x") + std::to_string(t.count("SELECT count(*) FROM cases")), other,
              "50");
  }
  std::string key = vault::generate_recovery_key();
  Json b64 = t.ok("registry_export_backup", {{"recoveryKey", key}});
  auto p = open_backup(b64.get<std::string>(), key);
  ASSERT_EQ(p.subjects.size(), 3u);
  EXPECT_EQ(p.subjects[0].case_id, "new");
  // A missing profile is exported as an empty object, while a stored null stays null, as the next
  // subject shows.
  EXPECT_EQ(p.subjects[0].profile, Json::object());
  EXPECT_EQ(p.subjects[1].case_id, "nul");
  EXPECT_TRUE(p.subjects[1].profile.is_null());
  EXPECT_EQ(p.subjects[2].profile, Json({{"full_name", "A"}}));
  EXPECT_EQ(p.format, "kovrel_registry_vault");

  // A key one character short is answered like a key that does not fit, not with an error about
  // its format.
  EXPECT_EQ(t.err("registry_export_backup", {{"recoveryKey", key.substr(1)}}),
            vault::kDecryptionFailed);
  // Locking comes last, since the calls above need the database open. Even the right key is then
  // refused.
  t.lock();
  EXPECT_EQ(t.err("registry_export_backup", {{"recoveryKey", key}}), "DB is locked");
}

TEST(RegistryRestore, SkipRulesTimesAndCaseFiles) {
  TestDb t;
  seed_case(t, "present", "{}", "1");
  std::string key = vault::generate_recovery_key();
  // Nine subjects, of which two are imported: the first and the first "dup". The seven others are
  // skipped for an id already stored, a blank id, a name that is missing, not a string or blank, a
  // profile that is not an object, and an id repeated within the backup. A skipped subject does
  // not stop those after it.
  std::string b64 = make_backup(
      key, {
               {"  spaced  ", "", "", person(" Ива Иванова ")},  // imported, trimmed id, now times
               {"present", "5", "6", person("Пётр")},            // id already there
               {"  ", "5", "6", person("Blank id")},
               {"noname", "5", "6", Json{{"phone", "1"}}},
               {"numname", "5", "6", Json{{"full_name", 7}}},
               {"spacename", "5", "6", Json{{"full_name", "   "}}},
               {"notobject", "5", "6", Json::array({"full_name"})},
               {"dup", "7", "", person("Первый")},   // imported; updated_at falls back to 7
               {"dup", "8", "9", person("Второй")},  // same id again: skipped
           });
  Reply r = t.call("registry_restore_backup", {{"base64Data", b64}, {"recoveryKey", key}});
  EXPECT_EQ(r.text, R"({"imported":2,"skipped":7})");

  // The join yields a row only if the restore also created the case file, so finding one is part
  // of the test.
  auto st = t.conn()
                .prepare(
                    "SELECT c.shadow_id, c.created_at, c.updated_at, c.case_artifacts_json, "
                    "c.passport_json, f.primary_task_kind, f.opened_at FROM cases c "
                    "JOIN case_files f ON f.id = c.case_id WHERE c.case_id = ?1")
                .value();
  st.bind(1, "dup");
  ASSERT_TRUE(st.step().value());
  EXPECT_EQ(st.text(0), "dup");
  EXPECT_EQ(st.text(1), "7");
  EXPECT_EQ(st.text(2), "7");
  // The artifacts are rebuilt around the profile: the record kind is set and the title is copied
  // from full_name.
  EXPECT_EQ(
      st.text(3),
      R"({"record_kind":"registry_subject","registry_profile":{"full_name":"Первый","phone":"+7"},"situation_title":"Первый"})");
  EXPECT_EQ(st.text(4), kDefaultPassport);
  // Pins the constant itself; the comparison above would follow any change made to it.
  EXPECT_EQ(kDefaultPassport.size(), 133u);
  EXPECT_EQ(st.text(5), "other");
  EXPECT_EQ(st.text(6), "7");
  // Finding the row by 'spaced' shows the id was trimmed. Its time must be later than 1700000000,
  // the backup's own export time, so it was not borrowed from there. The cast makes this a
  // comparison of numbers.
  EXPECT_EQ(t.count("SELECT count(*) FROM cases WHERE case_id = 'spaced' AND created_at = "
                    "updated_at AND CAST(created_at AS INTEGER) > 1700000000"),
            1);
  // A restored subject accepts plans: its case file exists.
  t.exec(
      "INSERT INTO iprs (id, case_id, created_at, updated_at) VALUES ('p1', 'spaced', '1', '1')");
  EXPECT_EQ(t.count("SELECT count(*) FROM audit_log"), 0);

  // Restoring the same backup again adds nothing.
  r = t.call("registry_restore_backup", {{"base64Data", b64}, {"recoveryKey", key}});
  // The two imported the first time now count as already present and join the seven skipped
  // before.
  EXPECT_EQ(r.text, R"({"imported":0,"skipped":9})");
}

TEST(RegistryRestore, FailureKeepsEarlierSubjectsAndStops) {
  TestDb t;
  // Makes the database itself refuse the third of five subjects, a failure in the middle of a
  // restore that no check of the payload could foresee.
  t.exec(
      "CREATE TRIGGER fail_s3 BEFORE INSERT ON cases WHEN NEW.case_id = 's3' "
      "BEGIN SELECT RAISE(ABORT, 'refused in test'); END");
  std::string key = vault::generate_recovery_key();
  std::vector<vault::Subject> subjects;
  for (int i = 1; i <= 5; ++i) {
    subjects.push_back({"s" + std::to_string(i), "1", "1", person("Имя")});
  }
  std::string b64 = make_backup(key, subjects);
  EXPECT_EQ(t.err("registry_restore_backup", {{"base64Data", b64}, {"recoveryKey", key}}),
            "sqlite restore registry case failed: refused in test");
  // s1 and s2 stay, s3 fails, and s4 and s5 are not tried. One transaction around the whole
  // restore would leave 0 here, so each subject is kept on its own, case and case file together.
  EXPECT_EQ(t.count("SELECT count(*) FROM cases"), 2);
  EXPECT_EQ(t.count("SELECT count(*) FROM case_files"), 2);
  // A transaction left open by the failure would make the next BEGIN on this connection fail.
  EXPECT_FALSE(t.conn().in_transaction());
}

// A payload whose texts are no UTF-8 is refused whole: stored, it could
// never be written into a backup again.
TEST(RegistryRestore, TextsThatAreNoUtf8AreRefused) {
  TestDb t;
  std::string key = vault::generate_recovery_key();
  // The payload is put together as text and sealed directly, so the broken bytes reach the restore
  // just as written.
  const std::string head =
      R"({"format":"kovrel_registry_vault","version":1,"exported_at":"1","subjects":[)";
  // 0xD0 opens a two-byte UTF-8 character, but a "1" or a quote follows instead of the second
  // byte. The first text breaks in the id, the second in the name. The byte has its own ordinary
  // literal because raw literals leave escapes alone, and written directly before the "1" the hex
  // escape would swallow that digit.
  const std::string subjects[] = {
      R"({"case_id":"ab)"
      "\xD0"
      R"(1","created_at":"1","updated_at":"2","profile":{"full_name":"A"}})",
      R"({"case_id":"c1","created_at":"1","updated_at":"2","profile":{"full_name":"A)"
      "\xD0"
      R"("}})",
  };
  for (const auto& subject : subjects) {
    std::string b64 = base64_encode(vault::seal(head + subject + "]}", key).value());
    EXPECT_TRUE(t.err("registry_restore_backup", {{"base64Data", b64}, {"recoveryKey", key}})
                    .starts_with("json error: invalid UTF-8 in a string"))
        << subject;
  }
  EXPECT_EQ(t.count("SELECT count(*) FROM cases"), 0);
  // With nothing stored, an export still works and holds no subjects.
  Reply r = t.call("registry_export_backup", {{"recoveryKey", key}});
  EXPECT_TRUE(r.ok) << r.text;
}

TEST(RegistryRestore, BackupIsReadBeforeTheLock) {
  TestDb t;
  std::string key = vault::generate_recovery_key();
  std::string b64 = make_backup(key, {{"a", "1", "1", person("A")}});
  // With the database locked, a wrong key and bad base64 still get their own errors, so both are
  // judged before the database is asked for. Only the sound backup gets as far as the lock.
  t.lock();
  EXPECT_EQ(t.err("registry_restore_backup", {{"base64Data", b64}, {"recoveryKey", key + "0"}}),
            vault::kDecryptionFailed);
  EXPECT_EQ(t.err("registry_restore_backup", {{"base64Data", "QQ"}, {"recoveryKey", key}}),
            "invalid base64 payload: Invalid padding");
  EXPECT_EQ(t.err("registry_restore_backup", {{"base64Data", b64}, {"recoveryKey", key}}),
            "DB is locked");
  // Verification needs no database.
  EXPECT_EQ(t.call("registry_verify_backup", {{"base64Data", b64}, {"recoveryKey", key}}).text,
            R"({"ok":true,"subject_count":1,"exported_at":"1700000000"})");
  // Here a key of the wrong length is reported as malformed, while restoring with one gives the
  // decryption error.
  EXPECT_EQ(t.err("registry_recovery_key_hash", {{"recoveryKey", std::string(63, 'a')}}),
            "invalid_recovery_key");
  // The hash is taken over the normalized key, so a caller who hashes the typed text directly may
  // get a different value.
  EXPECT_EQ(t.ok("registry_recovery_key_hash", {{"recoveryKey", key}}),
            vault::hash_recovery_key(vault::normalize_recovery_key(key)));
  // Both arguments are missing, and the error names only base64Data.
  EXPECT_EQ(t.err("registry_verify_backup", Json::object()),
            "invalid args `base64Data` for command `registry_verify_backup`: command "
            "registry_verify_backup missing required key base64Data");
}

// The file commands: the back end seals and writes, reads and opens, and
// the page passes only the chosen path and the typed key.
class RegistryBackupFiles : public ::testing::Test {
 protected:
  void TearDown() override { forget_dialog_paths(); }
  void store_key_hash(const std::string& key) { ASSERT_TRUE(t.store_recovery_key(key)); }
  // Grants one use only. A test that writes a file and then reads it through a command must grant
  // the path a second time for opening.
  std::string granted(const std::string& name, DialogUse use) {
    auto p = (t.dir / name).string();
    remember_dialog_path(p, use);
    return p;
  }
  static std::string slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  TestDb t;
  // Each test gets a fresh key. The database does not know it until store_key_hash is called, and
  // registry_backup_to_file refuses to run before that.
  std::string key = vault::generate_recovery_key();
};

TEST_F(RegistryBackupFiles, FilesWrittenEitherWayOpenWithTheOtherCommands) {
  seed_case(t, "a", R"({"record_kind":"registry_subject","registry_profile":{"full_name":"Анна"}})",
            "2");
  seed_case(t, "b",
            R"({"record_kind":"registry_subject","registry_profile":{"full_name":"Борис"}})", "1");
  // The newest row, but of another kind, so the counts below must be 2 and not 3.
  seed_case(t, "c", R"({"record_kind":"situation","situation_title":"Не в реестре"})", "3");
  store_key_hash(key);
  std::string path = granted("new.vault.enc", DialogUse::save);
  EXPECT_EQ(t.call("registry_backup_to_file", {{"targetPath", path}, {"recoveryKey", key}}).text,
            "null");
  // The save grant does not cover reading, so the verify command below needs this one. slurp reads
  // the disk directly and needs none.
  remember_dialog_path(path, DialogUse::open);
  std::string written = slurp(path);
  ASSERT_TRUE(written.starts_with(vault::kMagic));
  EXPECT_EQ(open_backup(base64_encode(written), key).subjects.size(), 2u);

  // The old base64 commands open the new file...
  std::string b64 = base64_encode(written);
  Json verified = t.ok("registry_verify_backup", {{"base64Data", b64}, {"recoveryKey", key}});
  EXPECT_EQ(verified["subject_count"], 2);
  // Compares the whole reply, export time included, so both commands must read the same vault
  // alike.
  EXPECT_EQ(t.ok("registry_verify_backup_file", {{"sourcePath", path}, {"recoveryKey", key}}),
            verified);
  // A separate database, because in the first one both ids exist and the restore would skip them.
  TestDb other;
  EXPECT_EQ(other.call("registry_restore_backup", {{"base64Data", b64}, {"recoveryKey", key}}).text,
            R"({"imported":2,"skipped":0})");

  // ...and the new ones the file the page saved from the old export.
  std::string old_path = granted("old.vault.enc", DialogUse::save);
  std::string exported = t.ok("registry_export_backup", {{"recoveryKey", key}});
  ASSERT_TRUE(t.call("save_vault_backup", {{"targetPath", old_path}, {"base64Data", exported}}).ok);
  remember_dialog_path(old_path, DialogUse::open);
  EXPECT_EQ(t.ok("registry_verify_backup_file",
                 {{"sourcePath", old_path}, {"recoveryKey", key}})["subject_count"],
            2);
  TestDb third;
  EXPECT_EQ(
      third.call("registry_restore_backup_file", {{"sourcePath", old_path}, {"recoveryKey", key}})
          .text,
      R"({"imported":2,"skipped":0})");
  EXPECT_EQ(third.count("SELECT count(*) FROM case_files"), 2);
  // Both files hold the same subjects in the same order.
  auto names = [&](const std::string& file) {
    // Compares ids in order rather than the files' bytes: the two backups come from separate
    // exports, whose recorded times may differ.
    std::vector<std::string> out;
    for (auto& s : open_backup(base64_encode(file), key).subjects) out.push_back(s.case_id);
    return out;
  };
  EXPECT_EQ(names(written), names(base64_decode(exported).value()));
  // "a" was updated at 2 and "b" at 1, so newest first puts "a" ahead.
  EXPECT_EQ(names(written), (std::vector<std::string>{"a", "b"}));
}

TEST_F(RegistryBackupFiles, RefusalsWriteNothingAndKeepThePreviousFile) {
  seed_case(t, "a", R"({"record_kind":"registry_subject","registry_profile":{"full_name":"Анна"}})",
            "1");
  std::string path = granted("kept.vault.enc", DialogUse::save);
  ASSERT_TRUE(write_file_atomic(path, "previous"));
  auto backup = [&](const std::string& target, const std::string& typed) {
    return t.err("registry_backup_to_file", {{"targetPath", target}, {"recoveryKey", typed}});
  };
  // No stored key yet.
  EXPECT_EQ(backup(path, key), "recovery_key_not_set_up");
  // Stored only now, since the call above needs a database without a key.
  store_key_hash(key);
  std::string other_key = vault::generate_recovery_key();
  struct Case {
    std::string target, typed, error;
  };
  // A well-formed key that is not the stored one and a malformed key give different errors. The
  // last two cases use the right key, so only the path can be at fault.
  const Case cases[] = {
      {path, other_key, "wrong_recovery_key"},
      {path, "1234", "invalid_recovery_key"},
      {(t.dir / "not-chosen.vault.enc").string(), key, kPathNotFromDialog},
      {"  ", key, "target_path is empty"},
  };
  for (const Case& c : cases) EXPECT_EQ(backup(c.target, c.typed), c.error) << c.target;
  EXPECT_EQ(slurp(path), "previous");
  EXPECT_FALSE(std::filesystem::exists(t.dir / "not-chosen.vault.enc"));
  // Locked last, so that the refusals above are tested on an open database and this one has the
  // lock as its only cause.
  t.lock();
  EXPECT_EQ(backup(path, key), "DB is locked");
  EXPECT_EQ(slurp(path), "previous");
}

// The file is written as the registry is sealed: a disk that fills up on the
// way, or a subject that cannot be backed up after others were written,
// leaves the previous file and no temporary file.
TEST_F(RegistryBackupFiles, FailuresOnTheWayKeepThePreviousFile) {
  // One transaction around the 400 inserts spares a commit for each row.
  t.exec("BEGIN");
  for (int i = 0; i < 400; ++i) {
    // The notes alone come to 800,000 bytes, well past the 307,200 at which the write is made to
    // fail, so the failure falls in the middle of the backup.
    seed_case(
        t, "s" + std::to_string(i),
        R"({"record_kind":"registry_subject","registry_profile":{"full_name":"Анна","notes":")" +
            std::string(2000, 'x') + R"("}})",
        std::to_string(1000 + i));
  }
  t.exec("COMMIT");
  store_key_hash(key);
  std::string path = granted("kept.vault.enc", DialogUse::save);
  ASSERT_TRUE(write_file_atomic(path, "previous"));
  auto files = [&] {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(t.dir.path())) ++n;
    return n;
  };
  // Counted once the previous file is in place. A temporary file left behind would add one, while
  // a backup that succeeds replaces its target and leaves the count as it is.
  const size_t before = files();
  Json args{{"targetPath", path}, {"recoveryKey", key}};
  set_write_failure_after_for_tests(300 * 1024);
  EXPECT_EQ(t.err("registry_backup_to_file", args),
            "cannot write " + path + ": No space left on device (os error 28)");
  // Switched off before the next attempt, or the full disk would be reported before the deep
  // subject is reached.
  set_write_failure_after_for_tests(-1);
  EXPECT_EQ(slurp(path), "previous");
  EXPECT_EQ(files(), before);
  // "1" sorts before "1000" to "1399" both as text and as a number, so 400 sound subjects come
  // ahead of this one in the export.
  seed_case(t, "deep", deep_subject(127), "1");  // the oldest: read last
  EXPECT_EQ(t.err("registry_backup_to_file", args),
            "registry subject deep nests deeper than 126 levels and cannot be backed up");
  EXPECT_EQ(slurp(path), "previous");
  EXPECT_EQ(files(), before);
  t.exec("DELETE FROM cases WHERE case_id = 'deep'");
  // With the deep row gone the same call succeeds, so the earlier failures left nothing that
  // blocks a later backup.
  ASSERT_TRUE(t.call("registry_backup_to_file", args).ok);
  remember_dialog_path(path, DialogUse::open);
  EXPECT_EQ(t.ok("registry_verify_backup_file", {{"sourcePath", path}, {"recoveryKey", key}})
                .value("subject_count", 0),
            400);
  EXPECT_EQ(files(), before);
}

// A backup killed before its commit leaves its temporary file beside the
// target; the next backup into that folder, whatever its own name, removes
// it. Only the writer's own temporary files go: named exactly as it names
// them, regular files, begun as a vault; a user's file that only looks alike
// stays.
TEST_F(RegistryBackupFiles, TheNextBackupRemovesWhatAKilledOneLeft) {
  namespace fs = std::filesystem;
  seed_case(t, "a", R"({"record_kind":"registry_subject","registry_profile":{"full_name":"Анна"}})",
            "1");
  store_key_hash(key);
  const fs::path folder = t.dir / "backups";
  fs::create_directory(folder);
  // The signature and 40 filler bytes, which no key would have to open: the cleanup goes by how a
  // file begins, not by whether it can be decrypted.
  const std::string vault_start = "KRV1" + std::string(40, '\x7f');
  // The writer's pattern is a dot, the target's name, a dot, twelve lowercase hex digits and
  // ".tmp". These belong to three other targets, one with a name outside ASCII, and must all go.
  const std::vector<std::string> killed = {
      ".registry-backup-2026-12-16.vault.enc.0123456789ab.tmp",
      ".registry-backup-2026-12-17.vault.enc.fedcba987654.tmp",
      ".мой архив.enc.a1b2c3d4e5f6.tmp",
  };
  struct Kept {
    std::string name, bytes;
  };
  const std::vector<Kept> kept = {
      {".notes.txt.0123456789AB.tmp", vault_start},      // capital hex digits
      {".notes.txt.0123456789a.tmp", vault_start},       // eleven digits
      {".notes.txt.0123456789abc.tmp", vault_start},     // thirteen
      {".notes.txt.0123456789ab.tmp.bak", vault_start},  // another ending
      {"notes.txt.0123456789ab.tmp", vault_start},       // no leading dot
      {"..0123456789ab.tmp", vault_start},               // no name
      {".notes.txt.0123456789ab.tmp", "my own notes"},   // not a vault
      {".notes.txt.0123456789ab.TMP", vault_start},
      {"registry-backup-2026-12-01.vault.enc", vault_start},
  };
  auto plant = [&](const fs::path& dir) {
    for (const auto& name : killed) ASSERT_TRUE(write_file_atomic(dir / name, vault_start));
    for (const auto& k : kept) ASSERT_TRUE(write_file_atomic(dir / k.name, k.bytes));
  };
  fs::create_directory(t.dir / "elsewhere");
  plant(folder);
  // The same files in a folder that no backup is written to; they must outlast both commands.
  plant(t.dir / "elsewhere");
  // A link and a folder named as temporaries are not the writer's files.
  fs::create_directory(folder / ".dir.enc.0123456789ab.tmp");
  // The link leads to a regular file that begins as a vault, so a check that followed it would
  // take the link for a leftover. The entry itself has to be examined.
  fs::create_symlink(folder / "registry-backup-2026-12-01.vault.enc",
                     folder / ".link.enc.0123456789ab.tmp");

  for (const char* command : {"registry_backup_to_file", "save_vault_backup"}) {
    const std::string target = (folder / "registry-backup-2026-12-18.vault.enc").string();
    remember_dialog_path(target, DialogUse::save);
    // The sv suffix makes this compare text; between two plain char pointers, == would compare
    // addresses.
    Json args = command == "save_vault_backup"sv
                    ? Json{{"targetPath", target},
                           {"base64Data", t.ok("registry_export_backup", {{"recoveryKey", key}})}}
                    : Json{{"targetPath", target}, {"recoveryKey", key}};
    ASSERT_EQ(t.call(command, args).text, "null") << command;
    std::set<std::string> names;
    // Collects the full listing, so the comparison catches a leftover that stayed as well as a
    // file that should not have been removed.
    for (auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    std::set<std::string> expected = {"registry-backup-2026-12-18.vault.enc",
                                      ".dir.enc.0123456789ab.tmp", ".link.enc.0123456789ab.tmp"};
    for (const auto& k : kept) expected.insert(k.name);
    EXPECT_EQ(names, expected) << command;
    for (const auto& k : kept) EXPECT_EQ(slurp((folder / k.name).string()), k.bytes) << k.name;
    EXPECT_EQ(slurp((folder / "registry-backup-2026-12-01.vault.enc").string()), vault_start);
    for (const auto& name : killed) EXPECT_TRUE(fs::exists(t.dir / "elsewhere" / name)) << name;
    // Puts the removed files back, so that the second command also finds leftovers to clear.
    plant(folder);
  }
}

TEST_F(RegistryBackupFiles, VerifyAndRestoreReadOnlyChosenFiles) {
  std::string b64 = make_backup(key, {{"s1", "1", "1", person("Имя")}});
  std::string path = granted("in.vault.enc", DialogUse::open);
  ASSERT_TRUE(write_file_atomic(path, base64_decode(b64).value()));
  // Holds the same valid vault as the other file and differs only in its grant, so the refusal
  // below cannot come from the content.
  std::string saved_only = granted("saved.vault.enc", DialogUse::save);
  ASSERT_TRUE(write_file_atomic(saved_only, base64_decode(b64).value()));
  for (const char* cmd : {"registry_verify_backup_file", "registry_restore_backup_file"}) {
    EXPECT_EQ(t.err(cmd, {{"sourcePath", saved_only}, {"recoveryKey", key}}), kPathNotFromDialog)
        << cmd;
    // A well-formed key that did not seal this file. The restore stops at decryption, and the
    // count below confirms that nothing was imported.
    EXPECT_EQ(t.err(cmd, {{"sourcePath", path}, {"recoveryKey", vault::generate_recovery_key()}}),
              vault::kDecryptionFailed)
        << cmd;
  }
  EXPECT_EQ(t.count("SELECT count(*) FROM cases"), 0);
  // Any key that opens the file restores it: the stored hash is not asked.
  EXPECT_EQ(
      t.call("registry_restore_backup_file", {{"sourcePath", path}, {"recoveryKey", key}}).text,
      R"({"imported":1,"skipped":0})");
}

}  // namespace
}  // namespace kovrel
