/*
 * Lays a square grid over the country's bounds and keeps one point on land for each cell where it
 * finds one. LandGrid and CellOf round alike, so a projected position and a grid place can be
 * matched by column and row.
 */
#include "land_grid.h"

#include <cmath>
#include <optional>

namespace geo {

namespace {

// Within a cell, the points tried for land when its middle is water:
// a 4 x 4 lattice, nearest the middle first.
constexpr double kTried[] = {-0.375, -0.125, 0.125, 0.375};

}  // namespace

std::vector<GridPlace> LandGrid(const Country& country, double km) {
  std::vector<GridPlace> places;
  // Written as !(km > 0) so that NaN is refused along with zero and negative sizes.
  if (!country.problem.empty() || !(km > 0)) return places;
  const Bounds& b = country.bounds;
  // Rounds to the nearest cell middle: with km 10, -187 gives floor(-18.2) = -19, the cell from
  // -195 to -185.
  const int west = static_cast<int>(std::floor(b.west / km + 0.5));
  const int east = static_cast<int>(std::floor(b.east / km + 0.5));
  const int south = static_cast<int>(std::floor(b.south / km + 0.5));
  const int north = static_cast<int>(std::floor(b.north / km + 0.5));
  for (int row = south; row <= north; ++row) {
    for (int column = west; column <= east; ++column) {
      const Km middle{column * km, row * km};
      if (OnLand(country.netherlands, middle)) {
        places.push_back({column, row, Unproject(middle)});
        continue;
      }
      std::optional<Km> nearest;
      double nearestDistance = 0;
      for (const double dx : kTried) {
        for (const double dy : kTried) {
          const Km point{middle.x + dx * km, middle.y + dy * km};
          const double distance = std::hypot(dx, dy);
          // Distances are in cell widths. The lattice is walked from its southwest corner, so the
          // nearest point is found by comparing; on a tie the first one stays.
          if ((!nearest || distance < nearestDistance) && OnLand(country.netherlands, point)) {
            nearest = point;
            nearestDistance = distance;
          }
        }
      }
      if (nearest) places.push_back({column, row, Unproject(*nearest)});
    }
  }
  return places;
}

// floor, not a bare cast, keeps cells west and south of the origin right: x = -14 with km 10 gives
// floor(-0.9) = -1, where a cast would give 0.
Cell CellOf(Km at, double km) {
  return {static_cast<int>(std::floor(at.x / km + 0.5)), static_cast<int>(std::floor(at.y / km + 0.5))};
}

}  // namespace geo
