// Speed of --toets's pairing and figures against scoring the same days from
// a file, measured in the same run: a year of days at 16 leads, every
// variant (5840 forecast days and the observed days), against scoring a
// record of the same number of days (16 years) in every variant. Both in
// short alternating batches, so that both see the same machine; prints the
// ratio of the totals.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "forecast_check.h"
#include "ratio_reporter.h"
#include "series.h"

namespace {

using namespace std::chrono;
using scoring::TScoreVariant;

constexpr int kLeads = 16;
constexpr sys_days kFirst{2024y / January / 1};
constexpr int kDays = 365;
constexpr TScoreVariant kVariants[] = {TScoreVariant::svNMB, TScoreVariant::svWOL,
                                       TScoreVariant::svZon};

// A made-up record of `days` days of station 260, every column the variants read.
std::string WriteRecord(int days) {
  char path[] = "/tmp/dagwaarde-check-bench-XXXXXX";
  const int fd = ::mkstemp(path);
  std::FILE* out = ::fdopen(fd, "w");
  std::fputs("# 260:  5.180  52.100  1.90  De Bilt\n# STN,YYYYMMDD,HH,FH,DR,RH,N,M,SQ\n", out);
  const sys_days first{1990y / January / 1};
  for (int d = 0; d < days; ++d) {
    const year_month_day ymd{first + std::chrono::days{d}};
    for (int hour = 1; hour <= 24; ++hour) {
      std::fprintf(out, "260,%04d%02u%02u,%d,%d,%d,%d,%d,%d,%d\n", static_cast<int>(ymd.year()),
                   static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), hour,
                   20 + (d * 7 + hour * 3) % 90, (d + hour) % 5 == 0 ? 4 : 0,
                   (d + hour) % 5 == 0 ? 6 : 0, (d * 3 + hour) % 9, (d + hour) % 11 == 0 ? 1 : 0,
                   hour > 7 && hour < 17 ? (d + hour) % 11 : 0);
    }
  }
  std::fclose(out);
  return path;
}

struct Rows {
  std::vector<records::DayScore> observed;
  std::vector<std::pair<records::DayScore, int>> forecast;
};

Rows MakeRows() {
  Rows rows;
  for (TScoreVariant variant : kVariants) {
    for (int d = -kLeads; d < kDays; ++d) {
      records::DayScore row;
      row.station = 260;
      row.variant = variant;
      row.date = kFirst + days{d};
      row.score = std::to_string(1 + (d * 7 + 3) % 10);
      rows.observed.push_back(row);
      if (d < 0) continue;
      for (int lead = 0; lead < kLeads; ++lead) {
        row.score = std::to_string(1 + (d * 7 + 3 + lead * (d % 3)) % 10);
        rows.forecast.emplace_back(row, lead);
      }
    }
  }
  return rows;
}

void BM_PairingAgainstScoring(benchmark::State& state) {
  static const std::string record = WriteRecord(kDays * kLeads);
  static const Rows rows = MakeRows();
  records::SeriesOptions options;
  options.variants = {std::begin(kVariants), std::end(kVariants)};
  steady_clock::duration candidate{};
  steady_clock::duration baseline{};
  for (auto _ : state) {
    auto start = steady_clock::now();
    summaries::ForecastCheck check(kFirst, kFirst + days{kDays - 1}, kLeads);
    for (const records::DayScore& row : rows.observed) check.AddObserved(row);
    for (const auto& [row, lead] : rows.forecast) check.AddForecast(row, lead);
    benchmark::DoNotOptimize(check.Summary());
    candidate += steady_clock::now() - start;

    start = steady_clock::now();
    std::size_t scored = 0;
    records::ScoreSeries({record}, options, [&scored](const records::DayScore&) { ++scored; });
    benchmark::DoNotOptimize(scored);
    baseline += steady_clock::now() - start;
  }
  state.counters["ratio"] = duration<double>(candidate) / duration<double>(baseline);
  state.counters["pairing_ms"] = duration<double, std::milli>(candidate).count() /
                                 static_cast<double>(state.iterations());
  state.counters["scoring_ms"] = duration<double, std::milli>(baseline).count() /
                                 static_cast<double>(state.iterations());
}
BENCHMARK(BM_PairingAgainstScoring)->Unit(benchmark::kMillisecond);

constexpr std::array<bench::Goal, 1> kGoals = {{
    {"BM_PairingAgainstScoring", "--toets pairing, a year at 16 leads / scoring the same days", 1.1},
}};

}  // namespace

int main(int argc, char** argv) { return bench::RunAndReport(argc, argv, kGoals); }
