// The page's files as the shell serves them: an asset table (the embedded,
// Brotli-compressed build or a folder read from disk) and the serving rule
// shared by the application and the test server — path fallback, content
// type, and the content security policy of HTML responses extended with the
// build's script hashes. A table is read-only once made; lookups may run on
// any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kovrel::shell {

struct WarmBodies;  // shell/asset_warmup.h

// One file of the page. `bytes` are Brotli-compressed when `brotli` is set,
// and `size` is the length of the uncompressed file.
struct AssetEntry {
  std::string_view path;  // begins with "/"
  std::string_view mime;
  std::span<const unsigned char> bytes;
  size_t size = 0;
  bool brotli = false;
};

struct AssetTable {
  std::span<const AssetEntry> entries;  // ordered by path
  // "'sha256-…'" of each script asset's uncompressed bytes, ordered by path.
  std::vector<std::string> script_hashes;
  // The page's policy text, as index.html's meta element carries it.
  std::string csp;
  // Hashes of the inline scripts of each HTML page (by path).
  std::map<std::string, std::vector<std::string>> inline_hashes;
  // Exact-path lookup.
  std::function<const AssetEntry*(std::string_view path)> find;
  // Keeps the bytes of a table read at run time alive.
  std::shared_ptr<const void> storage;
  // Bodies decompressed ahead of their first request, when set.
  std::shared_ptr<WarmBodies> warm;
};

// A served response: the uncompressed body and, for HTML, the policy header.
struct ServedAsset {
  std::string path;  // the table entry that answered
  std::string mime;
  std::string body;
  std::optional<std::string> csp;
};

// Serves a request path: the path itself, then the path followed by
// "/index.html", then "/index.html"; otherwise fails.
std::expected<ServedAsset, std::string> serve_asset(const AssetTable& table,
                                                    std::string_view request_path);

// The uncompressed bytes of one entry.
std::expected<std::string, std::string> asset_bytes(const AssetEntry& entry);

// The policy of a served HTML page: `policy` with "script-src" holding
// "'self'" followed by `hashes` (created when absent); unchanged without
// hashes. Directives keep their order; "script-src" is added at the end.
std::string policy_with_hashes(std::string_view policy, std::span<const std::string> hashes);

// Content type by file extension.
std::string_view content_type(std::string_view path);
bool is_html(std::string_view path);

// Hash of a path for the generated perfect-hash lookup (FNV-1a, seeded).
constexpr uint32_t asset_path_hash(std::string_view path, uint32_t seed) {
  uint32_t h = 2166136261u ^ seed;
  for (char c : path) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  return h;
}

// The embedded build of the page (generated from dist/ at build time).
AssetTable embedded_asset_table();

}  // namespace kovrel::shell
