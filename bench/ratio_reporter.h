// What the benchmarks share: they run repeated (five times, medians) and
// report each benchmark's "ratio" counter, the candidate's time over its
// baseline's measured in the same run; the goals are checked against them.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Console output as usual, plus each benchmark's ratio: the median where
// runs are repeated.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const auto found = run.counters.find("ratio");
      if (found != run.counters.end()) ratios[run.run_name.str()] = found->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> ratios;
};

struct Goal {
  const char* benchmark;
  const char* what;
  double most;
};

// Runs the benchmarks (repeated, medians, unless the command line says
// otherwise) and prints each goal's ratio and whether it is met.
template <class Goals>
int RunAndReport(int argc, char** argv, const Goals& goals) {
  char repetitions[] = "--benchmark_repetitions=5";
  char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
  std::vector<char*> args{argv[0], repetitions, aggregatesOnly};
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\n");
  for (const Goal& goal : goals) {
    const auto found = reporter.ratios.find(goal.benchmark);
    if (found == reporter.ratios.end()) continue;
    std::printf("%-60s %5.2fx  (goal <= %.1fx: %s)\n", goal.what, found->second, goal.most,
                found->second <= goal.most ? "met" : "MISSED");
  }
  return 0;
}

}  // namespace bench
