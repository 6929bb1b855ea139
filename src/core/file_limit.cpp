/*
 * Queries and changes limits that hold for the whole process, so the raising and the signal
 * setting belong at start-up.
 */
#include "core/file_limit.h"

#include <sys/resource.h>

#include <csignal>
#include <limits>

namespace kovrel {

void raise_open_file_limit() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur >= lim.rlim_max) return;
  lim.rlim_cur = lim.rlim_max;
  (void)::setrlimit(RLIMIT_NOFILE, &lim);
}

size_t open_file_limit() {
  rlimit lim{};
  // A failed query counts as no limit, like RLIM_INFINITY.
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<size_t>::max();
  }
  return static_cast<size_t>(lim.rlim_cur);
}

void answer_file_size_limit_as_errors() { (void)std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace kovrel
