// The country of the maps and the grid: the Netherlands and its neighbours
// to the map's edge, from DCW-GMT (made by scripts/make_country_map.sh),
// kept in a file of its own beside the programs so that users can replace
// it. Polygons in km of the maps' projection.
#pragma once

#include <string>
#include <vector>

#include "projection.h"

namespace geo {

using Ring = std::vector<Km>;

struct Bounds {
  double west = 0;
  double east = 0;
  double south = 0;
  double north = 0;
};

struct Country {
  std::string dataset;             // "DCW-GMT 2.1.1"
  std::vector<Ring> netherlands;   // a ring inside another is water (the IJsselmeer)
  std::vector<Ring> neighbours;
  Bounds bounds;                   // of the Netherlands
  std::string problem;             // why there is none; empty when read
};

// Where the country lies: <prefix>/share/dagwaarde/nederland.txt beside an
// installed program, share/dagwaarde/ in the build tree; found from the
// running program's own place.
[[nodiscard]] std::string CountryPath();

// The country in `path`: "# ..." lines (one naming the data set), a "> NL"
// (or another country, or "> NL Afsluitdijk": a dam of the country) line
// before each polygon, then "longitude latitude" per line. A file that is
// missing or damaged gives a problem that says so.
[[nodiscard]] Country ReadCountry(const std::string& path);

// The country of CountryPath(), read once.
[[nodiscard]] const Country& InstalledCountry();

// Whether `at` lies inside the land of `rings` (even-odd: a ring inside
// another is water).
[[nodiscard]] bool OnLand(const std::vector<Ring>& rings, Km at);

// How far from the outline's land a place may lie and still be on land (a
// pier, a dyke, a beach): 2 km.
inline constexpr double kCoastReach = 2.0;

// Whether a place lies at sea or on open water: outside the land of the
// country's outline (the Netherlands or a neighbour) and farther than
// kCoastReach from it. A country that was not read has no sea.
[[nodiscard]] bool AtSea(const Country& country, double latitude, double longitude);

}  // namespace geo
