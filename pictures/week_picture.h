// A short span (a forecast's week, a month) as a month calendar: per
// variant, rows of weeks from Monday to Sunday, each day a large cell with
// its date and its score written in it, so that it reads at a glance.
// Longer spans get the calendar of calendar_picture.h.
#pragma once

#include <QRect>
#include <QSize>

#include "calendar_picture.h"

class QPainter;

namespace pictures {

// The longest span drawn this way, in days.
inline constexpr int kWeekPictureDays = 31;

[[nodiscard]] bool IsShortSpan(const CalendarData& data);

[[nodiscard]] QSize WeekSize(const CalendarData& data);
void DrawWeek(QPainter& painter, const CalendarData& data);

// Where a day's cell is drawn, for the variant drawn `variantIndex`-th;
// `dayIndex` counts from the span's first day.
[[nodiscard]] QRect WeekCell(const CalendarData& data, std::size_t variantIndex, int dayIndex);

// The title: station, variant and the span with weekdays and years.
[[nodiscard]] QString WeekTitle(const CalendarData& data);

}  // namespace pictures
