// Registry backup at scale: 10,000 subjects with 2 KB profiles, through the
// dispatcher, against the bare AES-256-GCM and JSON work on the same bytes.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <openssl/evp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "core/base64.h"
#include "lib/vault/vault_file.h"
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

testing::TestDb& seeded() {
  static auto* t = [] {
    auto* db = new testing::TestDb;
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

long status_kib(const char* field) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  }
  return 0;
}

// Peak memory growth of `work`, run once in a forked child: its peak resident
// size minus its resident size when it started.
template <class F>
double peak_growth_mib(F&& work) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    long start = status_kib("VmRSS:");
    work();
    long growth = status_kib("VmHWM:") - start;
    (void)!write(fds[1], &growth, sizeof growth);
    _exit(0);
  }
  long growth = -1;
  (void)!read(fds[0], &growth, sizeof growth);
  waitpid(pid, nullptr, 0);
  close(fds[0]);
  close(fds[1]);
  return growth / 1024.0;
}

void BM_ExportThroughDispatcher(benchmark::State& state) {
  auto& t = seeded();
  Json args{{"recoveryKey", kKey}};
  for (auto _ : state) benchmark::DoNotOptimize(t.call("registry_export_backup", args));
  state.counters["peak_growth_MiB"] =
      peak_growth_mib([&] { benchmark::DoNotOptimize(t.call("registry_export_backup", args)); });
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
    vault::PayloadWriter writer;
    for (const auto& text : stored) {
      Json a = Json::parse(text);
      writer.add("case-1", "1700000000", "1700000000", a["registry_profile"]);
    }
    std::string payload = std::move(writer).finish("1");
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

void BM_RestoreIntoEmptyDatabase(benchmark::State& state) {
  Json args{{"base64Data", backup_b64()}, {"recoveryKey", kKey}};
  for (auto _ : state) {
    state.PauseTiming();
    auto fresh = std::make_unique<testing::TestDb>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(fresh->call("registry_restore_backup", args));
    state.PauseTiming();
    fresh.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RestoreIntoEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kovrel

BENCHMARK_MAIN();
