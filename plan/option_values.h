// dagwaarde-reeks's option values, read and checked: dates, variants,
// stations by number or name, places, the picture's format, outputs that
// must not be inputs. A value that cannot be used is a UsageProblem (exit
// status 2).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "output_file.h"
#include "series.h"

namespace plan {

// A command line that cannot be carried out: thrown, so that the outputs
// planned so far remove their temporary files on the way out.
class UsageProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void UsageError(const std::string& message);

// "2024-06-01", as the command line writes dates.
[[nodiscard]] std::string ShownDate(std::chrono::sys_days day);

// The option's date, JJJJ-MM-DD exactly; nullopt when not given.
[[nodiscard]] std::optional<std::chrono::sys_days> DateOption(const cli::ParsedCommandLine& arguments,
                                                              const char* name);

// The variants of --versie: nmb, wol, zon or alle.
[[nodiscard]] std::vector<scoring::TScoreVariant> Variants(const std::string& name);

// A station by its number, or by its name in the built-in list, as people
// type it; a name taken for the one station it fits is told in `notes`.
[[nodiscard]] int StationNumber(const std::string& text, std::vector<std::string>& notes);

// ".png" or ".svg", the picture's format by its name.
[[nodiscard]] std::string PictureSuffix(const std::string& path);

// No output may be an input or the other output (a character device such
// as /dev/null excepted).
void CheckOutputsAgainstInputs(const std::vector<const care::OutputFile*>& outputs,
                               const std::vector<std::string>& inputs);

// The KNMI station whose days stand for a place: the month's normal beside
// its odds, the days its odds are checked against.
struct Observer {
  int station = 0;
  std::string name;         // "Schiphol (240)"
  double kilometres = 0;    // from the place
};

// How far a --plaats may lie from its observer, in km.
inline constexpr double kObserverReach = 25;

// A place of --verwachting: a station of the built-in list, or a --plaats
// numbered 1, 2, ... in the order given.
struct PlaceAsked {
  int number;
  std::string name;
  double latitude;
  double longitude;
  // Whether messages name it with its number, "De Bilt (260)"; a name
  // that holds its own says it already.
  bool numbered = true;
  // A station of KNMI's list; else a --plaats, known by its degrees.
  bool listed = true;
  // A --plaats as it was typed: "52.37,4.53", "Zandvoort".
  std::string asked{};
  // A place of the --raster grid.
  bool grid = false;
};

// A --plaats asked by its name: how it is called and where it lies.
struct NamedPlace {
  std::string name;  // "Zandvoort", "Bergen (Limburg)", "2042 (Zandvoort)"
  double latitude = 0;
  double longitude = 0;
};
// Looks up the place a name means ("Zandvoort", "Bergen, Limburg", a
// postcode "2042"). Throws UsageProblem when it means none or several.
using PlaceLookup = std::function<NamedPlace(const std::string& typed)>;

// Whether a --plaats is a name or a postcode rather than degrees: it holds
// a letter and is no "number,number" gone wrong ("nan,5"), or it is four
// digits alone.
[[nodiscard]] bool IsPlaceName(const std::string& text);

// A place's observer for the odds: a listed station is its own; a --plaats
// has the nearest station that can grade every variant asked, within
// kObserverReach km, or none and `why` says why.
struct PlaceObserver {
  std::optional<Observer> station;
  std::string why;
};

// The places of --station and --plaats, in number order; a --plaats by
// its name looked up with `lookup`.
[[nodiscard]] std::vector<PlaceAsked> PlacesAsked(const cli::ParsedCommandLine& arguments,
                                                  const std::vector<int>& stations,
                                                  const PlaceLookup& lookup);

// Each place's observer for the variants, by the place's number.
[[nodiscard]] std::map<int, PlaceObserver> FindObservers(
    const std::vector<PlaceAsked>& places, const std::vector<scoring::TScoreVariant>& variants);

// --dagen: 1 t/m `most`, `standard` when not given.
[[nodiscard]] int ForecastDays(const cli::ParsedCommandLine& arguments, int standard, int most);

// The most days of the forecast, and of the odds.
inline constexpr int kMaxForecastDays = 16;
inline constexpr int kMaxOddsDays = 10;

// --raster: the grid's spacing in whole km, within limits that keep a run
// well within Open-Meteo's calls per hour (the forecast weighs some 1.5
// calls a place, the ensemble 18 members' worth).
struct GridLimits {
  int least;
  int most;
};
inline constexpr GridLimits kForecastGrid{5, 50};
inline constexpr GridLimits kOddsGrid{20, 50};

// The numbers of the grid's places, from this on: past every station's
// and every --plaats's.
inline constexpr int kGridFirstNumber = 1001;

// --raster's spacing for `option` ("--verwachting"), 0 when not given.
[[nodiscard]] int GridSpacing(const cli::ParsedCommandLine& arguments, const std::string& option,
                              GridLimits limits);

// The places of a grid of `km` over the land of the Netherlands, numbered
// from kGridFirstNumber. Throws std::runtime_error when the country's
// outline cannot be read.
[[nodiscard]] std::vector<PlaceAsked> GridPlaces(int km);

// The places of --verwachting or --kansen (`option`), and its days:
// `today` (UT) and the next, at most `most`, of which --van and --tot pick;
// sets the options' period, stations and whole span, and `days` to the
// days to ask.
[[nodiscard]] std::vector<PlaceAsked> ForecastPlaces(const cli::ParsedCommandLine& arguments,
                                                     records::SeriesOptions& options,
                                                     std::chrono::sys_days today, int& days,
                                                     const std::string& option, int most, int gridKm,
                                                     const PlaceLookup& lookup);

// "alle", however written.
[[nodiscard]] bool IsAll(const std::string& text);

}  // namespace plan
