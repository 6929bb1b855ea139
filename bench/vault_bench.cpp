// Registry backup at scale: 10,000 subjects with 2 KB profiles, through the
// dispatcher, against the bare AES-256-GCM and JSON work on the same bytes.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "core/atomic_write.h"
#include "core/base64.h"
#include "core/dialog_paths.h"
#include "interleaved.h"
#include "lib/vault/registry_backup.h"
#include "lib/vault/vault_file.h"
#include "measure.h"
#include "support/test_db.h"

namespace kovrel {
namespace {

constexpr int kSubjects = 10000;

// Large buffers always come from, and go back to, the system, so resident
// size follows what is live.
const bool kFixedMmapThreshold = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
const std::string kKey = vault::generate_recovery_key();

Json profile(int i) {
  return Json{{"full_name", "Субъект " + std::to_string(i)},
              {"notes", std::string(2000, static_cast<char>('a' + i % 26))}};
}

// Seeded once per run; its folder is removed when the run ends.
testing::TestDb& seeded() {
  static auto t = [] {
    auto db = std::make_unique<testing::TestDb>(testing::DbSettings::application);
    (void)db->conn().exec("BEGIN");
    auto st = db->conn()
                  .prepare(
                      "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, "
                      "executor_role, org_scale, created_at, updated_at, case_artifacts_json) "
                      "VALUES (?1, ?1, 'X1_Intake', 'Y1_Normal', '[]', 'psychologist', "
                      "'Individual', ?2, ?2, ?3)")
                  .value();
    for (int i = 0; i < kSubjects; ++i) {
      Json artifacts{{"record_kind", "registry_subject"}, {"registry_profile", profile(i)}};
      st.reset();
      st.bind(1, "case-" + std::to_string(i)).bind(2, std::to_string(1700000000 + i));
      st.bind(3, artifacts.dump());
      (void)st.exec();
    }
    (void)db->conn().exec("COMMIT");
    return db;
  }();
  return *t;
}

const std::string& backup_b64() {
  static const std::string b64 =
      seeded().ok("registry_export_backup", {{"recoveryKey", kKey}}).get<std::string>();
  return b64;
}

void BM_ExportThroughDispatcher(benchmark::State& state) {
  auto& t = seeded();
  Json args{{"recoveryKey", kKey}};
  for (auto _ : state) benchmark::DoNotOptimize(t.call("registry_export_backup", args));
  state.counters["peak_growth_MiB"] = bench::peak_growth_mib(
      [&] { benchmark::DoNotOptimize(t.call("registry_export_backup", args)); });
  state.counters["payload_MiB"] = base64_decode(backup_b64()).value().size() / 1048576.0;
}
BENCHMARK(BM_ExportThroughDispatcher)->Unit(benchmark::kMillisecond);

// The floor: the JSON work of an export (reading each stored artifacts text,
// writing the payload) and one AES-256-GCM pass over the payload.
void BM_BareSerializeAndEncrypt(benchmark::State& state) {
  std::vector<std::string> stored;
  for (int i = 0; i < kSubjects; ++i) {
    stored.push_back(
        Json{{"record_kind", "registry_subject"}, {"registry_profile", profile(i)}}.dump());
  }
  unsigned char key[32] = {1}, iv[12] = {2}, tag[16];
  for (auto _ : state) {
    vault::PayloadWriter writer("1");
    for (const auto& text : stored) {
      Json a = Json::parse(text);
      writer.add("case-1", "1700000000", "1700000000", a["registry_profile"]);
    }
    std::string payload = std::move(writer).finish();
    std::string out(payload.size(), '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, iv);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                      reinterpret_cast<const unsigned char*>(payload.data()),
                      static_cast<int>(payload.size()));
    EVP_EncryptFinal_ex(ctx, nullptr, &len);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag);
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_BareSerializeAndEncrypt)->Unit(benchmark::kMillisecond);

// The page's backup, registry_backup_to_file (read the registry, seal it,
// write the file), against its floor: sealing the same payload and writing
// the sealed bytes to a file the same way (write_file_atomic: a temporary
// file, flushed to disk, renamed), alternating, per-pair ratios.
void BM_BackupToFileOverSealAndWrite(benchmark::State& state) {
  auto& t = seeded();
  if (!t.store_recovery_key(kKey)) return state.SkipWithError("config not written");
  const std::string target = (t.dir / "registry.vault.enc").string();
  const auto floor_target = t.dir / "floor.vault.enc";
  remember_dialog_path(target, DialogUse::save);
  const std::string payload = vault::open(base64_decode(backup_b64()).value(), kKey).value();
  Json args{{"targetPath", target}, {"recoveryKey", kKey}};
  bench::interleaved(
      state,
      [&] {
        auto sealed = vault::seal(payload, kKey);
        return sealed && write_file_atomic(floor_target, *sealed).has_value();
      },
      [&] { return t.call("registry_backup_to_file", args).ok; });
  state.counters["payload_MiB"] = static_cast<double>(payload.size()) / 1048576.0;
}
BENCHMARK(BM_BackupToFileOverSealAndWrite)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

void BM_VerifyThroughDispatcher(benchmark::State& state) {
  auto& t = seeded();
  Json args{{"base64Data", backup_b64()}, {"recoveryKey", kKey}};
  for (auto _ : state) benchmark::DoNotOptimize(t.call("registry_verify_backup", args));
}
BENCHMARK(BM_VerifyThroughDispatcher)->Unit(benchmark::kMillisecond);

// The floor: one AES-256-GCM pass over the same bytes and a plain JSON parse.
void BM_BareDecryptAndParse(benchmark::State& state) {
  std::string file = base64_decode(backup_b64()).value();
  std::string payload = vault::open(file, kKey).value();
  unsigned char key[32] = {1}, iv[12] = {2};
  for (auto _ : state) {
    std::string out(payload.size(), '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, iv);
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                      reinterpret_cast<const unsigned char*>(payload.data()),
                      static_cast<int>(payload.size()));
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(Json::parse(payload));
  }
}
BENCHMARK(BM_BareDecryptAndParse)->Unit(benchmark::kMillisecond);

// The floor of a restore: the same rows (the case and its case file) inserted
// into a fresh database by a bare loop in one transaction, statements
// prepared once.
void bare_insert_loop(testing::TestDb& t, const std::vector<std::string>& artifacts) {
  auto& conn = t.conn();
  (void)conn.exec("BEGIN");
  auto cases = conn.prepare(
                       "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, "
                       "executor_role, org_scale, topic_tags, passport_json, notes_sanitized, "
                       "created_at, updated_at, case_artifacts_json) VALUES (?1, ?1, "
                       "'X1_Intake', 'Y1_Normal', '[]', 'psychologist', 'Individual', '[]', "
                       "?2, '', ?3, ?3, ?4)")
                   .value();
  auto files = conn.prepare(
                       "INSERT INTO case_files (id, opened_at, archived_at, status, locale, "
                       "lead_specialist_id, primary_task_kind, notes_local) VALUES (?1, ?2, "
                       "NULL, 'active', 'ru', 1, 'other', '')")
                   .value();
  for (int i = 0; i < kSubjects; ++i) {
    std::string id = "case-" + std::to_string(i), at = std::to_string(1700000000 + i);
    cases.reset();
    cases.bind(1, id).bind(2, kDefaultPassport).bind(3, at).bind(4, artifacts[i]);
    (void)cases.exec();
    files.reset();
    files.bind(1, id).bind(2, at);
    (void)files.exec();
  }
  (void)conn.exec("COMMIT");
}

// Restore into an empty database against the bare insert loop, alternating
// (floor, restore, floor, restore, ...) in fresh databases; the first pair
// is a warm-up and is not counted. Each database is removed after its run.
void BM_RestoreOverBareInsertLoop(benchmark::State& state) {
  constexpr int kRounds = 5;
  Json args{{"base64Data", backup_b64()}, {"recoveryKey", kKey}};
  std::vector<std::string> artifacts;
  for (int i = 0; i < kSubjects; ++i) {
    artifacts.push_back(dump_compact(Json{{"record_kind", "registry_subject"},
                                          {"registry_profile", profile(i)},
                                          {"situation_title", "Субъект " + std::to_string(i)}}));
  }
  std::vector<double> bare, restore, ratio;
  for (auto _ : state) {
    for (int round = 0; round <= kRounds; ++round) {
      double b, r;
      {
        testing::TestDb fresh(testing::DbSettings::application);
        b = 1e3 * bench::seconds_of([&] { bare_insert_loop(fresh, artifacts); });
      }
      {
        testing::TestDb fresh(testing::DbSettings::application);
        r = 1e3 * bench::seconds_of([&] {
              Reply reply = fresh.call("registry_restore_backup", args);
              if (reply.text != R"({"imported":10000,"skipped":0})")
                state.SkipWithError(reply.text.c_str());
            });
      }
      if (round == 0) continue;
      bare.push_back(b);
      restore.push_back(r);
      ratio.push_back(r / b);
    }
  }
  bench::min_median(state, "bare_ms", bare);
  bench::min_median(state, "restore_ms", restore);
  std::sort(ratio.begin(), ratio.end());
  state.counters["ratio_median"] = ratio[ratio.size() / 2];
}
BENCHMARK(BM_RestoreOverBareInsertLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kovrel

BENCHMARK_MAIN();
