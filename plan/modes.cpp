#include "modes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "knmi_stations.h"
#include "option_values.h"

namespace plan {

namespace {

constexpr unsigned Bit(Mode mode) { return 1U << static_cast<unsigned>(mode); }
constexpr unsigned kFiles = Bit(Mode::kFiles);
constexpr unsigned kFetch = Bit(Mode::kFetch);
constexpr unsigned kForecast = Bit(Mode::kForecast);
constexpr unsigned kOdds = Bit(Mode::kOdds);
constexpr unsigned kCheck = Bit(Mode::kCheck);
constexpr unsigned kFetching = kFetch | kForecast | kOdds | kCheck;

// The modes, by the option that asks for them, the first given winning.
struct ModeRow {
  std::string_view option;
  Mode mode;
};
// --toets --kansen checks the odds.
constexpr std::array kModes{ModeRow{"toets", Mode::kCheck}, ModeRow{"kansen", Mode::kOdds},
                            ModeRow{"verwachting", Mode::kForecast},
                            ModeRow{"ophalen", Mode::kFetch}};

// "FILES" stands for the files named on the command line.
constexpr std::string_view kFilesOption = "FILES";

// What a mode says of an option that does not belong to it; "%s" is the
// first file. `unless`: an option that lets it in after all.
struct Refusal {
  Mode mode;
  std::string_view option;
  std::string_view message;
  std::string_view unless = {};
};
constexpr std::array kRefusals{
    Refusal{Mode::kCheck, "ophalen", "--toets gaat niet samen met --ophalen"},
    Refusal{Mode::kCheck, "verwachting", "--toets gaat niet samen met --verwachting"},
    Refusal{Mode::kCheck, "plaats",
            "--toets gaat alleen samen met --plaats als het de kansen toetst (--kansen); de verwachting "
            "toetst het aan een KNMI-station%s",
            "kansen"},
    Refusal{Mode::kCheck, "overzicht", "--toets gaat niet samen met --overzicht"},
    Refusal{Mode::kCheck, "streng", "--toets gaat niet samen met --streng"},
    Refusal{Mode::kCheck, "kaart",
            "--toets gaat niet samen met --kaart: de cijfers van de toets horen bij één station"},
    Refusal{Mode::kCheck, kFilesOption, "--toets leest geen bestanden; laat '%s' weg"},
    Refusal{Mode::kOdds, "ophalen", "--kansen gaat niet samen met --ophalen"},
    Refusal{Mode::kOdds, "verwachting", "--kansen gaat niet samen met --verwachting"},
    Refusal{Mode::kOdds, "overzicht", "--kansen gaat niet samen met --overzicht"},
    Refusal{Mode::kOdds, kFilesOption, "--kansen leest geen bestanden; laat '%s' weg"},
    Refusal{Mode::kForecast, "ophalen",
            "--verwachting leest geen bestanden en haalt geen uurgegevens op (--ophalen)"},
    Refusal{Mode::kForecast, kFilesOption,
            "--verwachting leest geen bestanden en haalt geen uurgegevens op (--ophalen)"},
    Refusal{Mode::kFetch, kFilesOption, "--ophalen leest geen bestanden; laat '%s' weg"},
};

// The options that belong to some modes only, in the order they are
// checked, and what is said when one is given in another mode (that has no
// words of its own for it). The files are needed in the files mode.
struct OptionRow {
  std::string_view option;
  unsigned modes;
  std::string_view message;
};
constexpr std::array kOptions{
    OptionRow{"per-dag", kCheck, "--per-dag hoort bij --toets"},
    OptionRow{"plaats", kForecast | kOdds | kCheck,
              "--plaats en --dagen horen bij --verwachting, --kansen of --toets"},
    OptionRow{"dagen", kForecast | kOdds | kCheck,
              "--plaats en --dagen horen bij --verwachting, --kansen of --toets"},
    OptionRow{"raster", kForecast | kOdds, "--raster hoort bij --verwachting of --kansen"},
    OptionRow{"weekend", kForecast | kOdds, "--weekend hoort bij --verwachting of --kansen"},
    OptionRow{kFilesOption, kFiles,
              "geef één of meer invoerbestanden (of -), of --ophalen, --verwachting, --kansen of "
              "--toets"},
    OptionRow{"vernieuw", kFetching,
              "--vernieuw hoort bij --ophalen, --verwachting, --kansen of --toets"},
    OptionRow{"akkoord", kFetching,
              "--akkoord hoort bij --ophalen, --verwachting, --kansen of --toets"},
};

std::string Filled(std::string_view message, const std::string& file) {
  std::string text(message);
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, file);
  return text;
}

// The station --toets could check for the --plaats given: the nearest that
// grades every variant, where the place is given in degrees.
std::string StationToCheck(const cli::ParsedCommandLine& arguments) {
  const std::optional<std::string> place = arguments.Value("plaats");
  double latitude = 0;
  double longitude = 0;
  char rest = 0;
  constexpr std::array kAll{scoring::TScoreVariant::svNMB, scoring::TScoreVariant::svWOL,
                            scoring::TScoreVariant::svZon};
  if (place && std::sscanf(place->c_str(), "%lf,%lf%c", &latitude, &longitude, &rest) == 2) {
    if (const auto near = records::NearestGradingStation(latitude, longitude, kAll)) {
      const std::string number = std::to_string(near->station->number);
      return ": bij " + *place + " is dat " + std::string(near->station->name) + " (" + number + "), " +
             std::to_string(std::lround(near->kilometres)) + " km weg: --toets --station " + number;
    }
  }
  return " met --station (dagwaarde-reeks --stations toont ze alle)";
}

}  // namespace

Mode ModeOf(const cli::ParsedCommandLine& arguments) {
  const std::vector<std::string>& files = arguments.Positional();
  const auto given = [&](std::string_view option) {
    return option == kFilesOption ? !files.empty() : arguments.Has(option);
  };
  Mode mode = Mode::kFiles;
  for (const ModeRow& row : kModes) {
    if (arguments.Has(row.option)) {
      mode = row.mode;
      break;
    }
  }
  const std::string first = files.empty() ? "" : files.front();
  for (const Refusal& refusal : kRefusals) {
    if (refusal.mode == mode && given(refusal.option) &&
        (refusal.unless.empty() || !arguments.Has(refusal.unless))) {
      UsageError(Filled(refusal.message, refusal.option == "plaats" ? StationToCheck(arguments) : first));
    }
  }
  for (const OptionRow& row : kOptions) {
    const bool wrong = row.option == kFilesOption ? mode == Mode::kFiles && files.empty()
                                                  : given(row.option) && (row.modes & Bit(mode)) == 0;
    if (wrong) UsageError(std::string(row.message));
  }
  if (std::count(files.begin(), files.end(), "-") > 1) {
    UsageError("standaardinvoer (-) kan maar één keer worden gelezen");
  }
  return mode;
}

}  // namespace plan
