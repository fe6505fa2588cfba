// Hours grouped into days: every calendar day of a station from its first to
// its last record, within an optional period; or, asked for, every day of
// the period for every station of the filter, also one without records. A
// day's missing hour lines, and whole days without any, leave their values
// missing.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "hour_record.h"

namespace records {

struct StationDay {
  int station = 0;
  std::chrono::sys_days date;
  std::array<HourValues, 24> hours;  // hours[h - 1] is block h

  [[nodiscard]] const std::optional<std::int32_t>& Value(Column column, int hour) const {
    return hours[static_cast<std::size_t>(hour - 1)][column];
  }
};

struct DayFilter {
  std::vector<int> stations;                  // only these stations; all when empty
  std::optional<std::chrono::sys_days> from;  // first day, included
  std::optional<std::chrono::sys_days> to;    // last day, included

  [[nodiscard]] bool Keeps(int stationNumber, std::chrono::sys_days date) const {
    return (stations.empty() ||
            std::find(stations.begin(), stations.end(), stationNumber) != stations.end()) &&
           (!from || date >= *from) &&
           (!to || date <= *to);
  }
};

// Takes the records in the reader's order and hands each finished day on.
class DayAssembler {
 public:
  using Emit = std::function<void(const StationDay&)>;
  // `wholeSpan` needs the filter's first and last day and its stations,
  // sorted, and the records in the order of their stations.
  DayAssembler(const DayFilter& filter, Emit emit, bool wholeSpan = false);

  // Takes the record if the filter keeps it, and says whether it did.
  bool Add(const HourRecord& record);
  // Hands on the last day; call once after the last record.
  void Finish();

 private:
  void StartDay(int station, std::chrono::sys_days date);
  // Hands on empty days of `station` from `first` to `last`.
  void EmitEmpty(int station, std::chrono::sys_days first, std::chrono::sys_days last);
  // With wholeSpan: the days after the current station's last, and the
  // stations before `next` without a record.
  void EndOfStationsBefore(std::optional<int> next);

  DayFilter filter_;
  Emit emit_;
  bool wholeSpan_;
  bool open_ = false;
  StationDay day_;
};

}  // namespace records
