/*
 * Answers questions about a fixed table of stations, sorted by number and built at compile time. A
 * number is found by binary search, a place by measuring the distance to the stations that can
 * grade the wanted variants, and a name by comparing folded spellings, with containment, small
 * typing errors and a shared start as ever looser matches. Apart from KnmiStation, which builds
 * its own StationInfo, the lookups hand out pointers or a span into the table; these stay valid
 * for the whole run.
 */
#include "knmi_stations.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "series.h"

namespace records {
namespace {

// By number. The current automatic stations and those of the hourly archive
// that have since closed (210 Valkenburg, 265 Soesterberg), plus the North
// Sea light island and platform 320 and 321. Last, the quantities that the
// station's hourly records of recent years hold for at least half of their
// hours (counted from KNMI's own decade files, 2011 to May 2025), or "?"
// where those were not at hand.
constexpr auto kStations = std::to_array<ListedStation>({
    {209, 4.518, 52.465, "IJmond", "FH"},
    {210, 4.430, 52.171, "Valkenburg Zh", "N M SQ FH RH DR"},
    {215, 4.437, 52.141, "Voorschoten", "N M SQ FH RH DR"},
    {225, 4.555, 52.463, "IJmuiden", "FH"},
    {229, 4.720, 52.996, "Texelhors", "FH"},
    {235, 4.781, 52.928, "De Kooy", "N M SQ FH RH DR"},
    {240, 4.790, 52.318, "Schiphol", "N M SQ FH RH DR"},
    {242, 4.921, 53.241, "Vlieland", "N M FH"},
    {248, 5.174, 52.634, "Wijdenes", "FH"},
    {249, 4.979, 52.644, "Berkhout", "M SQ FH RH DR"},
    {251, 5.346, 53.392, "Hoorn Terschelling", "M SQ FH RH DR"},
    {257, 4.603, 52.506, "Wijk aan Zee", "SQ RH DR"},
    {258, 5.401, 52.649, "Houtribdijk", "FH"},
    {260, 5.180, 52.100, "De Bilt", "N M SQ FH RH DR"},
    {265, 5.274, 52.130, "Soesterberg", "?"},
    {267, 5.384, 52.898, "Stavoren", "N M SQ FH RH DR"},
    {269, 5.520, 52.458, "Lelystad", "N M SQ FH RH DR"},
    {270, 5.752, 53.224, "Leeuwarden", "N M SQ FH RH DR"},
    {273, 5.888, 52.703, "Marknesse", "M SQ FH RH DR"},
    {275, 5.873, 52.056, "Deelen", "N M SQ FH RH DR"},
    {277, 6.200, 53.413, "Lauwersoog", "SQ FH RH DR"},
    {278, 6.259, 52.435, "Heino", "SQ FH RH DR"},
    {279, 6.574, 52.750, "Hoogeveen", "N M SQ FH RH DR"},
    {280, 6.585, 53.125, "Eelde", "N M SQ FH RH DR"},
    {283, 6.657, 52.069, "Hupsel", "SQ FH RH DR"},
    {285, 6.399, 53.575, "Huibertgat", "FH"},
    {286, 7.150, 53.196, "Nieuw Beerta", "SQ FH RH DR"},
    {290, 6.891, 52.274, "Twenthe", "N M SQ FH RH DR"},
    {308, 3.379, 51.381, "Cadzand", "FH"},
    {310, 3.596, 51.442, "Vlissingen", "N M SQ FH RH DR"},
    {311, 3.672, 51.379, "Hoofdplaat", "FH"},
    {312, 3.622, 51.768, "Oosterschelde", "FH"},
    {313, 3.242, 51.505, "Vlakte van De Raan", "FH"},
    {315, 3.998, 51.447, "Hansweert", "FH"},
    {316, 3.694, 51.657, "Schaar", "FH"},
    {319, 3.861, 51.226, "Westdorpe", "M SQ FH RH DR"},
    {320, 3.670, 51.925, "Lichteiland Goeree", "?"},
    {321, 3.275, 51.998, "Europlatform", "?"},
    {323, 3.884, 51.527, "Wilhelminadorp", "SQ FH RH DR"},
    {324, 4.006, 51.596, "Stavenisse", "FH"},
    {330, 4.122, 51.992, "Hoek van Holland", "SQ FH RH DR"},
    {331, 4.193, 51.480, "Tholen", "FH"},
    {340, 4.342, 51.449, "Woensdrecht", "N M FH RH DR"},
    {343, 4.313, 51.893, "Rotterdam Geulhaven", "FH"},
    {344, 4.447, 51.962, "Rotterdam", "N M SQ FH RH DR"},
    {348, 4.926, 51.970, "Cabauw Mast", "M SQ FH RH DR"},
    {350, 4.936, 51.566, "Gilze-Rijen", "N M SQ FH RH DR"},
    {356, 5.146, 51.859, "Herwijnen", "SQ FH RH DR"},
    {370, 5.377, 51.451, "Eindhoven", "N M SQ FH RH DR"},
    {375, 5.707, 51.659, "Volkel", "N M SQ FH RH DR"},
    {377, 5.763, 51.198, "Ell", "N M SQ FH RH DR"},
    {380, 5.762, 50.906, "Maastricht", "N M SQ FH RH DR"},
    {391, 6.197, 51.498, "Arcen", "SQ FH RH DR"},
    {392, 6.056, 51.487, "Horst", "?"},
});

// KnmiStation's binary search depends on this order, so a row put in the wrong place stops the
// build. Two rows with the same number would still pass, and the search would then find the first.
static_assert(std::is_sorted(kStations.begin(), kStations.end(),
                             [](const ListedStation& a, const ListedStation& b) {
                               return a.number < b.number;
                             }));

}  // namespace

std::optional<StationInfo> KnmiStation(int number) {
  const auto* found = std::lower_bound(
      kStations.begin(), kStations.end(), number,
      [](const ListedStation& station, int wanted) { return station.number < wanted; });
  // The search gives the first number not below the wanted one: 211 lands on 215, so the number is
  // compared again. Past the last row there is nothing to compare, hence the end test first.
  if (found == kStations.end() || found->number != number) return std::nullopt;
  return StationInfo{found->longitude, found->latitude, std::string(found->name)};
}

std::span<const ListedStation> KnmiStations() { return kStations; }

std::optional<bool> CanGrade(const ListedStation& station, scoring::TScoreVariant variant) {
  if (station.quantities == "?") return std::nullopt;
  // Compares whole words between spaces, so that a quantity is not found inside a longer name, as
  // "H" would be in "FH".
  const auto holds = [&station](std::string_view quantity) {
    for (std::string_view rest = station.quantities; !rest.empty();) {
      const std::size_t space = rest.find(' ');
      if (rest.substr(0, space) == quantity) return true;
      // After the last word there is no space: the rest is dropped whole, which ends the loop.
      rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
    }
    return false;
  };
  for (Column column : ColumnsRead({variant})) {
    // Either precipitation quantity will do, even for a variant that reads both columns.
    if (column == DR || column == RH) {
      if (!holds("DR") && !holds("RH")) return false;
    } else if (!holds(kColumnNames[column])) {
      return false;
    }
  }
  return true;
}

std::optional<NearStation> NearestGradingStation(
    double latitude, double longitude, std::span<const scoring::TScoreVariant> variants) {
  // The haversine distance on a sphere of the earth's mean radius.
  constexpr double kEarthRadius = 6371.0;
  constexpr double kRadians = 3.14159265358979323846 / 180;
  const auto distance = [&](const ListedStation& station) {
    const double dLatitude = (station.latitude - latitude) * kRadians;
    // No wrapping at the date line is needed: a difference of 359 degrees gives the same squared
    // sine of its half as one of 1 degree.
    const double dLongitude = (station.longitude - longitude) * kRadians;
    const double h = std::sin(dLatitude / 2) * std::sin(dLatitude / 2) +
                     std::cos(latitude * kRadians) * std::cos(station.latitude * kRadians) *
                         std::sin(dLongitude / 2) * std::sin(dLongitude / 2);
    // Rounding can lift h just above 1 for opposite points, where asin would give NaN. One degree
    // of latitude along a meridian gives about 111.2 km.
    return 2 * kEarthRadius * std::asin(std::sqrt(std::min(1.0, h)));
  };
  std::optional<NearStation> nearest;
  for (const ListedStation& station : kStations) {
    // An unknown answer (nullopt) does not equal true, so stations marked "?" drop out. With no
    // variants at all the condition holds for the whole list, those stations included.
    const bool grades = std::all_of(variants.begin(), variants.end(), [&](auto variant) {
      return CanGrade(station, variant) == true;
    });
    if (!grades) continue;
    const double kilometres = distance(station);
    // Strictly less, so of two stations equally far the one with the lower number stays.
    if (!nearest || kilometres < nearest->kilometres) nearest = NearStation{&station, kilometres};
  }
  return nearest;
}

namespace {

// A name as people type it alike: lower case, without spaces, hyphens,
// apostrophes and dots, accented letters as their plain ones ("Nieuw-
// Beerta", "nieuw beerta" and "Níeuw Beerta" are one name).
std::string Folded(std::string_view name) {
  // U+00C0 to U+00FF, by their plain letters.
  static constexpr std::string_view kPlain =
      "aaaaaaaceeeeiiiidnoooooxouuuuytsaaaaaaaceeeeiiiidnoooooxouuuuyty";
  std::string folded;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    // In UTF-8 these letters are the byte C3 and a second byte from 80 to BF, which gives the
    // index in the table: "í" is C3 AD, index 45, "i". Capitals map to lower case there too. The
    // length test keeps a name that ends in C3 from being read past its end.
    if (byte == 0xC3 && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0xBF) {
        folded += kPlain[next - 0x80];
        ++i;
        continue;
      }
    }
    if (byte == ' ' || byte == '\t' || byte == '-' || byte == '\'' || byte == '.' || byte == '_') continue;
    // The byte is unsigned here because tolower is undefined for negative values other than EOF.
    folded += static_cast<char>(std::tolower(byte));
  }
  return folded;
}

// The edits (a letter added, left out or changed) between two names.
std::size_t Distance(std::string_view a, std::string_view b) {
  // Keeps one row of the edit distance table: after round i, row[j] is the distance between the
  // first i bytes of a and the first j bytes of b. It starts with the empty start of a, from which
  // j letters must be added.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, as the next column needs it as its diagonal. The three
      // choices below are leaving out a letter of a, adding one of b, and keeping or changing one:
      // "twenthe" to "twente" comes to 1.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

StationsNamed KnmiStationsNamed(std::string_view name) {
  const std::string wanted = Folded(name);
  StationsNamed found;
  // A name of only blanks or hyphens folds to nothing, and an empty text would be found in every
  // station's name.
  if (wanted.empty()) return found;
  const std::size_t start = std::min<std::size_t>(3, wanted.size());
  std::vector<const ListedStation*> nearly;
  std::vector<const ListedStation*> sameStart;
  for (const ListedStation& station : kStations) {
    const std::string folded = Folded(station.name);
    if (folded == wanted) found.exact.push_back(&station);
    // An exact match lands here as well: "rotterdam" gives 344 as exact, and both 343 and 344 as
    // closest.
    if (folded.find(wanted) != std::string::npos) found.closest.push_back(&station);
    // A letter or two off, as in "twente" for Twenthe.
    if (wanted.size() >= 4 && Distance(folded, wanted) <= std::min<std::size_t>(2, wanted.size() / 4)) {
      // One edit is allowed for 4 to 7 letters and two from 8 on; shorter names get none, since a
      // single edit would already fit too many stations.
      nearly.push_back(&station);
    }
    // A name of one or two letters is compared over its own length.
    if (folded.compare(0, start, wanted, 0, start) == 0) sameStart.push_back(&station);
  }
  // Near misses count only when no name contains the wanted text. This comes before the next line,
  // which falls back on the shared start only if closest is still empty.
  if (found.closest.empty()) found.closest = std::move(nearly);
  found.suggested = found.closest.empty() ? std::move(sameStart) : found.closest;
  return found;
}

}  // namespace records
