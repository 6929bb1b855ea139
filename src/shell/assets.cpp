/*
 * Turns a request path into a complete response. The path is resolved to a table entry, its body
 * is taken from the warmed ones or else decompressed here, and an HTML entry also gets a policy
 * header. That header is the table's policy text, split into directives, extended with script
 * hashes and joined again. Failures travel back as text in the expected value, both for a table
 * without any fitting entry and for bytes that do not decompress.
 */
#include "shell/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "shell/asset_scan.h"
#include "shell/asset_warmup.h"

namespace kovrel::shell {
namespace {

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values, which a plain char holds for bytes
           // above 127 where char is signed.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view extension(std::string_view path) {
  // The folder part is cut off first so that its dots do not count: "/v1.2/readme" has no
  // extension, while "/v1.2/app.min.js" has "js".
  auto slash = path.rfind('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

std::vector<std::string_view> split_sources(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_html_space(text[i])) ++i;
    size_t j = i;
    while (j < text.size() && !is_html_space(text[j])) ++j;
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

// Tries the path as asked, then as a folder, then the root page. "docs/" is looked up as "/docs/",
// then "/docs/index.html", then "/index.html". For "/" the stripping leaves an empty string, so
// the second lookup is already the root page.
const AssetEntry* resolve(const AssetTable& table, std::string_view request_path) {
  std::string path(request_path);
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  if (const AssetEntry* e = table.find(path)) return e;
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (const AssetEntry* e = table.find(path + "/index.html")) return e;
  return table.find("/index.html");
}

}  // namespace

std::string_view content_type(std::string_view path) {
  struct Type {
    std::string_view ext, mime;
  };
  static constexpr std::array<Type, 17> kTypes{{
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/vnd.microsoft.icon"},
      {"woff2", "font/woff2"},
      {"woff", "font/woff"},
      {"txt", "text/plain"},
  }};
  auto ext = extension(path);
  for (const Type& t : kTypes) {
    if (iequals(t.ext, ext)) return t.mime;
  }
  return "application/octet-stream";
}

bool is_html(std::string_view path) { return content_type(path) == "text/html"; }

std::expected<std::string, std::string> asset_bytes(const AssetEntry& entry) {
  if (!entry.brotli) {
    return std::string(reinterpret_cast<const char*>(entry.bytes.data()), entry.bytes.size());
  }
  std::string out(entry.size, '\0');
  // In and out parameter: the room in the buffer going in, the number of bytes written coming
  // back. A stream that decodes to fewer bytes than the entry states is treated as a failure
  // below.
  size_t out_size = out.size();
  auto result = BrotliDecoderDecompress(entry.bytes.size(), entry.bytes.data(), &out_size,
                                        reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != entry.size) {
    return std::unexpected("asset " + std::string(entry.path) + " could not be decompressed");
  }
  return out;
}

// With the policy "img-src data:;" and one hash 'sha256-A', the result is "img-src data:;
// script-src 'self' 'sha256-A'". Empty pieces between semicolons are dropped, and runs of white
// space shrink to one space even when there are no hashes.
std::string policy_with_hashes(std::string_view policy, std::span<const std::string> hashes) {
  struct Directive {
    std::string name;
    std::vector<std::string> sources;
  };
  std::vector<Directive> directives;
  size_t start = 0;
  while (start <= policy.size()) {
    size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    auto tokens = split_sources(policy.substr(start, end - start));
    if (!tokens.empty()) {
      Directive d{std::string(tokens[0]), {}};
      for (size_t i = 1; i < tokens.size(); ++i) d.sources.emplace_back(tokens[i]);
      directives.push_back(std::move(d));
    }
    start = end + 1;
  }
  if (!hashes.empty()) {
    auto it = std::find_if(directives.begin(), directives.end(),
                           [](const Directive& d) { return iequals(d.name, "script-src"); });
    if (it == directives.end()) {
      directives.push_back({"script-src", {}});
      // Taken anew because push_back may have moved the directives and left the old iterator
      // invalid.
      it = directives.end() - 1;
    }
    // A script-src directive replaces default-src for scripts, so without 'self' a newly added one
    // would stop the page from loading script files of its own origin.
    if (std::find(it->sources.begin(), it->sources.end(), "'self'") == it->sources.end()) {
      it->sources.emplace_back("'self'");
    }
    it->sources.insert(it->sources.end(), hashes.begin(), hashes.end());
  }
  std::string out;
  for (const Directive& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const std::string& s : d.sources) out += " " + s;
  }
  return out;
}

std::expected<ServedAsset, std::string> serve_asset(const AssetTable& table,
                                                    std::string_view request_path) {
  const AssetEntry* entry = resolve(table, request_path);
  if (!entry) return std::unexpected("asset not found: " + std::string(request_path));
  std::optional<std::string> warmed;
  // Asked by the entry's path, not the request's, so a request that fell back to index.html still
  // finds the warmed page. This can block until the warming thread has finished that file.
  if (table.warm) warmed = take_warm_body(*table.warm, entry->path);
  auto body =
      warmed ? std::expected<std::string, std::string>(std::move(*warmed)) : asset_bytes(*entry);
  if (!body) return std::unexpected(body.error());
  ServedAsset out{std::string(entry->path), std::string(entry->mime), std::move(*body), {}};
  if (is_html(entry->path)) {
    // A copy, since the hashes of this page's inline scripts are appended while the table stays
    // unchanged for other requests.
    std::vector<std::string> hashes = table.script_hashes;
    if (auto it = table.inline_hashes.find(out.path); it != table.inline_hashes.end()) {
      hashes.insert(hashes.end(), it->second.begin(), it->second.end());
    }
    out.csp = policy_with_hashes(table.csp, hashes);
  }
  return out;
}

}  // namespace kovrel::shell
