/*
 * Converts between degrees and kilometres on a flat map around one fixed centre, and measures
 * distances over a spherical earth. Project and Unproject are each other's inverse only while they
 * share the same radius and centre.
 */
#include "projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace geo {

namespace {

constexpr double kEarthRadius = 6371.0;
constexpr double kDegree = std::numbers::pi / 180;

// Amersfoort, the origin of the Dutch national grid.
constexpr double kCentreLatitude = 52.15517;
constexpr double kCentreLongitude = 5.38721;

}  // namespace

// The scale k equals the earth's radius at the centre and grows away from it, so lengths are true
// only near Amersfoort: one degree north gives y = 111.198 km, against 111.195 over the sphere.
Km Project(double latitude, double longitude) {
  const double phi = latitude * kDegree;
  const double phi0 = kCentreLatitude * kDegree;
  const double lambda = (longitude - kCentreLongitude) * kDegree;
  const double k = 2 * kEarthRadius /
                   (1 + std::sin(phi0) * std::sin(phi) + std::cos(phi0) * std::cos(phi) * std::cos(lambda));
  return {k * std::cos(phi) * std::sin(lambda),
          k * (std::cos(phi0) * std::sin(phi) - std::sin(phi0) * std::cos(phi) * std::cos(lambda))};
}

Degrees Unproject(Km at) {
  const double phi0 = kCentreLatitude * kDegree;
  const double rho = std::hypot(at.x, at.y);
  // The centre itself is answered here, because the latitude below divides by rho.
  if (rho == 0) return {kCentreLatitude, kCentreLongitude};
  // c is the angle at the earth's centre between the point and Amersfoort.
  const double c = 2 * std::atan(rho / (2 * kEarthRadius));
  const double phi = std::asin(std::cos(c) * std::sin(phi0) + at.y * std::sin(c) * std::cos(phi0) / rho);
  const double lambda = std::atan2(at.x * std::sin(c),
                                   rho * std::cos(phi0) * std::cos(c) - at.y * std::sin(phi0) * std::sin(c));
  return {phi / kDegree, kCentreLongitude + lambda / kDegree};
}

double DistanceKm(Degrees a, Degrees b) {
  const double dPhi = (b.latitude - a.latitude) * kDegree;
  const double dLambda = (b.longitude - a.longitude) * kDegree;
  const double h = std::sin(dPhi / 2) * std::sin(dPhi / 2) +
                   std::cos(a.latitude * kDegree) * std::cos(b.latitude * kDegree) *
                       std::sin(dLambda / 2) * std::sin(dLambda / 2);
  // Rounding can lift the root just above 1 for opposite points, where asin would give NaN.
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace geo
