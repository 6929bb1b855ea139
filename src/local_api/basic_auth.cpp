#include "local_api/basic_auth.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "core/base64.h"
#include "core/text_rules.h"
#include "core/utf8.h"

namespace kovrel {
namespace {
constexpr size_t kMaxPeers = 4096;
}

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

bool same_secret(std::string_view a, std::string_view b) {
  unsigned char da[SHA256_DIGEST_LENGTH], db[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(a.data()), a.size(), da);
  SHA256(reinterpret_cast<const unsigned char*>(b.data()), b.size(), db);
  return CRYPTO_memcmp(da, db, sizeof da) == 0;
}

std::optional<int64_t> AuthThrottle::blocked_for(const std::string& peer) {
  std::lock_guard lock(mu_);
  auto it = peers_.find(peer);
  if (it == peers_.end()) return std::nullopt;
  auto now = now_();
  if (now >= it->second.blocked_until) return std::nullopt;
  auto left = std::chrono::ceil<std::chrono::seconds>(it->second.blocked_until - now);
  return left.count();
}

void AuthThrottle::failed(const std::string& peer) {
  std::lock_guard lock(mu_);
  auto now = now_();
  if (peers_.size() >= kMaxPeers) forget_stale(now);
  Peer& p = peers_[peer];
  while (!p.failures.empty() && now - p.failures.front() >= kWindow) p.failures.pop_front();
  p.failures.push_back(now);
  if (static_cast<int>(p.failures.size()) >= kMaxFailures) {
    p.blocked_until = now + kBlock;
    p.failures.clear();
  }
}

void AuthThrottle::succeeded(const std::string& peer) {
  std::lock_guard lock(mu_);
  peers_.erase(peer);
}

void AuthThrottle::forget_stale(Clock::time_point now) {
  std::erase_if(peers_, [&](const auto& kv) {
    const Peer& p = kv.second;
    return now >= p.blocked_until && (p.failures.empty() || now - p.failures.back() >= kWindow);
  });
}

}  // namespace kovrel
