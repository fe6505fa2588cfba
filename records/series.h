// The whole job: read one or more hourly records, group them into days and
// score each day in each asked-for variant, handing on one row per station,
// day and variant.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "day_runs.h"
#include "hour_record.h"
#include "station_day.h"
#include "variant.h"

namespace records {

struct DayScore {
  int station = 0;
  std::chrono::sys_days date;
  scoring::TScoreVariant variant = scoring::TScoreVariant::svNMB;
  std::array<std::string, 4> texts;  // by slot; empty where missing
  std::string score;                 // "1" to "10" or "?"; empty where a field is missing
  std::string missing;
  // What each field cost, by slot; only where the day has a grade.
  std::optional<scoring::FieldCosts> costs{};
};

struct SeriesOptions {
  std::vector<scoring::TScoreVariant> variants{scoring::TScoreVariant::svNMB};
  DayFilter filter;
  // An unusable value (outside its range, unreadable) is an error, instead
  // of spoiling only the fields that need it.
  bool strict = false;
  // Every station of the filter gets a row for every day of the filter's
  // period, also one the input has no line of at all (for fetched data,
  // where the service may lack stations); needs the period and the
  // stations. Stations in the input get the period's days anyway.
  bool wholeSpan = false;
  // Days from this one on that the input has no line of are said to have no
  // data yet (kNoDataYet) rather than none (kNoData).
  std::optional<std::chrono::sys_days> noDataYetFrom{};
  // The name messages give standard input, "(standaardinvoer)" when empty
  // (fetched data are named by what was asked).
  std::string inputName{};
  // Says where an unusable value stands and what it is, for inputs whose
  // line numbers mean nothing to the user (the forecast); by default
  // "file:line: kolom N: waarde 88 ligt buiten 0 tot 9".
  std::function<std::string(const ValueFlaw&)> describeFlaw{};
  // Told of what is skipped without being an error: an archive's member
  // that is no hourly record.
  std::function<void(const std::string&)> notice{};
  // How much of a file a batch of lines holds (see RecordPipe); smaller
  // ones make short inputs take the paths of long ones, for testing.
  std::size_t batchBytes = std::size_t{1} << 20;
};

// What `ontbreekt` says of a day the input has no line of.
inline constexpr const char* kNoData = "geen gegevens";
inline constexpr const char* kNoDataYet = "nog geen gegevens";

struct SeriesResult {
  // The file's station tables, and KNMI's list for the stations scored
  // that none of them has.
  std::map<int, StationInfo> stations;
  // The unusable values that a field of a day scored read (those strict
  // mode stops on), and the first few of them as "file:line: kolom N:
  // waarde 88 ligt buiten 0 t/m 9". Values no field reads are not looked
  // at.
  std::size_t flawCount = 0;
  std::vector<std::string> firstFlaws;
  static constexpr std::size_t kFlawsShown = 3;
  // The stations of the filter (all, when it names none) met in the input.
  std::set<int> stationsFound;
  // Per station, the days with a row but no line in the input.
  std::map<int, DayRuns> emptyDays;
  // Per station of the filter met in the input, the first and last day of
  // its lines, also those outside --van and --tot.
  std::map<int, std::pair<std::chrono::sys_days, std::chrono::sys_days>> inputSpans;
};

// Called with each row: by station, each station's days in date order, the
// variants of a day in the order asked.
using RowSink = std::function<void(const DayScore&)>;
// Called every few thousand records with the share of the input read
// (unknown for a pipe); may throw to stop the work.
using ProgressSink = std::function<void(std::optional<double>)>;

// Reads the files (paths, or "-" once for standard input) as one record:
// they may come in any order, each is streamed, and the rows come in the
// order of station and date. The hourly records in a .zip are its members
// in name order; other members are skipped (and told to options.notice).
// Files whose days of one station overlap or interleave are an error,
// raised before any row of several files is handed on (their rows wait in
// a temporary file meanwhile). Throws InputError on bad input.
SeriesResult ScoreSeries(const std::vector<std::string>& paths, const SeriesOptions& options,
                         const RowSink& row, const ProgressSink& progress = {});

// The columns the variants read, in the order of kColumns.
[[nodiscard]] std::vector<Column> ColumnsRead(const std::vector<scoring::TScoreVariant>& variants);

}  // namespace records
