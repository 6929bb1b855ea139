// The files the page loads with index.html, decompressed on a thread of
// their own while the window and the web process start, so that the first
// requests of the page are answered without decompressing on the main
// thread. Each warmed body is handed out once (a reload decompresses again).
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shell/assets.h"

namespace kovrel::shell {

struct WarmBodies {
  std::mutex mutex;
  std::condition_variable done;
  std::set<std::string, std::less<>> pending;  // not yet decompressed
  std::unordered_map<std::string, std::string> bodies;
};

// The root-relative paths ("/…") that an HTML text names, each once: those
// of its src attributes (the entry script) first, then those of its href
// attributes (the preloaded chunks, the style sheet), each in text order.
std::vector<std::string> launch_paths(std::string_view html);

// Starts decompressing "/index.html" and the files it names; the thread
// keeps `table` alive until it is done.
std::shared_ptr<WarmBodies> warm_launch_assets(const AssetTable& table);

// The warmed body of `path`, waiting while it is being decompressed; none
// when the path was not warmed or was already taken.
std::optional<std::string> take_warm_body(WarmBodies& warm, std::string_view path);

}  // namespace kovrel::shell
