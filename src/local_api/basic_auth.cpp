/*
 * Turns an Authorization header into a login and password, compares secrets through their SHA-256
 * digests, and counts failures in two maps, one keyed by peer and one by login. Both maps go
 * through the same helpers, which take no lock: the public methods hold mu_ around them. A caller
 * asks for the waits before it compares credentials, then reports the outcome with failed or
 * succeeded.
 */
#include "local_api/basic_auth.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "core/base64.h"
#include "core/text_rules.h"
#include "core/utf8.h"

namespace kovrel {
namespace {
constexpr size_t kMaxPeers = 4096;      // addresses, and logins, counted at once
constexpr size_t kLoginKeyBytes = 128;  // of a login, to count it by
constexpr size_t kMaxLoggedIn = 256;    // peers remembered for having logged in
}  // namespace

std::optional<BasicCredentials> parse_basic_auth(std::optional<std::string_view> authorization) {
  if (!authorization) return std::nullopt;
  std::string_view v = *authorization;
  if (v.size() < 6 || !v.starts_with("Basic ")) return std::nullopt;
  auto decoded = base64_decode(trim_ws(v.substr(6)));
  if (!decoded || !is_valid_utf8(*decoded)) return std::nullopt;
  size_t colon = decoded->find(':');
  if (colon == std::string::npos) return std::nullopt;
  return BasicCredentials{decoded->substr(0, colon), decoded->substr(colon + 1)};
}

// Hashing turns texts of any two lengths into 32-byte digests, which CRYPTO_memcmp then compares
// in full.
bool same_secret(std::string_view a, std::string_view b) {
  unsigned char da[SHA256_DIGEST_LENGTH], db[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(a.data()), a.size(), da);
  SHA256(reinterpret_cast<const unsigned char*>(b.data()), b.size(), db);
  return CRYPTO_memcmp(da, db, sizeof da) == 0;
}

std::optional<int64_t> AuthThrottle::wait_of(const Counts& counts, const std::string& key,
                                             Clock::time_point now) const {
  auto it = counts.find(key);
  if (it == counts.end() || now >= it->second.blocked_until) return std::nullopt;
  // Rounded up, so a block with 200 ms left gives 1 second, never 0.
  return std::chrono::ceil<std::chrono::seconds>(it->second.blocked_until - now).count();
}

void AuthThrottle::count_failure(Counts& counts, const std::string& key, int max,
                                 Clock::time_point now) {
  // Only a new key at the cap starts this sweep. It drops entries that neither block nor hold a
  // failure within the window, so forgetting them changes no later decision.
  if (counts.size() >= kMaxPeers && !counts.contains(key)) {
    std::erase_if(counts, [&](const auto& kv) {
      const Count& c = kv.second;
      return now >= c.blocked_until && (c.failures.empty() || now - c.failures.back() >= kWindow);
    });
  }
  Count& c = counts[key];
  while (!c.failures.empty() && now - c.failures.front() >= kWindow) c.failures.pop_front();
  c.failures.push_back(now);
  // For a peer, the tenth failure within 60 seconds starts the block. The list is emptied with it,
  // so after the block another ten are needed.
  if (static_cast<int>(c.failures.size()) >= max) {
    c.blocked_until = now + kBlock;
    c.failures.clear();
  }
}

std::optional<int64_t> AuthThrottle::blocked_for(const std::string& peer) {
  std::lock_guard lock(mu_);
  return wait_of(peers_, peer, now_());
}

std::optional<int64_t> AuthThrottle::login_blocked_for(const std::string& peer,
                                                       std::string_view login) {
  std::lock_guard lock(mu_);
  if (peer == "127.0.0.1" || peer == "::1" || logged_in_.contains(peer)) return std::nullopt;
  return wait_of(logins_, std::string(login.substr(0, kLoginKeyBytes)), now_());
}

void AuthThrottle::failed(const std::string& peer, std::string_view login) {
  std::lock_guard lock(mu_);
  const auto now = now_();
  count_failure(peers_, peer, kMaxFailures, now);
  count_failure(logins_, std::string(login.substr(0, kLoginKeyBytes)), kMaxLoginFailures, now);
}

void AuthThrottle::succeeded(const std::string& peer, std::string_view) {
  std::lock_guard lock(mu_);
  peers_.erase(peer);
  // A full set is emptied whole. The peers forgotten lose only their exemption from the login's
  // block, until they next log in.
  if (logged_in_.size() >= kMaxLoggedIn) logged_in_.clear();
  logged_in_.insert(peer);
}

}  // namespace kovrel
