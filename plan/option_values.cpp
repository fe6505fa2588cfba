#include "option_values.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <filesystem>
#include <string>

#include "country.h"
#include "knmi_stations.h"
#include "land_grid.h"
#include "odds_log.h"

namespace plan {

namespace {

using scoring::TScoreVariant;
using std::chrono::sys_days;


std::string Lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A character device (/dev/null) may take any number of outputs; any other
// file can be only one of the inputs and outputs.
bool IsCharacterDevice(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

// The area of KNMI's HARMONIE-AROME model for Europe, which Open-Meteo
// describes as central and northern Europe up to Iceland; taken wide.
bool InModelArea(double latitude, double longitude) {
  return latitude >= 35 && latitude <= 72 && longitude >= -30 && longitude <= 40;
}

bool InNetherlands(double latitude, double longitude) { return records::InNetherlandsArea(latitude, longitude); }

// "52.10,5.18": latitude and longitude in decimal degrees.
PlaceAsked ParsePlace(const std::string& text, int number) {
  const std::size_t comma = text.find(',');
  const auto degrees = [&](const std::string& part, double limit) {
    std::size_t used = 0;
    double value = 0;
    try {
      value = std::stod(part, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used == 0 || used != part.size() || part.find_first_of("xXnNiI") != std::string::npos ||
        !(value >= -limit && value <= limit)) {
      UsageError("ongeldige plaats '" + text + "' (verwacht breedte,lengte in graden, bv. 52.10,5.18)");
    }
    return value;
  };
  if (std::count(text.begin(), text.end(), ',') == 3) {
    UsageError("ongeldige plaats '" + text + "': schrijf getallen met een punt, bv. 52.37,4.90");
  }
  if (comma == std::string::npos) {
    UsageError("ongeldige plaats '" + text + "' (verwacht breedte,lengte in graden, bv. 52.10,5.18)");
  }
  const double latitude = degrees(text.substr(0, comma), 90);
  const double longitude = degrees(text.substr(comma + 1), 180);
  // "52,37" far from the Netherlands is most likely one number written with
  // a decimal comma; whole degrees that mean it are written "52.0,37.0".
  const bool wholeDegrees = text.find_first_not_of("0123456789,") == std::string::npos;
  if (wholeDegrees && !InNetherlands(latitude, longitude)) {
    UsageError("plaats " + text + " ligt ver buiten Nederland; bedoel je " + text.substr(0, comma) +
               "." + text.substr(comma + 1) + "? schrijf getallen met een punt, bv. 52.37,4.90 (en " +
               text.substr(0, comma) + ".0," + text.substr(comma + 1) + ".0 voor die plaats)");
  }
  if (!InModelArea(latitude, longitude)) {
    const bool swapped = InNetherlands(longitude, latitude);
    UsageError("plaats " + text + " ligt buiten het gebied van het weermodel van het KNMI (Europa)" +
               (swapped ? "; bedoel je " + text.substr(comma + 1) + "," + text.substr(0, comma) +
                              "? (eerst de breedte, dan de lengte)"
                        : ""));
  }
  return {number, "plaats " + text, latitude, longitude, true, false, text};
}

}  // namespace


[[noreturn]] void UsageError(const std::string& message) { throw UsageProblem(message); }

// "2024-06-01", as the command line writes dates.
std::string ShownDate(sys_days day) { return records::ShownDate(day); }

// JJJJ-MM-DD, or JJJJMMDD as KNMI writes dates: a four-digit year, a day
// that exists.
std::optional<sys_days> DateOption(const cli::ParsedCommandLine& arguments, const char* name) {
  static constexpr std::array<const char*, 12> kMonths{
      "januari", "februari", "maart",     "april",   "mei",      "juni",
      "juli",    "augustus", "september", "oktober", "november", "december"};
  const std::optional<std::string> text = arguments.Value(name);
  if (!text) return std::nullopt;
  const bool digits = std::all_of(text->begin(), text->end(), [](char c) {
    return c == '-' || std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
  const bool dashed = text->size() == 10 && (*text)[4] == '-' && (*text)[7] == '-' &&
                      text->find('-', 8) == std::string::npos;
  const bool plain = text->size() == 8 && text->find('-') == std::string::npos;
  if (!digits || !(dashed || plain)) {
    UsageError("ongeldige datum '" + *text + "' bij --" + name + " (verwacht JJJJ-MM-DD of JJJJMMDD)");
  }
  const std::size_t monthAt = dashed ? 5 : 4;
  const int yearNumber = std::stoi(text->substr(0, 4));
  const unsigned monthNumber = static_cast<unsigned>(std::stoi(text->substr(monthAt, 2)));
  const unsigned dayNumber = static_cast<unsigned>(std::stoi(text->substr(monthAt + (dashed ? 3 : 2), 2)));
  const std::chrono::year_month_day date{std::chrono::year{yearNumber}, std::chrono::month{monthNumber},
                                         std::chrono::day{dayNumber}};
  if (!date.month().ok()) {
    UsageError("ongeldige datum '" + *text + "' bij --" + name + ": er is geen maand " +
               std::to_string(monthNumber));
  }
  if (!date.ok()) {
    UsageError("ongeldige datum '" + *text + "' bij --" + name + ": " + std::to_string(dayNumber) +
               " " + kMonths[monthNumber - 1] + " " + std::to_string(yearNumber) + " bestaat niet");
  }
  return sys_days{date};
}

// nmb, wol, zon or alle, in any case, and by their full names.
std::vector<TScoreVariant> Variants(const std::string& name) {
  std::string folded;
  for (char c : Lowercase(name)) {
    if (c != ' ' && c != '-') folded += c;
  }
  if (folded.ends_with("versie")) folded.resize(folded.size() - 6);
  if (folded == "nmb") return {TScoreVariant::svNMB};
  if (folded == "wol" || folded == "weeronline") return {TScoreVariant::svWOL};
  if (folded == "zon" || folded == "zonneschijn") return {TScoreVariant::svZon};
  if (folded == "alle") return {TScoreVariant::svNMB, TScoreVariant::svWOL, TScoreVariant::svZon};
  UsageError("onbekende versie '" + name + "' (nmb, wol, zon of alle)");
}

// A station by its number, or by its name in the built-in list.
int StationNumber(const std::string& text, std::vector<std::string>& notes) {
  const std::size_t sign = text.starts_with('-') || text.starts_with('+') ? 1 : 0;
  const bool digits = text.size() > sign && std::all_of(text.begin() + static_cast<long>(sign),
                                                        text.end(), [](char c) {
                                                          return std::isdigit(static_cast<unsigned char>(c)) != 0;
                                                        });
  if (digits) {
    if (sign == 1 || text.size() > 6 || std::stoi(text) <= 0) {
      UsageError("ongeldig stationsnummer '" + text + "'");
    }
    return std::stoi(text);
  }
  const records::StationsNamed found = records::KnmiStationsNamed(text);
  if (found.exact.size() == 1) return found.exact.front()->number;
  const auto named = [](const records::ListedStation* station) {
    return std::string(station->name) + " (" + std::to_string(station->number) + ")";
  };
  // A part of one station's name, or a name a letter off, is that station.
  if (found.exact.empty() && found.closest.size() == 1) {
    notes.push_back("station '" + text + "' opgevat als " + named(found.closest.front()));
    return found.closest.front()->number;
  }
  const std::vector<const records::ListedStation*>& listed =
      found.exact.empty() ? found.suggested : found.exact;
  std::string names;
  for (std::size_t i = 0; i < listed.size() && i < 8; ++i) names += (i == 0 ? "" : ", ") + named(listed[i]);
  if (!found.exact.empty()) UsageError("station '" + text + "' kan meer zijn: " + names);
  UsageError("onbekend station '" + text + "'" +
             (names.empty() ? "; dagwaarde-reeks --stations toont de hele lijst; een plaats die geen KNMI-station "
                              "is, geef je bij --verwachting en --kansen met --plaats, bv. --plaats \"" + text + "\""
                            : "; bedoel je " + names + "?; dagwaarde-reeks --stations toont de hele lijst"));
}


// ".png" or ".svg", the picture's format by its name.
std::string PictureSuffix(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::string suffix =
      dot == std::string::npos || path.find('/', dot) != std::string::npos ? ""
                                                                           : Lowercase(path.substr(dot));
  if (suffix != ".png" && suffix != ".svg") {
    UsageError("een plaatje is een .png of .svg, niet '" + path + "'");
  }
  return suffix;
}


// Whether a file, there or to be made, lies in the odds' log folder: the
// log is the program's only memory of its odds, never an output.
bool InOddsLog(const care::FileIdentity& identity) {
  const std::string folder = summaries::DefaultOddsLogFolder().path;
  struct stat status {};
  if (folder.empty() || ::stat(folder.c_str(), &status) != 0) return false;
  if (!identity.name.empty()) {
    return identity.device == status.st_dev && identity.inode == status.st_ino;
  }
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    struct stat file {};
    if (::lstat(entry.path().c_str(), &file) == 0 && file.st_dev == identity.device &&
        file.st_ino == identity.inode) {
      return true;
    }
  }
  return false;
}

void CheckOutputsAgainstInputs(const std::vector<const care::OutputFile*>& outputs,
                               const std::vector<std::string>& inputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const care::OutputFile& output = *outputs[i];
    if (IsCharacterDevice(output.Path())) continue;
    for (const std::string& input : inputs) {
      std::optional<care::FileIdentity> identity;
      if (input == "-") {
        struct stat status {};
        if (::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
          identity = care::FileIdentity{status.st_dev, status.st_ino, {}};
        }
      } else {
        identity = care::ExistingFileIdentity(input);
      }
      if (identity && *identity == output.Identity()) {
        UsageError("'" + output.Path() + "' is ook een invoerbestand ('" +
                   (input == "-" ? std::string("standaardinvoer") : input) +
                   "'); kies een ander uitvoerbestand");
      }
    }
    if (InOddsLog(output.Identity())) {
      UsageError("'" + output.Path() +
                 "' hoort bij het logboek van de kansen; kies een ander uitvoerbestand");
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (outputs[j]->Identity() == output.Identity()) {
        UsageError("-o en --plaatje noemen hetzelfde bestand ('" + output.Path() + "')");
      }
    }
  }
}

int ForecastDays(const cli::ParsedCommandLine& arguments, int standard, int most) {
  const auto text = arguments.Value("dagen");
  if (!text) return standard;
  const bool digits = !text->empty() && text->size() <= 3 &&
                      std::all_of(text->begin(), text->end(),
                                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
  const int days = digits ? std::stoi(*text) : 0;
  if (days < 1 || days > most) {
    UsageError("--dagen is 1 t/m " + std::to_string(most) + ", niet '" + *text + "'");
  }
  return days;
}

// What leads to a day outside the forecast's `days` from `today`: --dagen
// when it reaches that far, --ophalen for a day past.
std::string MoreDays(sys_days given, sys_days today, int days, int most) {
  if (given < today) return "; een dag die voorbij is, haalt --ophalen bij het KNMI";
  const auto needed = static_cast<int>((given - today).count()) + 1;
  if (needed <= most) {
    return "; met --dagen " + std::to_string(needed) + " komt die dag erbij (nu " + std::to_string(days) +
           ", hoogstens " + std::to_string(most) + ")";
  }
  return "; --dagen reikt hoogstens " + std::to_string(most) + " dagen vooruit";
}

// The places of --verwachting, and its days: today (UT) and the next, of
// which --van and --tot pick.
bool IsPlaceName(const std::string& text) {
  const bool letter = std::any_of(text.begin(), text.end(), [](char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || static_cast<unsigned char>(c) >= 0x80;
  });
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  const bool postcode = text.size() == 4 && std::all_of(text.begin(), text.end(), digit);
  // "nan,5" or "52.1,5x": degrees written wrong, said as such.
  const std::size_t comma = text.find(',');
  const bool degreesLike = comma != std::string::npos && text.find(' ') == std::string::npos &&
                           std::any_of(text.begin(), text.end(), digit);
  return postcode || (letter && !degreesLike);
}

std::vector<PlaceAsked> PlacesAsked(const cli::ParsedCommandLine& arguments,
                                    const std::vector<int>& stations, const PlaceLookup& lookup) {
  std::vector<PlaceAsked> places;
  for (int station : stations) {
    const std::optional<records::StationInfo> known = records::KnmiStation(station);
    if (!known) UsageError("station " + std::to_string(station) + " staat niet in de lijst (--stations)");
    places.push_back({station, known->name, known->latitude, known->longitude});
  }
  const std::vector<std::string> asked = arguments.Values("plaats");
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    if (!IsPlaceName(asked[i]) || !lookup) {
      places.push_back(ParsePlace(asked[i], number));
      continue;
    }
    const NamedPlace named = lookup(asked[i]);
    // "plaats Zandvoort", as a place by its degrees is "plaats 52.37,4.53".
    places.push_back({number, "plaats " + named.name, named.latitude, named.longitude, false, false, asked[i]});
  }
  std::sort(places.begin(), places.end(),
            [](const PlaceAsked& a, const PlaceAsked& b) { return a.number < b.number; });
  for (std::size_t i = 1; i < places.size(); ++i) {
    if (places[i].number == places[i - 1].number) {
      UsageError("station " + std::to_string(places[i].number) +
                 " en een --plaats hebben hetzelfde nummer; vraag ze apart");
    }
  }
  return places;
}

std::map<int, PlaceObserver> FindObservers(const std::vector<PlaceAsked>& places,
                                           const std::vector<scoring::TScoreVariant>& variants) {
  std::map<int, PlaceObserver> observers;
  for (const PlaceAsked& place : places) {
    PlaceObserver& found = observers[place.number];
    if (place.listed) {
      found.station = Observer{place.number, place.name + " (" + std::to_string(place.number) + ")", 0};
      continue;
    }
    const std::optional<records::NearStation> nearest =
        records::NearestGradingStation(place.latitude, place.longitude, variants);
    if (!nearest) {
      found.why = "geen KNMI-station meet alles wat de gevraagde versies nodig hebben";
      continue;
    }
    const records::ListedStation& station = *nearest->station;
    const std::string name = std::string(station.name) + " (" + std::to_string(station.number) + ")";
    const long kilometres = std::lround(nearest->kilometres);
    if (nearest->kilometres <= kObserverReach) {
      found.station = Observer{station.number, name, nearest->kilometres};
    } else {
      // Just past the reach, a decimal shows that it is past.
      char distance[32];
      std::snprintf(distance, sizeof distance, "%.1f", nearest->kilometres);
      std::string shown = distance;
      shown[shown.find('.')] = ',';
      found.why = "het dichtstbijzijnde KNMI-station dat alles meet wat de versies nodig "
                         "hebben, " + name + ", ligt " +
                  (kilometres <= std::lround(kObserverReach) ? shown : std::to_string(kilometres)) +
                  " km weg (meer dan " + std::to_string(std::lround(kObserverReach)) + " km)";
    }
  }
  return observers;
}

int GridSpacing(const cli::ParsedCommandLine& arguments, const std::string& option, GridLimits limits) {
  const std::optional<std::string> text = arguments.Value("raster");
  if (!text) return 0;
  int km = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), km);
  if (error != std::errc() || end != text->data() + text->size() || km < limits.least || km > limits.most) {
    // "10.5" or "10,5": a whole number of km is asked.
    const bool fraction = error == std::errc() && end != text->data() + text->size() && (*end == '.' || *end == ',');
    UsageError("--raster is bij " + option + " " + std::to_string(limits.least) + " t/m " +
               std::to_string(limits.most) + " km, niet '" + *text + "'" + (fraction ? " (een heel getal)" : "") +
               (option == "--kansen" ? " (elk lid van het ensemble telt bij Open-Meteo als een vraag)" : ""));
  }
  return km;
}

std::vector<PlaceAsked> GridPlaces(int km) {
  const geo::Country& country = geo::InstalledCountry();
  if (!country.problem.empty()) throw std::runtime_error(country.problem);
  std::vector<PlaceAsked> places;
  char degrees[48];
  for (const geo::GridPlace& cell : geo::LandGrid(country, km)) {
    std::snprintf(degrees, sizeof degrees, "%.4f,%.4f", cell.at.latitude, cell.at.longitude);
    PlaceAsked place{kGridFirstNumber + static_cast<int>(places.size()), std::string("rasterplek ") + degrees,
                     cell.at.latitude, cell.at.longitude, true, false, degrees};
    place.grid = true;
    places.push_back(std::move(place));
  }
  return places;
}

// The places of --verwachting, and its days: today (UT) and the next, of
// which --van and --tot pick.
std::vector<PlaceAsked> ForecastPlaces(const cli::ParsedCommandLine& arguments,
                                       records::SeriesOptions& options, sys_days today, int& days,
                                       const std::string& option, int most, int gridKm,
                                       const PlaceLookup& lookup) {
  std::vector<PlaceAsked> places = PlacesAsked(arguments, options.filter.stations, lookup);
  if (gridKm > 0) {
    for (PlaceAsked& place : GridPlaces(gridKm)) places.push_back(std::move(place));
  }
  if (places.empty()) UsageError(option + " heeft --station, --plaats of --raster nodig");
  days = ForecastDays(arguments, 7, most);
  const sys_days last = today + std::chrono::days{days - 1};
  for (const auto& [given, name] : {std::pair{options.filter.from, "--van"}, std::pair{options.filter.to, "--tot"}}) {
    if (given && (*given < today || *given > last)) {
      UsageError(std::string(name) + " ligt buiten de dagen van " +
                 (option == "--kansen" ? "de kansen" : "de verwachting") + " (" +
                 records::ShownSpan(today, last) + ")" + MoreDays(*given, today, days, most));
    }
  }
  options.filter.from = options.filter.from.value_or(today);
  options.filter.to = options.filter.to.value_or(last);
  options.filter.stations.clear();
  for (const PlaceAsked& place : places) options.filter.stations.push_back(place.number);
  options.wholeSpan = true;
  // As many days are asked as --dagen says, however few --van and --tot
  // pick, up to the 14 that the service weighs alike: every run of the same
  // places then reads the same answer from the cache.
  constexpr int kDaysWeighedAlike = 14;
  days = std::max(static_cast<int>((*options.filter.to - today).count()) + 1, std::min(days, kDaysWeighedAlike));
  return places;
}

bool IsAll(const std::string& text) { return Lowercase(text) == "alle"; }

}  // namespace plan
