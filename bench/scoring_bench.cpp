// Speed of the scoring core against baselines measured in the same run: the
// conversion against a bare std::from_chars of the same texts, and a full
// pass against the four bare conversions it contains.
//
// The shared machines change speed from one second to the next, so each
// benchmark times its candidate and its baseline in short alternating
// batches and reports the ratio of the two totals ("ratio"), next to the
// time per call of each.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "field_checks.h"
#include "recalculation.h"

namespace {

using scoring::Slot;
using scoring::TScoreVariant;

// Texts as users type them into the four fields.
constexpr std::array<std::string_view, 8> kTypicalTexts = {"6", "4", "3", "0",
                                                           "12", "1.5", "720", "99"};
// Texts that take the general path: decimals and exponents.
constexpr std::array<std::string_view, 6> kDecimalTexts = {"1.5", "2.9", "0.4",
                                                           ".5",  "1e1", "89.9"};
constexpr std::array<std::string_view, 4> kPassTexts = {"6", "4", "3", "0"};

template <const auto& kTexts>
void BareFromChars() {
  for (std::string_view text : kTexts) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    benchmark::DoNotOptimize(value);
  }
}

template <const auto& kTexts>
void Convert() {
  const scoring::NumberFormat format;
  for (std::string_view text : kTexts) {
    benchmark::DoNotOptimize(scoring::ConvertNumber(text, format));
  }
}

// A panel that holds the texts and discards everything the pass shows.
class QuietPanel final : public scoring::TScorePanel {
 public:
  std::string FieldText(Slot slot) const override { return std::string(kPassTexts[slot]); }
  void SetFieldText(Slot, std::string_view) override {}
  void SetResultText(std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
  void ShowInfo(std::string_view) override {}
};

// Times `candidate` and `baseline` in alternating batches (alternating which
// goes first too) and reports both times per call and their ratio.
template <class Candidate, class Baseline>
void Compare(benchmark::State& state, Candidate candidate, Baseline baseline) {
  using Clock = std::chrono::steady_clock;
  constexpr int kBatch = 32;
  Clock::duration candidateTime{};
  Clock::duration baselineTime{};
  const auto timeBatch = [](auto& work) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBatch; ++i) work();
    return Clock::now() - start;
  };
  bool candidateFirst = true;
  for (auto _ : state) {
    if (candidateFirst) {
      candidateTime += timeBatch(candidate);
      baselineTime += timeBatch(baseline);
    } else {
      baselineTime += timeBatch(baseline);
      candidateTime += timeBatch(candidate);
    }
    candidateFirst = !candidateFirst;
  }
  const double calls = static_cast<double>(state.iterations()) * kBatch;
  const auto nanoseconds = [&](Clock::duration time) {
    return std::chrono::duration<double, std::nano>(time).count() / calls;
  };
  state.counters["candidate_ns"] = nanoseconds(candidateTime);
  state.counters["baseline_ns"] = nanoseconds(baselineTime);
  state.counters["ratio"] = nanoseconds(candidateTime) / nanoseconds(baselineTime);
}

void BM_ConversionTypical(benchmark::State& state) {
  Compare(state, Convert<kTypicalTexts>, BareFromChars<kTypicalTexts>);
}
BENCHMARK(BM_ConversionTypical);

void BM_ConversionDecimal(benchmark::State& state) {
  Compare(state, Convert<kDecimalTexts>, BareFromChars<kDecimalTexts>);
}
BENCHMARK(BM_ConversionDecimal);

void BM_FullPass(benchmark::State& state) {
  scoring::TScoreState score;
  score.variant = static_cast<TScoreVariant>(state.range(0));
  QuietPanel panel;
  const scoring::NumberFormat format;
  const auto pass = [&] {
    scoring::BerekenClick(score, panel, format);
    benchmark::DoNotOptimize(score.counter);
  };
  Compare(state, pass, BareFromChars<kPassTexts>);
}
BENCHMARK(BM_FullPass)->Arg(0)->Arg(1)->Arg(2)->ArgName("variant");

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

constexpr std::array<Goal, 5> kGoals = {{
    {"BM_ConversionTypical", "conversion / bare from_chars, typical texts", 1.5},
    {"BM_ConversionDecimal", "conversion / bare from_chars, decimal texts", 1.5},
    {"BM_FullPass/variant:0", "full pass, NMB / four bare conversions", 4.0},
    {"BM_FullPass/variant:1", "full pass, Weer Online / four bare conversions", 4.0},
    {"BM_FullPass/variant:2", "full pass, sunshine / four bare conversions", 4.0},
}};

}  // namespace

int main(int argc, char** argv) {
  // Repeated runs and their medians, unless the command line says otherwise.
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
  for (const Goal& goal : kGoals) {
    const auto found = reporter.ratios.find(goal.benchmark);
    if (found == reporter.ratios.end()) continue;
    std::printf("%-48s %5.2fx  (goal <= %.1fx: %s)\n", goal.what, found->second, goal.most,
                found->second <= goal.most ? "met" : "MISSED");
  }
  return 0;
}
