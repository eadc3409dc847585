#pragma once
// What a benchmark holds itself to. A target names the runs it covers (a
// benchmark-name prefix), what it reads of them (the real time of one
// iteration, or a counter) and the most it may be; after the console report
// each target prints its worst figure beside its limit, and the program exits
// 1 when one is over, when a run stopped with an error, or when a target
// measured nothing (unless a --benchmark_filter left it out on purpose).
// Times are held only in an optimised build: a debug build's figures say
// nothing about the program, so there the targets are printed, not checked.
// On a machine shared with other work, TARVENE_BENCH_CLOCK=cpu judges the
// processor time of the timed thread instead of the wall time: a run's CPU
// time, and for a counter its "<name>_cpu" twin where the benchmark keeps one.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tarvene::bench {

// Whether targets read processor time (TARVENE_BENCH_CLOCK=cpu) rather than wall time.
inline bool judgeCpuTime() {
  const char* clock = std::getenv("TARVENE_BENCH_CLOCK");
  return clock && std::strcmp(clock, "cpu") == 0;
}

// The processor time of the calling thread, in ms: the twin of a wall-clock
// figure that a benchmark measures itself.
inline double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The processor time of the whole process, in ms: the twin for work the
// toolkit splits over its pool of threads (the raster engine blends large
// transformed images on them), which the calling thread's clock leaves out.
inline double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Target {
  std::string benchmark;  // runs whose name starts with this
  std::string counter;    // empty: the real time of one iteration, in ms
  double limit = 0;       // the most the figure may be
  std::string unit = "ms";
};

// Collects the verdicts of one program, from Google Benchmark runs and from
// figures a benchmark measures itself.
class Verdicts {
 public:
  void check(const std::string& what, double figure, double limit, const std::string& unit = "ms") {
    const bool over = figure > limit;
    std::printf("target %-44s %10.3f %s (at most %.3f)%s\n", what.c_str(), figure, unit.c_str(), limit,
                over ? (kHeld ? "  MISSED" : "  over, not held in a debug build") : "");
    if (over && kHeld) missed_ = true;
  }
  void fail(const std::string& why) {
    std::printf("failed: %s\n", why.c_str());
    missed_ = true;
  }
  int exitCode() const {
    std::fflush(stdout);
    return missed_ ? 1 : 0;
  }

 private:
#ifdef NDEBUG
  static constexpr bool kHeld = true;
#else
  static constexpr bool kHeld = false;
#endif
  bool missed_ = false;
};

class TargetReporter : public benchmark::ConsoleReporter {
 public:
  explicit TargetReporter(std::vector<Target> targets)
      : targets_(std::move(targets)), worst_(targets_.size(), -1.0) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) {
        errors_.push_back(r.benchmark_name() + ": " + r.error_message);
        continue;
      }
      if (r.run_type != Run::RT_Iteration) continue;
      const std::string name = r.benchmark_name();
      for (size_t i = 0; i < targets_.size(); ++i) {
        const Target& t = targets_[i];
        if (name.rfind(t.benchmark, 0) != 0) continue;
        double figure = 0;
        if (t.counter.empty()) {
          const double time = judgeCpuTime() ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
          figure = time * 1000.0 / benchmark::GetTimeUnitMultiplier(r.time_unit);
        } else {
          auto it = judgeCpuTime() ? r.counters.find(t.counter + "_cpu") : r.counters.end();
          if (it == r.counters.end()) it = r.counters.find(t.counter);
          if (it == r.counters.end()) continue;
          figure = it->second.value;
        }
        worst_[i] = std::max(worst_[i], figure);
      }
    }
  }

  void judge(Verdicts& verdicts, bool filtered) const {
    if (judgeCpuTime()) std::printf("targets judged on processor time (TARVENE_BENCH_CLOCK=cpu)\n");
    for (const std::string& e : errors_) verdicts.fail(e);
    for (size_t i = 0; i < targets_.size(); ++i) {
      const Target& t = targets_[i];
      const std::string what = t.benchmark + (t.counter.empty() ? "" : " " + t.counter);
      if (worst_[i] < 0) {
        if (!filtered) verdicts.fail(what + " measured nothing");
        continue;
      }
      verdicts.check(what, worst_[i], t.limit, t.unit);
    }
  }

 private:
  std::vector<Target> targets_;
  std::vector<double> worst_;
  std::vector<std::string> errors_;
};

// Whether the command line picks benchmarks by name: a target its filter
// leaves out has nothing to say then. Look before benchmark::Initialize, which
// takes its own options out of argv.
inline bool filterGiven(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_filter", 18) == 0) return true;
  return false;
}

// Runs the registered benchmarks (after benchmark::Initialize) and judges them
// against the targets; the program's exit code.
inline int runAgainstTargets(std::vector<Target> targets, bool filtered, Verdicts verdicts = {}) {
  TargetReporter reporter(std::move(targets));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.judge(verdicts, filtered);
  return verdicts.exitCode();
}

}  // namespace tarvene::bench
