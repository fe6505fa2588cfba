#include "station_day.h"

#include <utility>

namespace records {

using std::chrono::days;
using std::chrono::sys_days;

DayAssembler::DayAssembler(const DayFilter& filter, Emit emit, bool wholeSpan)
    : filter_(filter), emit_(std::move(emit)), wholeSpan_(wholeSpan && filter.from && filter.to) {}

void DayAssembler::StartDay(int station, std::chrono::sys_days date) {
  day_.station = station;
  day_.date = date;
  day_.hours = {};
  open_ = true;
}

void DayAssembler::EmitEmpty(int station, sys_days first, sys_days last) {
  for (sys_days date = first; date <= last; date += days{1}) {
    StartDay(station, date);
    emit_(day_);
  }
}

void DayAssembler::EndOfStationsBefore(std::optional<int> next) {
  if (!wholeSpan_) return;
  std::optional<int> previous;
  if (open_) {
    previous = day_.station;
    EmitEmpty(day_.station, day_.date + days{1}, *filter_.to);
  }
  for (int station : filter_.stations) {
    if ((!previous || station > *previous) && (!next || station < *next)) {
      EmitEmpty(station, *filter_.from, *filter_.to);
    }
  }
}

bool DayAssembler::Add(const HourRecord& record) {
  if (!filter_.Keeps(record.station, record.date)) return false;
  if (!open_ || record.station != day_.station || record.date != day_.date) {
    if (open_) emit_(day_);
    if (open_ && record.station == day_.station) {
      // Days of the same station without a single line are reported too.
      EmitEmpty(record.station, day_.date + days{1}, record.date - days{1});
    } else if (wholeSpan_) {
      EndOfStationsBefore(record.station);
      EmitEmpty(record.station, *filter_.from, record.date - days{1});
    }
    StartDay(record.station, record.date);
  }
  day_.hours[static_cast<std::size_t>(record.hour - 1)] = record.values;
  return true;
}

void DayAssembler::Finish() {
  if (open_) emit_(day_);
  EndOfStationsBefore(std::nullopt);
  open_ = false;
}

}  // namespace records
