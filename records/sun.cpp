#include "sun.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace records {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr double kSunsetAltitude = -0.833;  // degrees

}  // namespace

double DayLengthHours(double latitude, double longitude, std::chrono::sys_days date) {
  using namespace std::chrono;
  const year_month_day ymd{date};
  const auto dayOfYear = static_cast<double>((date - sys_days{ymd.year() / January / 1}).count() + 1);
  const double daysInYear = ymd.year().is_leap() ? 366 : 365;
  // Local solar noon in UT hours, near enough for the declination.
  const double noon = 12 - longitude / 15;
  const double gamma = 2 * std::numbers::pi / daysInYear * (dayOfYear - 1 + (noon - 12) / 24);
  const double declination = 0.006918 - 0.399912 * std::cos(gamma) + 0.070257 * std::sin(gamma) -
                             0.006758 * std::cos(2 * gamma) + 0.000907 * std::sin(2 * gamma) -
                             0.002697 * std::cos(3 * gamma) + 0.00148 * std::sin(3 * gamma);
  const double phi = latitude * kRadiansPerDegree;
  const double cosHourAngle =
      (std::sin(kSunsetAltitude * kRadiansPerDegree) - std::sin(phi) * std::sin(declination)) /
      (std::cos(phi) * std::cos(declination));
  if (cosHourAngle >= 1) return 0;
  if (cosHourAngle <= -1) return 24;
  const double hourAngle = std::acos(cosHourAngle) / kRadiansPerDegree;
  return std::clamp(2 * hourAngle / 15, 0.0, 24.0);
}

}  // namespace records
