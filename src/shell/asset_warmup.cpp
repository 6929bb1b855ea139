/*
 * Reads index.html from the asset table, collects the local files its text names and decompresses
 * the Brotli ones on a detached thread into a record shared with the server. Decompressing and
 * scanning the page itself happens on the caller's thread. A path stays in `pending` until its
 * attempt has ended, and a taker blocks on that alone, so `pending` must be filled before the
 * thread starts.
 */
#include "shell/asset_warmup.h"

#include <thread>
#include <utility>

namespace kovrel::shell {

std::vector<std::string> launch_paths(std::string_view html) {
  std::vector<std::string> out;
  // The leading space keeps data-src=" from matching as src=".
  for (std::string_view attr : {std::string_view(" src=\""), std::string_view(" href=\"")}) {
    for (size_t at = html.find(attr); at != std::string_view::npos; at = html.find(attr, at + 1)) {
      size_t start = at + attr.size();
      size_t end = html.find('"', start);
      if (end == std::string_view::npos) break;
      std::string_view value = html.substr(start, end - start);
      // "//host/x.js" also begins with a slash but names another host, so it is passed over.
      if (!value.starts_with('/') || value.starts_with("//")) continue;
      std::string path(value);
      bool seen = false;
      for (const std::string& p : out) seen = seen || p == path;
      if (!seen) out.push_back(std::move(path));
    }
  }
  return out;
}

std::shared_ptr<WarmBodies> warm_launch_assets(const AssetTable& table) {
  auto warm = std::make_shared<WarmBodies>();
  const AssetEntry* index = table.find("/index.html");
  if (!index) return warm;
  auto html = asset_bytes(*index);
  if (!html) return warm;
  // The page's own order: the entry script, the preloaded chunks, the style sheet.
  std::vector<const AssetEntry*> files;
  for (const std::string& path : launch_paths(*html)) {
    if (const AssetEntry* e = table.find(path); e && e->brotli) files.push_back(e);
  }
  warm->bodies.emplace(std::string(index->path), std::move(*html));
  for (const AssetEntry* e : files) warm->pending.emplace(e->path);
  std::thread([warm, table, files = std::move(files)] {
    for (const AssetEntry* e : files) {
      auto body = asset_bytes(*e);
      std::lock_guard lock(warm->mutex);
      if (body) warm->bodies.emplace(std::string(e->path), std::move(*body));
      // Done after a failed decompression too: the taker wakes, finds no body and falls back to
      // asset_bytes.
      warm->pending.erase(warm->pending.find(e->path));
      warm->done.notify_all();
    }
  }).detach();
  return warm;
}

std::optional<std::string> take_warm_body(WarmBodies& warm, std::string_view path) {
  std::unique_lock lock(warm.mutex);
  warm.done.wait(lock, [&] { return !warm.pending.contains(path); });
  auto it = warm.bodies.find(std::string(path));
  if (it == warm.bodies.end()) return std::nullopt;
  std::string body = std::move(it->second);
  warm.bodies.erase(it);
  return body;
}

}  // namespace kovrel::shell
