/*
 * Checks the sealed backup format, the reader of its payload and the base64 codec that carries it
 * as text. Payload text goes from serialize_payload through seal to file bytes, and open must give
 * back the same text, while verify also reads that text as JSON and reports its subject count and
 * export time. Fixed inputs pin exact bytes; generated keys cover round trips and damage. Error
 * texts are compared whole, so a change of wording or of a reported column fails here.
 */
#include "lib/vault/vault_file.h"

#include <gtest/gtest.h>

#include "core/base64.h"

namespace kovrel::vault {
namespace {

// 64 hex digits in four groups of 16, while a generated key has eight groups of 8; sealing accepts
// either grouping.
constexpr const char* kKey = "0123456789ABCDEF-0123456789ABCDEF-0123456789ABCDEF-0123456789ABCDEF";
constexpr const char* kEmptyPayload =
    R"({"format":"kovrel_registry_vault","version":1,"exported_at":"1700000000","subjects":[]})";

std::string sample_payload() {
  // Members are out of order at both levels (z before a, y before b), so that sorting shows in the
  // written text.
  std::vector<Subject> subjects = {
      {"c1", "10", "20", Json::parse(R"({"z":1,"a":{"y":2,"b":3},"full_name":"Аня"})")},
      {"c2", "11", "21", nullptr},
  };
  return serialize_payload(subjects, "1700000000").value();
}

TEST(VaultFile, KnownAnswerPinsLayoutAndKeyDerivation) {
  Salt salt;
  Nonce nonce;
  // The salt is 00 to 0F and the nonce A0 to AB, so swapped, shifted or reversed fields would
  // change the expected text.
  for (int i = 0; i < 16; ++i) salt[i] = static_cast<unsigned char>(i);
  for (int i = 0; i < 12; ++i) nonce[i] = static_cast<unsigned char>(0xA0 + i);
  auto file = seal_with(kEmptyPayload, kKey, salt, nonce);
  ASSERT_TRUE(file);
  // Computed independently (SHA-256 key over salt||hex text, AES-256-GCM).
  EXPECT_EQ(
      base64_encode(*file),
      "S1JWMQEAAAECAwQFBgcICQoLDA0OD6ChoqOkpaanqKmqqzm98I7NzjQJlNW4JyYzk0XBnvCLj18eCaOr1MKwSn1"
      "Pu1HZ0JWgSVUVdCnZoSNnNEs1AN9RwSndcKoHWLyh8yqujWfQaDVlSnT94GYZqh5Qqwd+5QJSKZcaY6hSd5vZVM"
      "oX37GLAuI=");
  EXPECT_EQ(hash_recovery_key(normalize_recovery_key(kKey)),
            "a8ae6e6ee929abea3afcfc5258c8ccd6f85273e0d4626d26c7279f3250f77c8e");
}

TEST(VaultFile, RoundTripAndKeyForms) {
  std::string key = generate_recovery_key();
  ASSERT_EQ(key.size(), 71u);
  // Eight groups of 8 digits and seven dashes make 71 characters, with dashes at 8, 17 and so on
  // to 62.
  for (size_t i = 8; i < 71; i += 9) EXPECT_EQ(key[i], '-');
  std::string payload = sample_payload();
  // Profile keys are written sorted; null profiles are kept.
  EXPECT_NE(payload.find(R"("profile":{"a":{"b":3,"y":2},"full_name":"Аня","z":1})"),
            std::string::npos);
  EXPECT_NE(payload.find(R"("case_id":"c2","created_at":"11","updated_at":"21","profile":null)"),
            std::string::npos);

  auto file = seal(payload, key).value();
  // The fixed part is 4 bytes of magic, 2 of version, 16 of salt, 12 of nonce and 16 of tag; the
  // ciphertext is as long as the payload.
  EXPECT_EQ(file.size(), 50 + payload.size());
  EXPECT_NE(seal(payload, key).value(), file);  // fresh salt and nonce
  std::string lower = normalize_recovery_key(key);
  std::string broken =
      lower.substr(0, 20) + " \n" + lower.substr(20, 30) + "\r\n" + lower.substr(50);
  for (const std::string& form : {key, lower, broken}) {
    EXPECT_EQ(open(file, form).value(), payload);
    EXPECT_EQ(hash_recovery_key(normalize_recovery_key(form)), hash_recovery_key(lower));
  }
  auto v = verify(file, key).value();
  EXPECT_EQ(v.subject_count, 2u);
  EXPECT_EQ(v.exported_at, "1700000000");
}

TEST(VaultFile, DamageAndWrongKeysAreDetected) {
  std::string key = generate_recovery_key();
  std::string file = seal(sample_payload(), key).value();
  std::string lower = normalize_recovery_key(key);
  // Keys of 63, 65 and 0 digits: a malformed key gives the same error as a well-formed wrong one,
  // in sealing too.
  for (const std::string& bad : {lower.substr(1), lower + "a", std::string()}) {
    EXPECT_EQ(open(file, bad).error(), kDecryptionFailed);
    EXPECT_EQ(seal("x", bad).error(), kDecryptionFailed);
  }
  EXPECT_EQ(open(file, generate_recovery_key()).error(), kDecryptionFailed);

  struct Region {
    size_t offset;
    const char* error;
  };
  // Offsets 0, 4, 6 and 22 begin the magic, version, salt and nonce; 40 lies past the 34-byte
  // header. A changed salt derives another key, so it shows up as a failed decryption.
  const Region regions[] = {{0, kInvalidFile},       {4, kUnsupportedVersion},
                            {6, kDecryptionFailed},  {22, kDecryptionFailed},
                            {40, kDecryptionFailed}, {file.size() - 1, kDecryptionFailed}};
  for (const auto& r : regions) {
    std::string damaged = file;
    damaged[r.offset] ^= 0x01;
    EXPECT_EQ(open(damaged, key).error(), r.error) << r.offset;
  }
  std::string v2 = file;
  v2[4] = 2;
  // The version is checked before the key, so even a malformed key gets the version error.
  EXPECT_EQ(open(v2, "wrong").error(), kUnsupportedVersion);
  // 49 bytes, one short of the minimum: length is checked before version, or the zero version
  // would be reported instead.
  EXPECT_EQ(open(std::string("KRV1") + std::string(45, '\0'), key).error(), kInvalidFile);
  // 50 bytes with a valid tag: an empty payload, refused by the reader.
  std::string empty = seal("", key).value();
  ASSERT_EQ(empty.size(), 50u);
  EXPECT_EQ(open(empty, key).value(), "");
  EXPECT_EQ(verify(empty, key).error(), "json error: EOF while parsing a value at line 1 column 0");
}

TEST(VaultFile, PayloadReader) {
  struct Case {
    const char* text;
    const char* error;  // "" when it reads
  };
  // Format and version values are not compared here, unknown fields are skipped, and arrays are
  // read by position. A missing profile is an error though a null one is kept. Columns count from
  // 1 and point at the last character read: 70000, above the u16 limit of 65535, ends at column
  // 29.
  const Case cases[] = {
      {R"({"format":"other","version":9,"exported_at":"1","subjects":[],"extra":{}})", ""},
      {R"(["f",1,"2",[["c","1","2",null]]])", ""},
      {R"({"format":"f","version":1,"exported_at":"1","subjects":[{"case_id":"c","created_at":"1","updated_at":"2"}]})",
       "json error: missing field `profile` at line 1 column 105"},
      {R"({"format":"f","version":70000,"exported_at":"1","subjects":[]})",
       "json error: invalid value: integer `70000`, expected u16 at line 1 column 29"},
      {R"({"format":null,"version":1,"exported_at":"1","subjects":[]})",
       "json error: invalid type: null, expected a string at line 1 column 14"},
      {R"(["f",1,"2"])",
       "json error: invalid length 3, expected struct RegistryVaultPayload with 4 elements at line "
       "1 "
       "column 11"},
      {R"({"format":"f","format":"g","version":1,"exported_at":"1","subjects":[]})",
       "json error: duplicate field `format` at line 1 column 22"},
      {R"({"format":"f","version":1,"exported_at":"1","subjects":[]} x)",
       "json error: trailing characters at line 1 column 60"},
  };
  for (const auto& c : cases) {
    auto r = parse_payload(c.text);
    EXPECT_EQ(r ? "" : r.error(), c.error) << c.text;
  }
}

TEST(Base64, StrictDecoding) {
  struct Case {
    const char* text;
    bool ok;
    // The decoded text when ok, otherwise the exact error, with offsets counted from 0.
    const char* result;
  };
  // In "TQ==" the last symbol's four unused bits are zero; "TR==" sets one of them and is refused,
  // so two texts cannot decode to the same byte. Padding may stand only at the end, hence the
  // error at offset 2 of "TQ==TQ==".
  const Case cases[] = {
      {"", true, ""},
      {"TWFu", true, "Man"},
      {"TWE=", true, "Ma"},
      {"TQ==", true, "M"},
      {"TWE", false, "Invalid padding"},
      {"TQ=", false, "Invalid padding"},
      {"TWFu\n", false, "Invalid symbol 10, offset 4."},
      {"TW Fu", false, "Invalid symbol 32, offset 2."},
      {"T===", false, "Invalid input length: 1"},
      {"TR==", false, "Invalid last symbol 82, offset 1."},
      {"TQ==TQ==", false, "Invalid symbol 61, offset 2."},
  };
  for (const auto& c : cases) {
    auto r = base64_decode(c.text);
    ASSERT_EQ(r.has_value(), c.ok) << c.text;
    EXPECT_EQ(c.ok ? *r : r.error(), c.result) << c.text;
  }
  std::string all;
  // Covers NUL and bytes above 127; 256 leaves one byte over after groups of three, so the text
  // ends in double padding.
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(base64_decode(base64_encode(all)).value(), all);
}

}  // namespace
}  // namespace kovrel::vault
