#include "knmi_stations.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace records {
namespace {

// By number. The current automatic stations and those of the hourly archive
// that have since closed (210 Valkenburg, 265 Soesterberg), plus the North
// Sea light island and platform 320 and 321.
constexpr auto kStations = std::to_array<ListedStation>({
    {209, 4.518, 52.465, "IJmond"},
    {210, 4.430, 52.171, "Valkenburg Zh"},
    {215, 4.437, 52.141, "Voorschoten"},
    {225, 4.555, 52.463, "IJmuiden"},
    {235, 4.781, 52.928, "De Kooy"},
    {240, 4.790, 52.318, "Schiphol"},
    {242, 4.921, 53.241, "Vlieland"},
    {248, 5.174, 52.634, "Wijdenes"},
    {249, 4.979, 52.644, "Berkhout"},
    {251, 5.346, 53.392, "Hoorn Terschelling"},
    {257, 4.603, 52.506, "Wijk aan Zee"},
    {258, 5.401, 52.649, "Houtribdijk"},
    {260, 5.180, 52.100, "De Bilt"},
    {265, 5.274, 52.130, "Soesterberg"},
    {267, 5.384, 52.898, "Stavoren"},
    {269, 5.520, 52.458, "Lelystad"},
    {270, 5.752, 53.224, "Leeuwarden"},
    {273, 5.888, 52.703, "Marknesse"},
    {275, 5.873, 52.056, "Deelen"},
    {277, 6.200, 53.413, "Lauwersoog"},
    {278, 6.259, 52.435, "Heino"},
    {279, 6.574, 52.750, "Hoogeveen"},
    {280, 6.585, 53.125, "Eelde"},
    {283, 6.657, 52.069, "Hupsel"},
    {285, 6.399, 53.575, "Huibertgat"},
    {286, 7.150, 53.196, "Nieuw Beerta"},
    {290, 6.891, 52.274, "Twenthe"},
    {308, 3.379, 51.381, "Cadzand"},
    {310, 3.596, 51.442, "Vlissingen"},
    {311, 3.672, 51.379, "Hoofdplaat"},
    {312, 3.622, 51.768, "Oosterschelde"},
    {313, 3.242, 51.505, "Vlakte van De Raan"},
    {315, 3.998, 51.447, "Hansweert"},
    {316, 3.694, 51.657, "Schaar"},
    {319, 3.861, 51.226, "Westdorpe"},
    {320, 3.670, 51.925, "Lichteiland Goeree"},
    {321, 3.275, 51.998, "Europlatform"},
    {323, 3.884, 51.527, "Wilhelminadorp"},
    {324, 4.006, 51.596, "Stavenisse"},
    {330, 4.122, 51.992, "Hoek van Holland"},
    {331, 4.193, 51.480, "Tholen"},
    {340, 4.342, 51.449, "Woensdrecht"},
    {343, 4.313, 51.893, "Rotterdam Geulhaven"},
    {344, 4.447, 51.962, "Rotterdam"},
    {348, 4.926, 51.970, "Cabauw Mast"},
    {350, 4.936, 51.566, "Gilze-Rijen"},
    {356, 5.146, 51.859, "Herwijnen"},
    {370, 5.377, 51.451, "Eindhoven"},
    {375, 5.707, 51.659, "Volkel"},
    {377, 5.763, 51.198, "Ell"},
    {380, 5.762, 50.906, "Maastricht"},
    {391, 6.197, 51.498, "Arcen"},
    {392, 6.056, 51.487, "Horst"},
});

static_assert(std::is_sorted(kStations.begin(), kStations.end(),
                             [](const ListedStation& a, const ListedStation& b) {
                               return a.number < b.number;
                             }));

}  // namespace

std::optional<StationInfo> KnmiStation(int number) {
  const auto* found = std::lower_bound(
      kStations.begin(), kStations.end(), number,
      [](const ListedStation& station, int wanted) { return station.number < wanted; });
  if (found == kStations.end() || found->number != number) return std::nullopt;
  return StationInfo{found->longitude, found->latitude, std::string(found->name)};
}

std::span<const ListedStation> KnmiStations() { return kStations; }

namespace {

std::string Folded(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c != ' ' && c != '\t') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded;
}

}  // namespace

StationsNamed KnmiStationsNamed(std::string_view name) {
  const std::string wanted = Folded(name);
  const std::size_t start = std::min<std::size_t>(3, wanted.size());
  StationsNamed found;
  std::vector<const ListedStation*> sameStart;
  for (const ListedStation& station : kStations) {
    const std::string folded = Folded(station.name);
    if (wanted.empty()) continue;
    if (folded == wanted) found.exact.push_back(&station);
    if (folded.find(wanted) != std::string::npos) found.closest.push_back(&station);
    if (folded.compare(0, start, wanted, 0, start) == 0) sameStart.push_back(&station);
  }
  if (found.closest.empty()) found.closest = std::move(sameStart);
  return found;
}

}  // namespace records
