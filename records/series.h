// The whole job: read an hourly record, group it into days and score each day
// in each asked-for variant, handing on one row per station, day and variant.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "byte_source.h"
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
};

struct SeriesOptions {
  std::vector<scoring::TScoreVariant> variants{scoring::TScoreVariant::svNMB};
  DayFilter filter;
};

// Called with each row, in the order of the record (station, date), the
// variants of a day in the order asked.
using RowSink = std::function<void(const DayScore&)>;
// Called every few thousand records with the share of the input read
// (unknown for a pipe); may throw to stop the work.
using ProgressSink = std::function<void(std::optional<double>)>;

// Throws InputError on bad input. Returns the file's station table.
std::map<int, StationInfo> ScoreSeries(ByteSource& source, const SeriesOptions& options,
                                       const RowSink& row, const ProgressSink& progress = {});

}  // namespace records
