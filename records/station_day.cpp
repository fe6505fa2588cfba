#include "station_day.h"

#include <utility>

namespace records {

using std::chrono::days;
using std::chrono::sys_days;

DayAssembler::DayAssembler(const DayFilter& filter, Emit emit, bool fillWindow, bool wholeSpan)
    : filter_(filter),
      emit_(std::move(emit)),
      fillWindow_(fillWindow),
      wholeSpan_(fillWindow && wholeSpan && filter.from && filter.to) {}

void DayAssembler::StartDay(int station, std::chrono::sys_days date) {
  day_.station = station;
  day_.date = date;
  day_.hours = {};
  day_.hasLines = false;
  open_ = true;
}

void DayAssembler::EmitEmpty(int station, sys_days first, sys_days last) {
  for (sys_days date = first; date <= last; date += days{1}) {
    StartDay(station, date);
    emit_(day_);
  }
}

void DayAssembler::FinishStation() {
  if (!station_) return;
  if (open_) {
    emit_(day_);
    if (fillWindow_ && filter_.to) EmitEmpty(*station_, day_.date + days{1}, *filter_.to);
  } else if (fillWindow_ && filter_.from && filter_.to) {
    EmitEmpty(*station_, *filter_.from, *filter_.to);  // no record within the window
  }
  open_ = false;
}

void DayAssembler::SwitchStation(std::optional<int> next) {
  const std::optional<int> previous = station_;
  if (spanOpen_ && previous && stationSpan) stationSpan(*previous, spanFirst_, spanLast_);
  spanOpen_ = false;
  FinishStation();
  if (wholeSpan_) {
    for (int station : filter_.stations) {
      if ((!previous || station > *previous) && (!next || station < *next)) {
        EmitEmpty(station, *filter_.from, *filter_.to);
        open_ = false;
      }
    }
  }
  station_ = next;
  if (next && stationSeen) stationSeen(*next);
}

bool DayAssembler::Add(const HourRecord& record) {
  const auto& wanted = filter_.stations;
  if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), record.station) == wanted.end()) {
    return false;
  }
  // A station is in the run even when none of its records is in the window.
  if (record.station != station_) SwitchStation(record.station);
  if (!spanOpen_) {
    spanFirst_ = record.date;
    spanOpen_ = true;
  }
  spanLast_ = record.date;
  if (!filter_.Keeps(record.station, record.date)) return false;
  if (!open_ || record.date != day_.date) {
    if (open_) {
      emit_(day_);
      // Days of the station without a single line are handed on too.
      EmitEmpty(record.station, day_.date + days{1}, record.date - days{1});
    } else if (fillWindow_ && filter_.from) {
      EmitEmpty(record.station, *filter_.from, record.date - days{1});
    }
    StartDay(record.station, record.date);
  }
  day_.hours[static_cast<std::size_t>(record.hour - 1)] = record.values;
  day_.hasLines = true;
  return true;
}

void DayAssembler::Finish() {
  SwitchStation(std::nullopt);
  open_ = false;
}

}  // namespace records
