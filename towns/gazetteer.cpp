/*
 * Turns a tab-separated text file into a list of towns and finds the one to name a position after.
 * Reading is all or nothing: the first line that fails its checks empties the list and leaves a
 * Dutch message in `problem`. The installed list is read on first use and then shared, while the
 * search works on whichever list it is given.
 */
#include "gazetteer.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <string_view>

#include "data_file.h"
#include "projection.h"

namespace towns {
namespace {

// Far more than the Netherlands' places of 1,000 inhabitants take.
constexpr std::size_t kLargestFile = std::size_t{4} << 20;
constexpr std::size_t kLongestName = 100;

const std::set<std::string, std::less<>> kProvinces{
    "Drenthe", "Flevoland", "Friesland", "Gelderland", "Groningen", "Limburg", "Noord-Brabant",
    "Noord-Holland", "Overijssel", "Utrecht", "Zeeland", "Zuid-Holland"};

bool ReadNumber(std::string_view text, double& value) {
  // from_chars ignores the locale, so the decimal mark is a point. It stops at the first character
  // it can't use, hence the check on `end`: "52.3x" is refused. It also accepts "nan", which would
  // slip through the range comparisons in ReadTown.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool ReadCount(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// A name as a name can be: not empty, not too long, no control characters.
bool Nameable(std::string_view name) {
  if (name.empty() || name.size() > kLongestName || name.front() == ' ' || name.back() == ' ') return false;
  for (const char c : name) {
    // Without the cast, where char is signed, the UTF-8 bytes of "û" would be negative and count
    // as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// A line's place, when it can be one: five fields, a name, a province of
// the Netherlands, degrees within the country and its coast.
bool ReadTown(std::string_view line, Town& town) {
  std::string_view fields[5];
  for (std::size_t i = 0; i < 5; ++i) {
    const std::size_t tab = line.find('\t');
    // The first four fields must end in a tab and the fifth must not: four fields fail at i == 3,
    // six at i == 4.
    if ((tab == std::string_view::npos) != (i == 4)) return false;
    fields[i] = line.substr(0, tab);
    line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
  }
  if (!Nameable(fields[0]) || kProvinces.find(fields[1]) == kProvinces.end()) return false;
  if (!ReadNumber(fields[2], town.latitude) || !ReadNumber(fields[3], town.longitude) ||
      !ReadCount(fields[4], town.inhabitants)) {
    return false;
  }
  if (town.latitude < 50.7 || town.latitude > 53.6 || town.longitude < 3.3 || town.longitude > 7.3) return false;
  town.name = fields[0];
  town.province = fields[1];
  return true;
}

}  // namespace

std::string GazetteerPath() { return geo::DataPath("plaatsen.txt"); }

Gazetteer ReadGazetteer(const std::string& path) {
  Gazetteer gazetteer;
  const auto fail = [&](const std::string& why) {
    // Drops the towns read before the bad line.
    gazetteer.towns.clear();
    gazetteer.problem = "de lijst van plaatsen (" + path + ") " + why;
    return gazetteer;
  };
  std::string why;
  const std::string bytes = geo::ReadDataFile(path, kLargestFile, why);
  if (!why.empty()) return fail(why);
  std::string_view rest(bytes);
  for (int number = 1; !rest.empty(); ++number) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.starts_with('#')) continue;
    Town town;
    if (!ReadTown(line, town)) return fail("is beschadigd: regel " + std::to_string(number) + " is geen plaats");
    gazetteer.towns.push_back(std::move(town));
  }
  if (gazetteer.towns.empty()) return fail("is leeg");
  return gazetteer;
}

const Gazetteer& InstalledGazetteer() {
  // A failed read is kept as well; the file isn't tried again.
  static const Gazetteer gazetteer = ReadGazetteer(GazetteerPath());
  return gazetteer;
}

// The result points into `gazetteer.towns`, so it lasts only while that vector is unchanged.
const Town* TownNear(const Gazetteer& gazetteer, double latitude, double longitude) {
  const Town* nearest = nullptr;
  const Town* known = nullptr;
  double nearestKm = std::numeric_limits<double>::max();
  double knownKm = std::numeric_limits<double>::max();
  for (const Town& town : gazetteer.towns) {
    const double km = geo::DistanceKm({latitude, longitude}, {town.latitude, town.longitude});
    if (km < nearestKm) {
      nearestKm = km;
      nearest = &town;
    }
    if (town.inhabitants >= kKnownTown && km < knownKm) {
      knownKm = km;
      known = &town;
    }
  }
  // A village of 1,200 right beside the position loses to a town of 16,868 within 20 km, but wins
  // when no known town is that close.
  return known != nullptr && knownKm <= kFarthestKnown ? known : nearest;
}

}  // namespace towns
