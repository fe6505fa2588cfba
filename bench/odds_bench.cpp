// Speed of --kansen's scoring against scoring the same number of days from
// a file, measured in the same run: the record of one ensemble answer (18
// members, 10 days, every variable) scored in every variant and counted into
// odds, against scoring a record of one station with as many days (180).
// A second line adds reading the answer's JSON into that record, the
// fetcher's share, to show what the whole way costs. Both in short
// alternating batches, so that both see the same machine; prints the ratio
// of the totals.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "ensemble_answer.h"
#include "odds.h"
#include "odds_log.h"
#include "own_file.h"
#include "ratio_reporter.h"
#include "series.h"

namespace {

using namespace std::chrono;
using scoring::TScoreVariant;

constexpr int kMembers = 18;
constexpr int kDays = 10;
constexpr sys_days kToday{2026y / December / 15};
const std::vector<records::Column> kColumns{records::N,  records::FH, records::DR,
                                            records::RH, records::M,  records::SQ};
const fetch::ForecastRequest kRequest{52.1, 5.18, kToday, kDays, kColumns};

// A made-up answer in the documented shape, the members' values apart.
std::string Answer() {
  nlohmann::json answer = {
      {"latitude", 52.08}, {"longitude", 5.2}, {"utc_offset_seconds", 0}, {"timezone", "GMT"}};
  answer["hourly_units"]["time"] = "iso8601";
  for (int i = 0; i < kDays * 24; ++i) {
    const auto time = sys_time<hours>{kToday} + hours{1 + i};
    const auto day = floor<days>(time);
    const year_month_day ymd{day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:00", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>((time - day).count()));
    answer["hourly"]["time"].push_back(text);
  }
  const std::map<std::string, std::pair<std::string, double (*)(int, int)>> variables{
      {"cloud_cover", {"%", [](int m, int i) { return 12.5 * ((m + i) % 9); }}},
      {"wind_speed_10m", {"m/s", [](int m, int i) { return 1.0 + (m * 3 + i) % 12; }}},
      {"precipitation", {"mm", [](int m, int i) { return (m + i) % 5 == 0 ? 0.6 : 0.0; }}},
      {"visibility", {"m", [](int m, int i) { return (m + i) % 13 == 0 ? 700.0 : 24000.0; }}},
      {"sunshine_duration",
       {"s",
        [](int m, int i) { return i % 24 > 7 && i % 24 < 17 ? 360.0 * ((m + i) % 11) : 0.0; }}},
  };
  for (int m = 0; m < kMembers; ++m) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_member%02d", m);
    for (const auto& [name, unitAndValue] : variables) {
      const std::string key = name + (m == 0 ? "" : suffix);
      for (int i = 0; i < kDays * 24; ++i)
        answer["hourly"][key].push_back(unitAndValue.second(m, i));
      answer["hourly_units"][key] = unitAndValue.first;
    }
  }
  return answer.dump();
}

std::string Temporary(const std::string& text) {
  char path[] = "/tmp/dagwaarde-odds-bench-XXXXXX";
  const int fd = ::mkstemp(path);
  std::FILE* out = ::fdopen(fd, "w");
  std::fputs(text.c_str(), out);
  std::fclose(out);
  return path;
}

// The fetcher's record of the answer: each member a station of its own.
std::string MembersRecord(const std::string& answer) {
  const fetch::EnsembleHours ensemble = fetch::ReadEnsemble(answer, kRequest);
  std::vector<fetch::ForecastPlace> members;
  std::string lines;
  for (const auto& [member, hours] : ensemble.members) {
    const int code = 260 * fetch::kMemberCode + member;
    members.push_back({code, "De Bilt, lid " + std::to_string(member), 52.1, 5.18});
    lines += fetch::ForecastRecordLines(hours, kRequest, code);
  }
  return fetch::ForecastRecordHeader(members, kColumns) + lines;
}

// One station with as many days as the members have together.
std::string StationRecord() {
  std::string text = "# 260:  5.180  52.100  1.90  De Bilt\n# STN,YYYYMMDD,HH,N,FH,DR,RH,M,SQ\n";
  char line[96];
  for (int d = 0; d < kMembers * kDays; ++d) {
    const year_month_day ymd{kToday - days{kMembers * kDays} + days{d}};
    for (int hour = 1; hour <= 24; ++hour) {
      const int i = d * 24 + hour;
      std::snprintf(line, sizeof line, "260,%04d%02u%02u,%d,%d,%d,%d,%d,%d,%d\n",
                    static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                    static_cast<unsigned>(ymd.day()), hour, (d + i) % 9, 10 + (d * 3 + i) % 120,
                    (d + i) % 5 == 0 ? 10 : 0, (d + i) % 5 == 0 ? 6 : 0, (d + i) % 13 == 0 ? 1 : 0,
                    hour > 7 && hour < 17 ? (d + i) % 11 : 0);
      text += line;
    }
  }
  return text;
}

records::SeriesOptions AllVariants() {
  records::SeriesOptions options;
  options.variants = {TScoreVariant::svNMB, TScoreVariant::svWOL, TScoreVariant::svZon};
  return options;
}

// The members scored and counted into odds, as dagwaarde-reeks does.
std::size_t ScoreMembers(const std::string& record) {
  std::map<std::tuple<int, sys_days, TScoreVariant>, summaries::GradeCounts> odds;
  records::ScoreSeries({record}, AllVariants(), [&odds](const records::DayScore& row) {
    odds[{row.station / fetch::kMemberCode, row.date, row.variant}].Add(row.score);
  });
  return odds.size();
}

std::size_t ScoreStation(const std::string& record) {
  std::size_t scored = 0;
  records::ScoreSeries({record}, AllVariants(), [&scored](const records::DayScore&) { ++scored; });
  return scored;
}

void Measure(benchmark::State& state, bool withAnswer) {
  static const std::string answer = Answer();
  static const std::string members = Temporary(MembersRecord(answer));
  static const std::string station = Temporary(StationRecord());
  steady_clock::duration candidate{};
  steady_clock::duration baseline{};
  for (auto _ : state) {
    auto start = steady_clock::now();
    if (withAnswer) {
      const std::string record = Temporary(MembersRecord(answer));
      benchmark::DoNotOptimize(ScoreMembers(record));
      ::unlink(record.c_str());
    } else {
      benchmark::DoNotOptimize(ScoreMembers(members));
    }
    candidate += steady_clock::now() - start;
    start = steady_clock::now();
    benchmark::DoNotOptimize(ScoreStation(station));
    baseline += steady_clock::now() - start;
  }
  state.counters["ratio"] = duration<double>(candidate) / duration<double>(baseline);
  state.counters["odds_ms"] =
      duration<double, std::milli>(candidate).count() / static_cast<double>(state.iterations());
  state.counters["file_ms"] =
      duration<double, std::milli>(baseline).count() / static_cast<double>(state.iterations());
}

void BM_MembersAgainstFile(benchmark::State& state) { Measure(state, false); }
void BM_AnswerAgainstFile(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_MembersAgainstFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnswerAgainstFile)->Unit(benchmark::kMillisecond);

constexpr std::array<TScoreVariant, 3> kVariants{TScoreVariant::svNMB, TScoreVariant::svWOL,
                                                 TScoreVariant::svZon};

// The folders the benchmarks made, removed when the program ends.
struct Scratch {
  std::vector<std::string> folders;
  ~Scratch() {
    for (const std::string& folder : folders) std::filesystem::remove_all(folder);
  }
};
Scratch gScratch;

// A log folder holding one station's file of `bytes` (runs of the past,
// one a day, all before the runs the benchmark adds), for the appending
// benchmark.
summaries::OddsLogFolder LogOf(std::size_t bytes) {
  char pattern[] = "/tmp/dagwaarde-bench-log-XXXXXX";
  const std::string anchor = ::mkdtemp(pattern);
  gScratch.folders.push_back(anchor);
  const summaries::OddsLogFolder folder{anchor + "/dagwaarde/kansen", anchor};
  care::MakeOwnFolders(anchor, folder.path);
  std::FILE* file = std::fopen((folder.path + "/" + summaries::OddsLogName(260)).c_str(), "w");
  std::fprintf(file, "%s\n", std::string(summaries::kOddsLogHeader).c_str());
  std::vector<summaries::DayOdds> day(30);
  for (std::size_t written = 0, run = 0; written < bytes; ++run) {
    const auto when = floor<minutes>(sys_days{kToday - days{40000}} + days{run});
    for (std::size_t i = 0; i < day.size(); ++i) {
      day[i] = {260, floor<days>(when) + days{static_cast<int>(i / 3)}, kVariants[i % 3], {}};
      day[i].grades = {18, {0, 0, 1, 2, 5, 6, 3, 1, 0, 0}};
    }
    const std::string lines = summaries::OddsLogLines(day, {when, when + hours{6}});
    std::fputs(lines.c_str(), file);
    written += lines.size();
  }
  std::fclose(file);
  return folder;
}

// A run's odds (10 days, every variant) added to `candidate`'s log and to
// `small`'s, alternately, each round's issue from `issueOf(round)`; the
// ratio of their times, and each in ms under `name` and "small_ms".
void TimeAppends(benchmark::State& state, const summaries::OddsLogFolder& candidate,
                 const summaries::OddsLogFolder& small, const char* name,
                 const std::function<summaries::OddsIssue(int round)>& issueOf,
                 const std::function<void(std::vector<summaries::DayOdds>&, int round)>& change = {}) {
  static int round = 0;
  std::vector<summaries::DayOdds> odds;
  for (int i = 0; i < 30; ++i) {
    odds.push_back({260, kToday + days{i / 3}, kVariants[static_cast<std::size_t>(i % 3)], {}});
    odds.back().grades = {18, {0, 0, 0, 2, 5, 6, 3, 1, 1, 0}};
  }
  steady_clock::duration measured{};
  steady_clock::duration baseline{};
  for (auto _ : state) {
    const summaries::OddsIssue issue = issueOf(++round);
    if (change) change(odds, round);
    auto start = steady_clock::now();
    benchmark::DoNotOptimize(summaries::AddToOddsLog(candidate, summaries::OddsLogName(260), odds, issue));
    measured += steady_clock::now() - start;
    start = steady_clock::now();
    benchmark::DoNotOptimize(summaries::AddToOddsLog(small, summaries::OddsLogName(260), odds, issue));
    baseline += steady_clock::now() - start;
  }
  state.counters["ratio"] = duration<double>(measured) / duration<double>(baseline);
  state.counters[name] =
      duration<double, std::milli>(measured).count() / static_cast<double>(state.iterations());
  state.counters["small_ms"] =
      duration<double, std::milli>(baseline).count() / static_cast<double>(state.iterations());
}

// Adding a run's odds to a log of 64 MB against adding them to a log of a
// few lines: adding costs what is added, not what the log holds. Each round
// is a new model run.
void BM_AppendToLargeLog(benchmark::State& state) {
  static const summaries::OddsLogFolder large = LogOf(std::size_t{64} << 20);
  static const summaries::OddsLogFolder small = LogOf(1);
  TimeAppends(state, large, small, "large_ms", [](int round) {
    const auto run = floor<minutes>(sys_days{kToday} + hours{round});
    return summaries::OddsIssue{run, run};
  });
}
BENCHMARK(BM_AppendToLargeLog)->Unit(benchmark::kMillisecond);

// A log whose end is 32 MB of NUL bytes without a line end (what a file can
// look like after a power cut) against a log of a few lines. The rounds
// alternate between two model runs, so that each reads the whole log back
// to its start, the stretch included; each adds a day of its own.
void BM_AppendAfterNulStretch(benchmark::State& state) {
  static const summaries::OddsLogFolder stretched = [] {
    const summaries::OddsLogFolder folder = LogOf(1);
    std::FILE* file = std::fopen((folder.path + "/" + summaries::OddsLogName(260)).c_str(), "a");
    const std::string nul(std::size_t{1} << 20, '\0');
    for (int i = 0; i < 32; ++i) std::fwrite(nul.data(), 1, nul.size(), file);
    std::fclose(file);
    return folder;
  }();
  static const summaries::OddsLogFolder small = LogOf(1);
  TimeAppends(
      state, stretched, small, "stretch_ms",
      [](int round) {
        const auto run = floor<minutes>(sys_days{kToday} + hours{round % 2});
        return summaries::OddsIssue{run, run};
      },
      [](std::vector<summaries::DayOdds>& odds, int round) { odds.front().date = kToday + days{round}; });
}
BENCHMARK(BM_AppendAfterNulStretch)->Unit(benchmark::kMillisecond);

// The second benchmark has no goal: reading JSON is the fetcher's work,
// once per place and answer; its ratio shows in the table above.
constexpr std::array<bench::Goal, 3> kGoals = {{
    {"BM_MembersAgainstFile", "--kansen, 18 members x 10 days scored / the same days from a file",
     1.2},
    {"BM_AppendToLargeLog", "a run added to a log of 64 MB / to a log of a few lines", 1.5},
    {"BM_AppendAfterNulStretch", "a run added after 32 MB of NUL bytes / to a log of a few lines", 4},
}};

}  // namespace

int main(int argc, char** argv) { return bench::RunAndReport(argc, argv, kGoals); }
