// When the page's web process ends (the engine crashed, or ran out of
// memory), the shell starts the page again at the profile gate; a page that
// keeps ending is started again at most kPageRestarts times within
// kPageRestartWindowMs, after which the window is left as it stands rather
// than started in a loop.
#pragma once

#include <cstdint>
#include <vector>

namespace kovrel::shell {

inline constexpr size_t kPageRestarts = 3;
inline constexpr int64_t kPageRestartWindowMs = 60'000;

struct PageRestarts {
  std::vector<int64_t> at_ms;  // the restarts within the window, oldest first
};

// Whether the page may be started again at `now_ms` (a monotonic clock);
// counts the restart when it may.
bool may_restart_page(PageRestarts& restarts, int64_t now_ms);

}  // namespace kovrel::shell
