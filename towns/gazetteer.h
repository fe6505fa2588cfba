// The towns and villages of the Netherlands that people know, from
// GeoNames (CC BY 4.0): plaatsen.txt beside the programs, a line per place
// of its name, province, degrees and inhabitants, separated by tabs, after
// "# " lines that say where it comes from.
#pragma once

#include <string>
#include <vector>

namespace towns {

struct Town {
  std::string name;      // "Zandvoort", "'s-Hertogenbosch"
  std::string province;  // "Noord-Holland"
  double latitude = 0;
  double longitude = 0;
  int inhabitants = 0;   // 0: not known
};

struct Gazetteer {
  std::vector<Town> towns;
  std::string problem;  // why there are none; empty when read
};

// Where the gazetteer lies: plaatsen.txt in share/dagwaarde.
[[nodiscard]] std::string GazetteerPath();

// The gazetteer in `path`. A file that is missing, no regular file, too
// large, or holds a line that cannot be a place gives no towns and a
// problem that says so, naming the file.
[[nodiscard]] Gazetteer ReadGazetteer(const std::string& path);

// The gazetteer of GazetteerPath(), read once.
[[nodiscard]] const Gazetteer& InstalledGazetteer();

// A town people know: of at least this many inhabitants.
inline constexpr int kKnownTown = 5000;

// The town to name a place after: the nearest known town (kKnownTown),
// else, with none within kFarthestKnown, the nearest of all; none without
// towns.
inline constexpr double kFarthestKnown = 20;
[[nodiscard]] const Town* TownNear(const Gazetteer& gazetteer, double latitude, double longitude);

}  // namespace towns
