// Hours grouped into days, by one rule: each station of the input gets a
// day for every calendar day from the filter's first day (else its own first
// record) to the filter's last day (else its own last record). Asked for,
// the stations of the filter without any record get the filter's days too.
// A day's missing hour lines, and whole days without any, leave their
// values missing.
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
  bool hasLines = false;              // false: the input has no line of this day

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
  // `fillWindow`: a station's days reach out to the filter's first and last
  // day (off where another step fills them in, as when several files are
  // put together). `wholeSpan` also gives the filter's stations without a
  // record every day of the filter; it needs its first and last day and
  // its stations, sorted, and the records in the order of their stations.
  DayAssembler(const DayFilter& filter, Emit emit, bool fillWindow = true,
               bool wholeSpan = false);

  // Takes the record if the filter keeps it, and says whether it did.
  bool Add(const HourRecord& record);
  // Hands on the last station's days; call once after the last record.
  void Finish();

  // Told of each station of the filter met in the records, also one with
  // no record within the window.
  std::function<void(int station)> stationSeen;
  // Told of each station of the filter met in the records, when its
  // records end: the first and last day of them, in the window or not.
  std::function<void(int station, std::chrono::sys_days first, std::chrono::sys_days last)>
      stationSpan;

 private:
  void StartDay(int station, std::chrono::sys_days date);
  // Hands on empty days of `station` from `first` to `last`.
  void EmitEmpty(int station, std::chrono::sys_days first, std::chrono::sys_days last);
  // The current station's days up to the window's end.
  void FinishStation();
  // Finishes the current station and, with wholeSpan, gives the stations
  // before `next` without a record their days.
  void SwitchStation(std::optional<int> next);

  DayFilter filter_;
  Emit emit_;
  bool fillWindow_;
  bool wholeSpan_;
  std::optional<int> station_;  // of the records now coming
  bool open_ = false;           // day_ holds a day of station_ with lines
  StationDay day_;
  bool spanOpen_ = false;       // station_'s first and last record's days so far
  std::chrono::sys_days spanFirst_;
  std::chrono::sys_days spanLast_;
};

}  // namespace records
