/*
 * Limits restarts with a sliding list of times: old entries are dropped, and a restart is recorded
 * only when it is granted.
 */
#include "shell/page_restarts.h"

#include <algorithm>

namespace kovrel::shell {

bool may_restart_page(PageRestarts& restarts, int64_t now_ms) {
  auto& at = restarts.at_ms;
  // Relies on the oldest-first order. At 70,000 ms an entry from 10,000 is dropped, since 60,000
  // is not below the window; one from 10,001 stays.
  at.erase(at.begin(), std::find_if(at.begin(), at.end(),
                                    [&](int64_t t) { return now_ms - t < kPageRestartWindowMs; }));
  if (at.size() >= kPageRestarts) return false;
  at.push_back(now_ms);
  return true;
}

}  // namespace kovrel::shell
