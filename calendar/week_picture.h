// A short span (a forecast's week, a month) as one row of large day cells
// per variant, each with its date and its score written in it, so that it
// reads at a glance. Longer spans get the calendar of calendar_picture.h.
#pragma once

#include <QSize>

#include "calendar_picture.h"

class QPainter;

namespace calendar {

// The longest span drawn this way, in days.
inline constexpr int kWeekPictureDays = 31;

[[nodiscard]] bool IsShortSpan(const CalendarData& data);

[[nodiscard]] QSize WeekSize(const CalendarData& data);
void DrawWeek(QPainter& painter, const CalendarData& data);

// Where a day's cell is drawn, for the variant drawn `variantIndex`-th.
[[nodiscard]] QRect WeekCell(std::size_t variantIndex, int dayIndex);

}  // namespace calendar
