#include "country.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

#include "data_file.h"

namespace geo {

namespace {

constexpr std::size_t kLargestFile = std::size_t{16} << 20;

// The words of a line, split at spaces and tabs.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(" \t\r", at)) != std::string_view::npos) {
    const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

bool ReadNumber(std::string_view text, double& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The data set named in a comment: "DCW-GMT 2.1.1".
std::string DatasetIn(std::string_view line) {
  const std::size_t at = line.find("DCW-GMT ");
  if (at == std::string_view::npos) return {};
  std::size_t end = at + 8;
  while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) != 0 || line[end] == '.')) ++end;
  if (end == at + 8) return {};
  return std::string(line.substr(at, end - at));
}

// The distance from `point` to the segment from `a` to `b`, in km.
double ToSegment(Km point, Km a, Km b) {
  const double ax = b.x - a.x;
  const double ay = b.y - a.y;
  const double length = ax * ax + ay * ay;
  const double t =
      length > 0 ? std::clamp(((point.x - a.x) * ax + (point.y - a.y) * ay) / length, 0.0, 1.0) : 0.0;
  return std::hypot(point.x - (a.x + t * ax), point.y - (a.y + t * ay));
}

}  // namespace

std::string CountryPath() { return DataPath("nederland.txt"); }

namespace {

// The maps' area, which every point of the file lies in: the Netherlands
// and a margin of its neighbours.
bool OnTheMaps(double latitude, double longitude) {
  return latitude >= 49.5 && latitude <= 54.5 && longitude >= 2.0 && longitude <= 9.0;
}

}  // namespace

Country ReadCountry(const std::string& path) {
  const auto damaged = [&](const std::string& why) {
    Country none;
    none.problem = "de kaart van Nederland (" + path + ") " + why + "; installeer het programma opnieuw";
    return none;
  };
  std::string why;
  const std::string bytes = ReadDataFile(path, kLargestFile, why);
  if (!why.empty()) return damaged(why);
  Country read;
  std::vector<Ring>* into = nullptr;
  int number = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    const std::string_view line(bytes.data() + at, end - at);
    at = end + 1;
    ++number;
    if (line.starts_with('#')) {
      if (read.dataset.empty()) read.dataset = DatasetIn(line);
      continue;
    }
    const std::vector<std::string_view> words = Words(line);
    if (line.starts_with('>')) {
      // "> NL", "> NL Afsluitdijk", "> BE": the country, then what it is.
      into = words.size() > 1 && words[1] == "NL" ? &read.netherlands : &read.neighbours;
      into->emplace_back();
      continue;
    }
    if (words.empty()) continue;
    double longitude = 0;
    double latitude = 0;
    if (into == nullptr || words.size() != 2 || !ReadNumber(words[0], longitude) ||
        !ReadNumber(words[1], latitude) || !OnTheMaps(latitude, longitude)) {
      return damaged("is beschadigd (regel " + std::to_string(number) + ")");
    }
    into->back().push_back(Project(latitude, longitude));
  }
  if (read.netherlands.empty() || read.dataset.empty()) {
    return damaged("is beschadigd (geen Nederland of geen bron)");
  }
  Bounds& bounds = read.bounds;
  bounds = {std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
            std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
  for (const Ring& ring : read.netherlands) {
    for (const Km& at : ring) {
      bounds.west = std::min(bounds.west, at.x);
      bounds.east = std::max(bounds.east, at.x);
      bounds.south = std::min(bounds.south, at.y);
      bounds.north = std::max(bounds.north, at.y);
    }
  }
  return read;
}

const Country& InstalledCountry() {
  static const Country country = ReadCountry(CountryPath());
  return country;
}

bool OnLand(const std::vector<Ring>& rings, Km at) {
  bool inside = false;
  for (const Ring& ring : rings) {
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
      const Km& a = ring[i];
      const Km& b = ring[j];
      if ((a.y > at.y) != (b.y > at.y) && at.x < (b.x - a.x) * (at.y - a.y) / (b.y - a.y) + a.x) {
        inside = !inside;
      }
    }
  }
  return inside;
}

bool AtSea(const Country& country, double latitude, double longitude) {
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || !country.problem.empty()) return false;
  const Km at = Project(latitude, longitude);
  if (OnLand(country.netherlands, at) || OnLand(country.neighbours, at)) return false;
  for (const auto* rings : {&country.netherlands, &country.neighbours}) {
    for (const Ring& ring : *rings) {
      for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        if (ToSegment(at, ring[j], ring[i]) <= kCoastReach) return false;
      }
    }
  }
  return true;
}

}  // namespace geo
