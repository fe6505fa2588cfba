// Which grid point may answer for a place. Open-Meteo answers a list of
// places in the order asked, each with the grid point it used (`latitude`,
// `longitude`). By default (cell_selection=land) it takes the grid cell
// nearest the place, or one of its eight neighbours where that one is land
// of a more similar height. So the point lies at most half a cell to the
// nearest point and one cell further, 1.5 grid spacings, from the place
// along either axis. An answer farther off, or without a point, is not the
// place's own: a neighbour's answer in its slot is caught wherever the
// grid tells the two places apart.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fetch {

// The grid point an answer says it is for.
struct GridPoint {
  std::optional<double> latitude;
  std::optional<double> longitude;
};

// The spacing of the grid of the model a query asks first, in km: the
// model that fills the answer and gives its grid point.
[[nodiscard]] double GridSpacingKm(std::string_view query);

// The members of a model's ensemble; 1 for a model that is none.
[[nodiscard]] int MembersOf(std::string_view model);

// How far an answer's grid point may lie from its place along either axis.
[[nodiscard]] double ReachKm(double spacingKm);

// Why an answer for `grid` cannot be the one of the place at `latitude`,
// `longitude` in a grid of `spacingKm`; empty when it can.
[[nodiscard]] std::string OtherPlace(const GridPoint& grid, double latitude, double longitude,
                                     double spacingKm);

// A place of a list asked together, and the grid point its answer says.
struct AnsweredPlace {
  double latitude = 0;
  double longitude = 0;
  GridPoint answer;
  bool alone = false;  // asked on its own: the answer is the place's
};

// The first two places of a list whose answers fit each other's place
// better than their own: together the two answers lie nearer the other
// place than their own. Where each answer is the grid point nearest its
// place, answers of their own places never do and swapped answers of two
// grid points always do. A neighbouring cell taken for land can make two
// close places' own answers look swapped: such places are asked again, each
// alone.
// None when no two do (answers of one grid point may be swapped: they are
// the same), and never two places that were both asked alone.
[[nodiscard]] std::optional<std::pair<std::size_t, std::size_t>> SwappedAnswers(
    const std::vector<AnsweredPlace>& places);

}  // namespace fetch
