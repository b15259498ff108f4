// The process's CPU time split as user and system time, and its page faults, as the kernel books
// them: by ticks, so over many iterations they guide and do not measure.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace kolva_bench {

struct CpuSplit {
  double userMs = 0;
  double systemMs = 0;
  double pageFaults = 0;

  CpuSplit& operator+=(const CpuSplit& o) {
    userMs += o.userMs;
    systemMs += o.systemMs;
    pageFaults += o.pageFaults;
    return *this;
  }
  CpuSplit operator-(const CpuSplit& o) const {
    return {userMs - o.userMs, systemMs - o.systemMs, pageFaults - o.pageFaults};
  }
};

// The process's totals so far.
inline CpuSplit CpuNow() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return {u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3,
          u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3,
          static_cast<double>(u.ru_minflt + u.ru_majflt)};
}

// Reports spent, the split of the timed work of all iterations, per iteration as user_ms, sys_ms
// and page_faults.
inline void ReportCpuSplit(benchmark::State& state, const CpuSplit& spent) {
  state.counters["user_ms"] = benchmark::Counter(spent.userMs, benchmark::Counter::kAvgIterations);
  state.counters["sys_ms"] = benchmark::Counter(spent.systemMs, benchmark::Counter::kAvgIterations);
  state.counters["page_faults"] =
      benchmark::Counter(spent.pageFaults, benchmark::Counter::kAvgIterations);
}

}  // namespace kolva_bench
