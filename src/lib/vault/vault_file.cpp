/*
 * Writes and reads the vault format: a JSON payload sealed with AES-256-GCM behind a 34-byte head
 * and followed by a 16-byte tag. PayloadWriter makes the text, whole or in pieces, and begin_seal,
 * seal_part and end_seal, called in that order, turn it into file bytes. open() reverses this and
 * verify() also parses the result. Both directions reduce the recovery key to 64 lowercase hex
 * digits and hash it with the salt kept in the head, so grouping and letter case do not matter.
 */
#include "lib/vault/vault_file.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <memory>

#include "core/ids.h"
#include "core/json_text.h"
#include "core/json_writer.h"
#include "core/scalars.h"
#include "core/utf8.h"

namespace kovrel::vault {
namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The destructor wipes the derived key on each way out of a function, early error returns
// included.
struct KeyBytes {
  std::array<unsigned char, 32> bytes;
  ~KeyBytes() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

std::unexpected<std::string> json_error(const std::string& message) {
  return std::unexpected("json error: " + message);
}

}  // namespace

void to_json(OJson& j, const VerifyResult& r) {
  j = OJson{{"ok", r.ok}, {"subject_count", r.subject_count}, {"exported_at", r.exported_at}};
}

// Gives eight uppercase digits, high half of each byte first: the bytes 3F 0A 00 C1 become
// "3F0A00C1".
std::string format_recovery_key_groups(const unsigned char* four_bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < 4; ++i) {
    s.push_back(kHex[four_bytes[i] >> 4]);
    s.push_back(kHex[four_bytes[i] & 0xF]);
  }
  return s;
}

std::string generate_recovery_key() {
  unsigned char bytes[32];
  secure_random(bytes);
  std::string key;
  // Eight groups of eight digits with seven hyphens between them make 71 characters, which
  // normalize back to 64 digits.
  for (int g = 0; g < 8; ++g) {
    if (g) key.push_back('-');
    key += format_recovery_key_groups(bytes + 4 * g);
  }
  OPENSSL_cleanse(bytes, sizeof bytes);
  return key;
}

// Anything but a hex digit is dropped without an error: "3F0A-bC" becomes "3f0abc". A letter O
// typed for a zero vanishes too and leaves 63 digits, which is why sealing and opening test for a
// length of 64 afterwards.
std::string normalize_recovery_key(std::string_view key) {
  std::string out;
  for (char c : key) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) {
      out.push_back(c);
    } else if (c >= 'A' && c <= 'F') {
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    }
  }
  return out;
}

// The digest covers the key's characters, not the bytes they spell, so the caller has to normalize
// first: the same key in upper case would give another hash.
std::string hash_recovery_key(std::string_view normalized) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(normalized.data()), normalized.size(), digest);
  return hex_lower(digest);
}

// The key is SHA-256 over the salt followed by the normalized text. That order is part of the file
// format: changing it would make existing backups impossible to open.
std::array<unsigned char, 32> derive_vault_key(const Salt& salt, std::string_view normalized) {
  std::array<unsigned char, 32> key{};
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  EVP_DigestInit_ex(md, EVP_sha256(), nullptr);
  EVP_DigestUpdate(md, salt.data(), salt.size());
  EVP_DigestUpdate(md, normalized.data(), normalized.size());
  unsigned int len = 0;
  EVP_DigestFinal_ex(md, key.data(), &len);
  EVP_MD_CTX_free(md);
  return key;
}

PayloadWriter::PayloadWriter(std::string_view exported_at, std::string buffer)
    : text_(std::move(buffer)) {
  // Assigning over the buffer replaces its old text but can keep using its memory.
  text_ = R"({"format":"kovrel_registry_vault","version":1,"exported_at":)";
  text_ += Json(std::string(exported_at)).dump();
  text_ += R"(,"subjects":[)";
}

void PayloadWriter::add(std::string_view case_id, std::string_view created_at,
                        std::string_view updated_at, const Json& profile) {
  // The right side of += is evaluated first, so if dumping the profile throws, the subject has not
  // been opened and the text is unchanged.
  open_subject(case_id, created_at, updated_at) += dump_compact(profile);
  close_subject();
}

// Leaves the subject's object open just after "profile": and returns the writer's own text. The
// caller appends exactly one JSON value there and then calls close_subject().
std::string& PayloadWriter::open_subject(std::string_view case_id, std::string_view created_at,
                                         std::string_view updated_at) {
  // take() does not reset this flag, so the comma still comes out right when the previous subject
  // left in an earlier piece.
  if (any_) text_.push_back(',');
  any_ = true;
  // The writer escapes valid UTF-8 as the library does; the library refuses
  // anything else with its error, which the export reports.
  if (is_valid_utf8(case_id) && is_valid_utf8(created_at) && is_valid_utf8(updated_at)) {
    text_ += R"({"case_id":)";
    json_writer::put_string(text_, case_id);
    text_ += R"(,"created_at":)";
    json_writer::put_string(text_, created_at);
    text_ += R"(,"updated_at":)";
    json_writer::put_string(text_, updated_at);
  } else {
    OJson head{{"case_id", case_id}, {"created_at", created_at}, {"updated_at", updated_at}};
    text_ += head.dump();
    text_.pop_back();  // reopen the object to append the profile (keys sorted)
  }
  text_ += R"(,"profile":)";
  return text_;
}

PayloadWriter::~PayloadWriter() { OPENSSL_cleanse(text_.data(), text_.size()); }

// Hands out the text made so far and goes on in the memory of `next`. The pieces may end anywhere
// in the JSON; joined in order, with the text from finish() last, they form the whole payload.
std::string PayloadWriter::take(std::string next) {
  next.clear();
  std::swap(next, text_);
  return next;
}

std::string PayloadWriter::finish() && {
  text_ += "]}";
  return std::move(text_);
}

std::expected<std::string, std::string> serialize_payload(const std::vector<Subject>& subjects,
                                                          std::string_view exported_at) {
  try {
    PayloadWriter w(exported_at);
    for (const Subject& s : subjects) w.add(s.case_id, s.created_at, s.updated_at, s.profile);
    return std::move(w).finish();
  } catch (const std::exception& e) {
    return json_error(e.what());
  }
}

// read_struct's results are used by position, so the indexes below must stay in step with the
// field tables: in the payload 2 is exported_at and 3 is subjects. The first malformed subject
// ends the parse with its error, and no partial payload is returned.
std::expected<Payload, std::string> parse_payload(std::string_view bytes) {
  using namespace json_text;
  auto root = json_text::parse(bytes);
  if (!root) return json_error(root.error());
  static const json_text::Field kPayloadFields[] = {
      {"format", true, expect_string},
      {"version", true, expect_u16},
      {"exported_at", true, expect_string},
      {"subjects", true,
       [](const Node& n) -> std::optional<std::string> {
         if (n.is_array()) return std::nullopt;
         return invalid_type(n.is_object() ? Json::object() : n.scalar, "a sequence");
       }},
  };
  static const json_text::Field kSubjectFields[] = {
      {"case_id", true, expect_string},
      {"created_at", true, expect_string},
      {"updated_at", true, expect_string},
      {"profile", true, expect_any},
  };
  auto top = read_struct(*root, "struct RegistryVaultPayload", kPayloadFields);
  if (!top) return json_error(top.error());
  Payload p;
  p.format = (*top)[0]->scalar.get<std::string>();
  p.version = static_cast<uint16_t>((*top)[1]->scalar.get<uint64_t>());
  p.exported_at = (*top)[2]->scalar.get<std::string>();
  for (const Node& item : (*top)[3]->items) {
    auto f = read_struct(item, "struct RegistryVaultSubject", kSubjectFields);
    if (!f) return json_error(f.error());
    p.subjects.push_back(Subject{(*f)[0]->scalar.get<std::string>(),
                                 (*f)[1]->scalar.get<std::string>(),
                                 (*f)[2]->scalar.get<std::string>(), (*f)[3]->to_json()});
  }
  return p;
}

// The caller must not use the same salt and nonce twice with one key, since GCM loses its
// protection when a key meets a nonce again. `out` gains the head only after the key is accepted
// and the cipher is ready, so a failure leaves it untouched.
std::expected<Sealing, std::string> begin_seal_with(std::string_view key, const Salt& salt,
                                                    const Nonce& nonce, std::string& out) {
  std::string normalized = normalize_recovery_key(key);
  if (normalized.size() != 64) return std::unexpected(std::string(kDecryptionFailed));
  KeyBytes k{derive_vault_key(salt, normalized)};
  OPENSSL_cleanse(normalized.data(), normalized.size());
  Sealing s{{EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free}};
  if (!s.ctx || EVP_EncryptInit_ex(s.ctx.get(), EVP_aes_256_gcm(), nullptr, k.bytes.data(),
                                   nonce.data()) != 1) {
    return std::unexpected(std::string(kDecryptionFailed));
  }
  out += kMagic;
  // Version 1 as two bytes, low byte first, as open() reads it back.
  out.push_back('\x01');
  out.push_back('\x00');
  out.append(reinterpret_cast<const char*>(salt.data()), salt.size());
  out.append(reinterpret_cast<const char*>(nonce.data()), nonce.size());
  return s;
}

std::expected<Sealing, std::string> begin_seal(std::string_view key, std::string& out) {
  if (normalize_recovery_key(key).size() != 64) {
    return std::unexpected(std::string(kDecryptionFailed));
  }
  // A fresh salt gives each file its own cipher key, even under the same recovery key.
  Salt salt;
  Nonce nonce;
  secure_random(salt);
  secure_random(nonce);
  return begin_seal_with(key, salt, nonce, out);
}

std::expected<void, std::string> seal_part(Sealing& s, std::string_view plain, std::string& out) {
  // Comparing with the room left avoids a sum that could overflow. With a limit of 100 and 90
  // bytes sealed, a part of 10 passes and one of 11 is refused before anything is encrypted.
  if (plain.size() > kMaxPayloadSize - s.sealed) {
    return std::unexpected(std::string(kRegistryTooLarge));
  }
  s.sealed += plain.size();
  const size_t at = out.size();
  // GCM gives one byte out for each byte in, so the part's own size is enough room.
  out.resize(at + plain.size());
  int len = 0;
  if (!s.ctx || EVP_EncryptUpdate(s.ctx.get(), reinterpret_cast<unsigned char*>(out.data() + at),
                                  &len, reinterpret_cast<const unsigned char*>(plain.data()),
                                  static_cast<int>(plain.size())) != 1) {
    return std::unexpected(std::string(kDecryptionFailed));
  }
  out.resize(at + static_cast<size_t>(len));
  return {};
}

// Call once, after the last part: the tag exists only when the encryption has been finalized.
// Finalizing GCM yields no further bytes, so `tail` only satisfies the call.
std::expected<void, std::string> end_seal(Sealing& s, std::string& out) {
  unsigned char tail[16];
  int len = 0;
  const size_t at = out.size();
  out.resize(at + 16);
  if (!s.ctx || EVP_EncryptFinal_ex(s.ctx.get(), tail, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(s.ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, out.data() + at) != 1) {
    return std::unexpected(std::string(kDecryptionFailed));
  }
  return {};
}

std::expected<std::string, std::string> seal_with(std::string_view payload, std::string_view key,
                                                  const Salt& salt, const Nonce& nonce) {
  if (payload.size() > kMaxPayloadSize) return std::unexpected(std::string(kRegistryTooLarge));
  std::string out;
  // Head, body and tag fit in one allocation: a payload of 100 bytes makes a file of 150.
  out.reserve(34 + payload.size() + 16);
  auto s = begin_seal_with(key, salt, nonce, out);
  if (!s) return std::unexpected(s.error());
  if (auto r = seal_part(*s, payload, out); !r) return std::unexpected(r.error());
  if (auto r = end_seal(*s, out); !r) return std::unexpected(r.error());
  return out;
}

std::expected<std::string, std::string> seal(std::string_view payload, std::string_view key) {
  if (payload.size() > kMaxPayloadSize) return std::unexpected(std::string(kRegistryTooLarge));
  if (normalize_recovery_key(key).size() != 64) {
    return std::unexpected(std::string(kDecryptionFailed));
  }
  Salt salt;
  Nonce nonce;
  secure_random(salt);
  secure_random(nonce);
  return seal_with(payload, key, salt, nonce);
}

std::expected<std::string, std::string> open(std::string_view file, std::string_view key) {
  // This test comes first because the fixed offsets and the length subtraction below rely on a
  // file of at least the minimum size.
  if (file.size() < kMinFileSize || file.substr(0, 4) != kMagic) {
    return std::unexpected(std::string(kInvalidFile));
  }
  auto version = static_cast<uint16_t>(static_cast<unsigned char>(file[4]) |
                                       (static_cast<unsigned char>(file[5]) << 8));
  if (version != 1) return std::unexpected(std::string(kUnsupportedVersion));
  std::string normalized = normalize_recovery_key(key);
  if (normalized.size() != 64) return std::unexpected(std::string(kDecryptionFailed));
  Salt salt;
  std::copy_n(reinterpret_cast<const unsigned char*>(file.data() + 6), 16, salt.begin());
  KeyBytes k{derive_vault_key(salt, normalized)};
  OPENSSL_cleanse(normalized.data(), normalized.size());

  // Salt at 6 to 21, nonce at 22 to 33, then the body, with the tag in the last 16 bytes. A file
  // of 150 bytes therefore has a body of 100.
  const auto* nonce = reinterpret_cast<const unsigned char*>(file.data() + 22);
  const auto* body = reinterpret_cast<const unsigned char*>(file.data() + 34);
  size_t n = file.size() - kHeaderSize - kTagSize;
  std::string plain(n, '\0');
  CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0, tail = 0;
  auto* dst = reinterpret_cast<unsigned char*>(plain.data());
  unsigned char tag[16];
  std::copy_n(body + n, 16, tag);
  // The tag has to be set before the final call, which is where it is compared. Until then the
  // decrypted bytes are unproven, so on failure they are wiped and not returned. A wrong key and
  // an altered body give the same error.
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, k.bytes.data(), nonce) != 1 ||
      EVP_DecryptUpdate(ctx.get(), dst, &len, body, static_cast<int>(n)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tag) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), dst + len, &tail) != 1) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::unexpected(std::string(kDecryptionFailed));
  }
  return plain;
}

// Success means that the tag matched and that the whole payload parsed, each subject included.
std::expected<VerifyResult, std::string> verify(std::string_view file, std::string_view key) {
  auto plain = open(file, key);
  if (!plain) return std::unexpected(plain.error());
  auto p = parse_payload(*plain);
  if (!p) return std::unexpected(p.error());
  return VerifyResult{true, p->subjects.size(), p->exported_at};
}

}  // namespace kovrel::vault
