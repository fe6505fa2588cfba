// The places of a regular grid over the land of the Netherlands (--raster):
// square cells of the maps' projection, every `km` kilometres, aligned on
// Amersfoort; a cell whose middle lies on land is asked at its middle, a
// cell at the coast whose middle lies on water at the point of its land
// nearest the middle, a cell without land not at all. The IJsselmeer and
// the sea are water; the islands are land.
#pragma once

#include <vector>

#include "country.h"

namespace geo {

struct GridPlace {
  int column = 0;  // the cell's middle lies column * km east of Amersfoort
  int row = 0;     // and row * km north of it
  Degrees at;      // where the place is asked
};

// The grid's places, west to east within each row, south to north.
[[nodiscard]] std::vector<GridPlace> LandGrid(const Country& country, double km);

// The cell of a `km` grid that `at` lies in.
struct Cell {
  int column = 0;
  int row = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};
[[nodiscard]] Cell CellOf(Km at, double km);

}  // namespace geo
