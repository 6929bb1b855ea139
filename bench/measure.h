// What the benchmarks share: wall time of one run, minimum and median of a
// series as counters, and the peak memory growth of one run in a forked
// child.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace kovrel::bench {

template <class F>
double seconds_of(F&& work) {
  auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Counters NAME_min and NAME_median of `v`, multiplied by `scale`.
inline void min_median(benchmark::State& state, const std::string& name, std::vector<double> v,
                       double scale = 1) {
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  state.counters[name + "_min"] = v.front() * scale;
  state.counters[name + "_median"] = v[v.size() / 2] * scale;
}

inline long status_kib(const char* field) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  }
  return 0;
}

// Peak memory growth of `work`, run once in a forked child: its peak resident
// size minus its resident size when it started.
template <class F>
double peak_growth_mib(F&& work) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    long start = status_kib("VmRSS:");
    work();
    long growth = status_kib("VmHWM:") - start;
    (void)!write(fds[1], &growth, sizeof growth);
    _exit(0);
  }
  long growth = -1;
  (void)!read(fds[0], &growth, sizeof growth);
  waitpid(pid, nullptr, 0);
  close(fds[0]);
  close(fds[1]);
  return growth / 1024.0;
}

}  // namespace kovrel::bench
