// A command timed against its floor in the same run: floor, work, floor,
// work …, one pair per benchmark iteration, after one warm-up pair that is
// not counted, so that load from elsewhere on the machine falls on both
// alike. The counters give the minimum and median of each side and the
// median of the pairs' ratios (work over floor).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace kovrel::bench {

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double minimum(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// `floor` and `work` return false on failure, which ends the benchmark with
// an error. The benchmark's own time is the work's (use UseManualTime()).
template <class Floor, class Work>
void interleaved(benchmark::State& state, Floor&& floor, Work&& work) {
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  if (!floor() || !work()) return state.SkipWithError("warm-up failed");
  std::vector<double> floor_ms, work_ms, ratio;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (!floor()) return state.SkipWithError("floor failed");
    auto t1 = Clock::now();
    if (!work()) return state.SkipWithError("work failed");
    auto t2 = Clock::now();
    floor_ms.push_back(ms(t1 - t0));
    work_ms.push_back(ms(t2 - t1));
    ratio.push_back(work_ms.back() / floor_ms.back());
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["floor_min_ms"] = minimum(floor_ms);
  state.counters["floor_median_ms"] = median(floor_ms);
  state.counters["work_min_ms"] = minimum(work_ms);
  state.counters["work_median_ms"] = median(work_ms);
  state.counters["ratio_median"] = median(ratio);
  state.counters["ratio_of_minima"] = minimum(work_ms) / minimum(floor_ms);
}

}  // namespace kovrel::bench
