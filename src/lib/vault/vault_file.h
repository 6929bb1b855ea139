// The registry vault: an encrypted backup of the registry subjects.
//
// Layout (integers little-endian):
//   0   4  magic "KRV1"
//   4   2  version, 1
//   6  16  salt (random per file)
//   22 12  nonce (random per file)
//   34  n  AES-256-GCM ciphertext of the payload JSON, no associated data
//   34+n 16 tag
// Key: SHA-256(salt || the 64 ASCII hex digits of the normalised recovery key).
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/json_text.h"

struct evp_cipher_ctx_st;  // OpenSSL's EVP_CIPHER_CTX

namespace kovrel::vault {

inline constexpr std::string_view kMagic = "KRV1";
inline constexpr size_t kHeaderSize = 34;  // magic, version, salt, nonce
inline constexpr size_t kTagSize = 16;
inline constexpr size_t kMinFileSize = kHeaderSize + kTagSize;

// The largest registry one backup holds: its payload as written, at most
// 64 MiB. A registry card as a backup writes it (ids, times and the ten
// fields of a filled-in card) takes about 450 bytes, so this is some 140,000
// people, far more than one specialist's registry. Sealing refuses a larger
// payload, so no vault is ever larger than kMaxFileSize, and a file chosen
// for verifying or restoring is never read past it.
inline constexpr size_t kMaxPayloadSize = size_t{64} << 20;
inline constexpr size_t kMaxFileSize = kHeaderSize + kMaxPayloadSize + kTagSize;
inline constexpr const char* kInvalidFile = "invalid vault file";
inline constexpr const char* kUnsupportedVersion = "unsupported vault version";
inline constexpr const char* kDecryptionFailed =
    "decryption failed \xE2\x80\x94 wrong recovery key or corrupted file";
inline constexpr const char* kRegistryTooLarge =
    "the registry is too large for one backup file (its cards take more than 64 MiB)";

// A profile sits three levels down in the payload (the payload object, its
// subjects list, the subject), and the payload is read with the reader's
// limit; a case's artifacts hold the profile one level down. Artifacts
// nesting deeper than kMaxArtifactsDepth could be backed up but never
// restored, so they are refused when stored.
inline constexpr int kMaxProfileDepth = json_text::kMaxDepth - 3;
inline constexpr int kMaxArtifactsDepth = kMaxProfileDepth + 1;

using Salt = std::array<unsigned char, 16>;
using Nonce = std::array<unsigned char, 12>;

struct Subject {
  std::string case_id, created_at, updated_at;
  Json profile;
};

struct Payload {
  std::string format;
  uint16_t version = 1;
  std::string exported_at;
  std::vector<Subject> subjects;
};

struct VerifyResult {
  bool ok = true;
  uint64_t subject_count = 0;
  std::string exported_at;
};
void to_json(OJson& j, const VerifyResult& r);

// Displayed form: 8 groups of 8 upper-case hex digits joined by "-".
std::string generate_recovery_key();
std::string format_recovery_key_groups(const unsigned char* four_bytes);
// Only ASCII hex digits, lower-cased.
std::string normalize_recovery_key(std::string_view key);
std::string hash_recovery_key(std::string_view normalized);
std::array<unsigned char, 32> derive_vault_key(const Salt& salt, std::string_view normalized);

std::expected<std::string, std::string> serialize_payload(const std::vector<Subject>& subjects,
                                                          std::string_view exported_at);

// Builds the same payload text one subject at a time, so an export never
// holds all subjects as parsed values, into `buffer` (emptied first; its room
// is kept). The text is wiped when the writer ends without handing it over.
class PayloadWriter {
 public:
  explicit PayloadWriter(std::string_view exported_at, std::string buffer = {});
  ~PayloadWriter();
  PayloadWriter(const PayloadWriter&) = delete;
  PayloadWriter& operator=(const PayloadWriter&) = delete;
  void add(std::string_view case_id, std::string_view created_at, std::string_view updated_at,
           const Json& profile);
  // The same in two steps: open_subject writes the subject up to its
  // profile and gives the text, to which the caller appends the profile as
  // dump_compact writes it; close_subject ends the subject.
  std::string& open_subject(std::string_view case_id, std::string_view created_at,
                            std::string_view updated_at);
  void close_subject() { text_.push_back('}'); }
  // The text written so far, handed over; the writer goes on in `next`
  // (emptied first). And the size of the text not yet handed over.
  std::string take(std::string next = {});
  size_t size() const { return text_.size(); }
  std::string finish() &&;

 private:
  std::string text_;
  bool any_ = false;
};
std::expected<Payload, std::string> parse_payload(std::string_view bytes);

// A payload over kMaxPayloadSize is refused with kRegistryTooLarge.
std::expected<std::string, std::string> seal(std::string_view payload, std::string_view key);

// Sealing in parts, for a payload sealed as it is made, so that its plain
// text is never held whole: begin_seal appends the file's head to `out`,
// seal_part the ciphertext of each part in turn, end_seal the tag; together
// the bytes seal gives (with a fresh salt and nonce). A part that takes the
// payload over kMaxPayloadSize is refused with kRegistryTooLarge.
struct Sealing {
  std::unique_ptr<evp_cipher_ctx_st, void (*)(evp_cipher_ctx_st*)> ctx{nullptr, nullptr};
  size_t sealed = 0;  // plain bytes sealed so far: at most kMaxPayloadSize
};
std::expected<Sealing, std::string> begin_seal(std::string_view key, std::string& out);
std::expected<Sealing, std::string> begin_seal_with(std::string_view key, const Salt& salt,
                                                    const Nonce& nonce, std::string& out);
std::expected<void, std::string> seal_part(Sealing& s, std::string_view plain, std::string& out);
std::expected<void, std::string> end_seal(Sealing& s, std::string& out);
// Test seam: a fixed salt and nonce.
std::expected<std::string, std::string> seal_with(std::string_view payload, std::string_view key,
                                                  const Salt& salt, const Nonce& nonce);
std::expected<std::string, std::string> open(std::string_view file, std::string_view key);
std::expected<VerifyResult, std::string> verify(std::string_view file, std::string_view key);

}  // namespace kovrel::vault
