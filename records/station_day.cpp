#include "station_day.h"

#include <utility>

namespace records {

DayAssembler::DayAssembler(const DayFilter& filter, Emit emit)
    : filter_(filter), emit_(std::move(emit)) {}

void DayAssembler::StartDay(int station, std::chrono::sys_days date) {
  day_.station = station;
  day_.date = date;
  day_.hours = {};
  open_ = true;
}

bool DayAssembler::Add(const HourRecord& record) {
  if (!filter_.Keeps(record.station, record.date)) return false;
  if (!open_ || record.station != day_.station || record.date != day_.date) {
    if (open_) {
      emit_(day_);
      // Days of the same station without a single line are reported too.
      if (record.station == day_.station) {
        for (auto date = day_.date + std::chrono::days{1}; date < record.date; date += std::chrono::days{1}) {
          StartDay(record.station, date);
          emit_(day_);
        }
      }
    }
    StartDay(record.station, record.date);
  }
  day_.hours[static_cast<std::size_t>(record.hour - 1)] = record.values;
  return true;
}

void DayAssembler::Finish() {
  if (open_) emit_(day_);
  open_ = false;
}

}  // namespace records
