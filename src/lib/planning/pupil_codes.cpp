/*
 * Derives short pupil codes from case ids by hashing, with no stored state. base32_digest turns an
 * id into 51 characters, and a code is the prefix word plus the first few of them.
 * registry_pupil_codes sorts the digests of a set to find how many characters each id needs, while
 * registry_pupil_code takes the length from its caller.
 */
#include "lib/planning/pupil_codes.h"

#include <openssl/sha.h>

#include <algorithm>
#include <array>

#include "core/text_rules.h"

namespace kovrel {
namespace {

// 32 characters, one for each five-bit value. Changing their order or choice would change the
// codes already given out.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr size_t kShortLength = 6;
// 256 bits make 51 full groups of five; the last bit is left over.
constexpr size_t kMaxLength = SHA256_DIGEST_LENGTH * 8 / 5;

std::string base32_digest(std::string_view id) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(id.data()), id.size(), digest.data());
  std::string out;
  out.reserve(kMaxLength);
  for (size_t bit = 0; bit + 5 <= digest.size() * 8; bit += 5) {
    unsigned value = 0;
    // Bits are read from the highest down and groups may cross bytes: 0x08 0x40 starts 00001
    // 00001, giving "11".
    for (size_t b = bit; b < bit + 5; ++b)
      value = value << 1 | ((digest[b / 8] >> (7 - b % 8)) & 1u);
    out += kAlphabet[value];
  }
  return out;
}

std::string with_prefix(std::string_view digits) { return std::string("Ученик-").append(digits); }

}  // namespace

std::string registry_pupil_code(std::string_view case_id, size_t length) {
  return with_prefix(base32_digest(case_id).substr(0, std::clamp<size_t>(length, 1, kMaxLength)));
}

std::map<std::string, std::string> registry_pupil_codes(const std::vector<std::string>& case_ids) {
  std::vector<std::pair<std::string, std::string>> digests;  // digest, id
  for (const auto& id : case_ids) digests.emplace_back(base32_digest(id), id);
  std::sort(digests.begin(), digests.end());
  // A repeated id gives an identical pair, which sorting has put next to its twin, so one copy
  // remains.
  digests.erase(std::unique(digests.begin(), digests.end()), digests.end());
  // Sorted, an id's nearest neighbours are the ones that share most of its
  // digest: it needs one character more than it shares with either.
  auto shared = [](const std::string& a, const std::string& b) {
    // All digests have the same length, so walking b alongside a cannot run past its end.
    return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
  };
  std::map<std::string, std::string> codes;
  for (size_t i = 0; i < digests.size(); ++i) {
    const auto& [digest, id] = digests[i];
    if (codes.contains(id)) continue;
    size_t need = 0;
    if (i > 0 && digests[i - 1].second != id)
      need = std::max(need, shared(digests[i - 1].first, digest) + 1);
    if (i + 1 < digests.size() && digests[i + 1].second != id)
      need = std::max(need, shared(digests[i + 1].first, digest) + 1);
    // Neighbours sharing 2 characters need 3, raised to 6; neighbours sharing 6 need 7, and both
    // get the longer code.
    codes.emplace(id, with_prefix(digest.substr(0, std::clamp(need, kShortLength, kMaxLength))));
  }
  return codes;
}

bool is_placeholder_pupil_code(std::string_view code) {
  auto c = trim_ws(code);
  // The empty test must come first, since front() and back() need at least one character.
  return c.empty() || (c.front() == '[' && c.back() == ']');
}

}  // namespace kovrel
