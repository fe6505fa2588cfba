// The drawer's input read: the rows dagwaarde-reeks hands dagwaarde-tekenaar
// on its standard input (their fields named in summaries/drawer_rows.h),
// each kind into what its picture draws. Every row is checked; a header of
// another kind, a row that does not read, or another number of rows than
// `expected` is a DrawerInputError that says so in Dutch.
#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

#include "calendar_picture.h"
#include "check_picture.h"
#include "map_picture.h"
#include "odds_picture.h"
#include "period_bars.h"

namespace pictures {

class DrawerInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;  // what(): UTF-8
};

// The calendar of one station's days ("een plaatje toont één station").
[[nodiscard]] CalendarData ReadDays(const QByteArray& input, qsizetype expected, const QString& name);

// An overview's periods as bars, per variant in the order they come.
[[nodiscard]] BarsData ReadBars(const QByteArray& input, qsizetype expected);

// The figures of --toets, per variant in the order they come.
[[nodiscard]] CheckData ReadCheck(const QByteArray& input, qsizetype expected);

// The odds of one station's days, per variant in the order they come.
[[nodiscard]] OddsData ReadOdds(const QByteArray& input, qsizetype expected);

// The figures of --toets --kansen, per variant in the order they come.
[[nodiscard]] OddsCheckData ReadOddsCheck(const QByteArray& input, qsizetype expected);

// The places of the maps of `kind` (dagen, gemiddelde, periodes or kansen),
// per variant and map in the order they come.
[[nodiscard]] MapData ReadMaps(const QByteArray& input, qsizetype expected, const QString& kind);

}  // namespace pictures
