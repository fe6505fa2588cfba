// The calendar of day scores: one row of day cells per year (a day's column
// is its day of the year), coloured by score and ended by the year's mean,
// with month names, year labels, a legend, and beside each calendar the mean
// score per calendar month with the years it is taken over. One calendar per variant, one above
// the other. Drawn with QPainter, so the same drawing makes a PNG or an SVG.
#pragma once

#include <QDate>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "variant.h"

class QPainter;

namespace pictures {

// A day's cell: no row at all (outside the period), a day without a score
// (a value missing), "?" (out of range), or a score 1 to 10.
inline constexpr signed char kNoData = -3;  // the record has no hours of the day: a gap
inline constexpr signed char kNoRow = -2;
inline constexpr signed char kUnknown = -1;
inline constexpr signed char kMissing = 0;

// What each field cost on a day, by slot; kNoCost for a day without a grade.
inline constexpr signed char kNoCost = -1;
using DayCosts = std::array<signed char, 4>;
inline constexpr DayCosts kNoCosts{kNoCost, kNoCost, kNoCost, kNoCost};

struct VariantScores {
  scoring::TScoreVariant variant = scoring::TScoreVariant::svNMB;
  std::vector<signed char> byDay;  // from the period's first day on
  std::vector<DayCosts> costsByDay{};  // likewise
};

struct CalendarData {
  int station = 0;
  QString stationName;  // may be empty
  QDate first;          // the period shown
  QDate last;
  std::vector<VariantScores> variants;  // in the order drawn
  QString source;  // the source line; empty: KNMI's hourly records
};

// The mean score of each calendar month over all years, of the days that
// have a score (1 to 10); nullopt for a month without any.
[[nodiscard]] std::array<std::optional<double>, 12> MonthMeans(const CalendarData& data,
                                                                const VariantScores& scores);

// Per year of the picture, the first and last day it has rows of when it
// lacks some of the year's days (a record that begins or ends within it,
// --van or --tot within it, a gap); none for a whole year or one without
// rows.
[[nodiscard]] std::vector<std::optional<std::pair<QDate, QDate>>> PartYears(const CalendarData& data,
                                                                          const VariantScores& scores);

// The mean score of each year shown, oldest first, of the days that have a
// score; nullopt for a year without any.
[[nodiscard]] std::vector<std::optional<double>> YearMeans(const CalendarData& data,
                                                           const VariantScores& scores);

// Where everything goes; sizes adapt to the number of years and variants so
// that the picture stays within kMaxSide pixels on a side.
class CalendarLayout {
 public:
  explicit CalendarLayout(const CalendarData& data);

  [[nodiscard]] QSize Size() const { return size_; }
  [[nodiscard]] QRect Cell(std::size_t variantIndex, QDate date) const;
  [[nodiscard]] QRect LegendSwatch(signed char score) const;  // 1 to 10, kMissing, kUnknown
  [[nodiscard]] QRect MonthBar(std::size_t variantIndex, int month) const;  // full height, 1 to 12
  // The box of a year's mean at the end of its row: its value on its colour.
  [[nodiscard]] QRect YearMeanBar(std::size_t variantIndex, int yearIndex) const;

  static constexpr int kMaxSide = 4000;

 private:
  friend void Draw(QPainter& painter, const CalendarData& data);

  const CalendarData& data_;
  QSize size_;
  int cellHeight_ = 12;
  int yearLabelStep_ = 1;
  int calendarLeft_ = 0;
  int legendTop_ = 0;
  int blocksTop_ = 0;
  int blockHeight_ = 0;  // one variant's calendar and bars, with its caption
  int yearMeansLeft_ = 0;
};

// The colour of a cell's value (a score, kMissing or kUnknown).
[[nodiscard]] QColor CellColour(signed char value);

void Draw(QPainter& painter, const CalendarData& data);

// Writes the picture in place (the caller makes it whole or not at all, see
// dagwaarde-reeks); PNG or SVG by the name's extension; a span of at most
// kWeekPictureDays days as the week picture of week_picture.h. Returns an error
// text, empty on success.
[[nodiscard]] QString Save(const CalendarData& data, const QString& path);

}  // namespace pictures
