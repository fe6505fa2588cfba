// dagwaarde-reeks: scores every day of a KNMI hourly station record and writes
// the rows as CSV. The reading, the derivation and the scoring are the
// records library's, the options the cli library's; this is the command line
// around them. It plans every output before reading any input, and puts the
// CSV and the picture in place together, only when both are ready.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <clocale>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "csv_writer.h"
#include "helper_process.h"
#include "hour_record.h"
#include "knmi_stations.h"
#include "output_file.h"
#include "overview.h"
#include "reeks_options.h"
#include "series.h"
#include "system_error.h"
#include "terminal.h"

namespace {

using scoring::TScoreVariant;
using std::chrono::sys_days;

constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;
constexpr int kMaxForecastDays = 16;  // what Open-Meteo's forecast offers

// A command line that cannot be carried out: thrown, so that the outputs
// planned so far remove their temporary files on the way out.
class UsageProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void UsageError(const std::string& message) { throw UsageProblem(message); }

// "2024-06-01", as the command line writes dates.
std::string ShownDate(sys_days day) {
  const std::string digits = records::DateText(day);
  return digits.substr(0, 4) + '-' + digits.substr(4, 2) + '-' + digits.substr(6, 2);
}

// JJJJ-MM-DD exactly: a four-digit year, a day that exists.
std::optional<sys_days> DateOption(const cli::ParsedCommandLine& arguments, const char* name) {
  const std::optional<std::string> text = arguments.Value(name);
  if (!text) return std::nullopt;
  const bool shaped = text->size() == 10 && (*text)[4] == '-' && (*text)[7] == '-' &&
                      std::all_of(text->begin(), text->end(), [](char c) {
                        return c == '-' || std::isdigit(static_cast<unsigned char>(c)) != 0;
                      });
  const std::chrono::year_month_day date{
      std::chrono::year{shaped ? std::stoi(text->substr(0, 4)) : 0},
      std::chrono::month{shaped ? static_cast<unsigned>(std::stoi(text->substr(5, 2))) : 0},
      std::chrono::day{shaped ? static_cast<unsigned>(std::stoi(text->substr(8, 2))) : 0}};
  if (!shaped || !date.ok()) {
    UsageError("ongeldige datum '" + *text + "' bij --" + name + " (verwacht JJJJ-MM-DD)");
  }
  return sys_days{date};
}

std::vector<TScoreVariant> Variants(const std::string& name) {
  if (name == "nmb") return {TScoreVariant::svNMB};
  if (name == "wol") return {TScoreVariant::svWOL};
  if (name == "zon") return {TScoreVariant::svZon};
  if (name == "alle") return {TScoreVariant::svNMB, TScoreVariant::svWOL, TScoreVariant::svZon};
  UsageError("onbekende versie '" + name + "' (nmb, wol, zon of alle)");
}

// A station by its number, or by its name in the built-in list.
int StationNumber(const std::string& text) {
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
  const std::vector<const records::ListedStation*>& named =
      found.exact.empty() ? found.closest : found.exact;
  std::string listed;
  for (std::size_t i = 0; i < named.size() && i < 8; ++i) {
    listed += (i == 0 ? "" : ", ") + std::string(named[i]->name) + " (" +
              std::to_string(named[i]->number) + ")";
  }
  if (!found.exact.empty()) UsageError("station '" + text + "' kan meer zijn: " + listed);
  UsageError("onbekend station '" + text + "'" + (listed.empty() ? "" : "; bedoelt u: " + listed) +
             " (dagwaarde-reeks --stations toont ze alle)");
}

std::string Lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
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

// A character device (/dev/null) may take any number of outputs; any other
// file can be only one of the inputs and outputs.
bool IsCharacterDevice(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

void CheckOutputsAgainstInputs(const std::vector<const records::OutputFile*>& outputs,
                               const std::vector<std::string>& inputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const records::OutputFile& output = *outputs[i];
    if (IsCharacterDevice(output.Path())) continue;
    for (const std::string& input : inputs) {
      std::optional<records::FileIdentity> identity;
      if (input == "-") {
        struct stat status {};
        if (::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
          identity = records::FileIdentity{status.st_dev, status.st_ino, {}};
        }
      } else {
        identity = records::ExistingFileIdentity(input);
      }
      if (identity && *identity == output.Identity()) {
        UsageError("'" + output.Path() + "' is ook een invoerbestand ('" +
                   (input == "-" ? std::string("standaardinvoer") : input) +
                   "'); kies een ander uitvoerbestand");
      }
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (outputs[j]->Identity() == output.Identity()) {
        UsageError("-o en --plaatje noemen hetzelfde bestand ('" + output.Path() + "')");
      }
    }
  }
}

// The scores a picture needs, kept compact while the rows stream by.
struct PictureRow {
  int station;
  sys_days date;
  TScoreVariant variant;
  std::string score;
};

// Hands the scores to the drawing program, which writes `picture`'s
// temporary file, and waits for it.
void DrawPicture(const records::OutputFile& picture, const std::vector<PictureRow>& rows,
                 const std::map<int, records::StationInfo>& stations) {
  if (rows.empty()) throw std::runtime_error("geen dagen om te tekenen");
  if (std::any_of(rows.begin(), rows.end(),
                  [&](const PictureRow& row) { return row.station != rows.front().station; })) {
    throw std::runtime_error("een plaatje toont één station; kies er een met --station");
  }
  const auto station = stations.find(rows.front().station);
  const std::string name = station == stations.end() ? "" : station->second.name;
  const int pipe = StartHelper(HelperPath("dagwaarde-kalender", "het plaatje tekent"),
                               {picture.TemporaryPath(), "--rijen", std::to_string(rows.size()),
                                "--naam", name, "--doel", picture.Path()},
                               STDIN_FILENO);
  std::FILE* to = ::fdopen(pipe, "w");
  std::fputs("station,datum,versie,dagwaarde\n", to);
  for (const PictureRow& row : rows) {
    const std::chrono::year_month_day ymd{row.date};
    std::fprintf(to, "%d,%04d-%02u-%02u,%s,%s\n", row.station, static_cast<int>(ymd.year()),
                 static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                 std::string(records::VariantCode(row.variant)).c_str(), row.score.c_str());
  }
  std::fclose(to);
  if (!HelperSucceeded()) {
    throw std::runtime_error("het plaatje is niet gemaakt");  // the drawer said why
  }
}

void WriteOverview(std::FILE* out, const std::vector<records::PeriodRow>& rows) {
  std::fprintf(out, "%s\n", std::string(records::PeriodOverview::kHeader).c_str());
  for (const records::PeriodRow& row : rows) std::fputs(records::PeriodOverview::Csv(row).c_str(), out);
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    throw std::runtime_error("schrijven mislukt: " + records::SystemErrorText(errno));
  }
}

std::string StationName(int station, const std::map<int, records::StationInfo>& stations) {
  const auto found = stations.find(station);
  return found == stations.end() ? "" : found->second.name;
}

// Hands the periods' means to the drawing program, which draws them as bars.
void DrawBars(const records::OutputFile& picture, const std::vector<records::PeriodRow>& rows,
              const std::map<int, records::StationInfo>& stations) {
  if (rows.empty()) throw std::runtime_error("geen periodes om te tekenen");
  if (std::any_of(rows.begin(), rows.end(),
                  [&](const records::PeriodRow& row) { return row.station != rows.front().station; })) {
    throw std::runtime_error("een plaatje toont één station; kies er een met --station");
  }
  const int pipe = StartHelper(HelperPath("dagwaarde-kalender", "het plaatje tekent"),
                               {picture.TemporaryPath(), "--staven", "--rijen",
                                std::to_string(rows.size()), "--station",
                                std::to_string(rows.front().station), "--naam",
                                StationName(rows.front().station, stations), "--doel",
                                picture.Path()},
                               STDIN_FILENO);
  std::FILE* to = ::fdopen(pipe, "w");
  std::fputs("versie,periode,gemiddelde,rang,van\n", to);
  for (const records::PeriodRow& row : rows) {
    std::fprintf(to, "%s,%s,%s,%s,%s\n", std::string(records::VariantCode(row.variant)).c_str(),
                 row.period.c_str(), row.mean.c_str(),
                 row.rank ? std::to_string(*row.rank).c_str() : "",
                 row.ranked ? std::to_string(*row.ranked).c_str() : "");
  }
  std::fclose(to);
  if (!HelperSucceeded()) throw std::runtime_error("het plaatje is niet gemaakt");
}

// A place of --verwachting: a station of the built-in list, or a --plaats
// numbered 1, 2, ... in the order given.
struct PlaceAsked {
  int number;
  std::string name;
  double latitude;
  double longitude;
};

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
  if (comma == std::string::npos) {
    UsageError("ongeldige plaats '" + text + "' (verwacht breedte,lengte in graden, bv. 52.10,5.18)");
  }
  const double latitude = degrees(text.substr(0, comma), 90);
  const double longitude = degrees(text.substr(comma + 1), 180);
  return {number, "plaats " + text, latitude, longitude};
}

// The places of --verwachting, and its days: today (UT) and the next, of
// which --van and --tot pick.
std::vector<PlaceAsked> ForecastPlaces(const cli::ParsedCommandLine& arguments,
                                       records::SeriesOptions& options, int& days) {
  std::vector<PlaceAsked> places;
  for (int station : options.filter.stations) {
    const std::optional<records::StationInfo> known = records::KnmiStation(station);
    if (!known) UsageError("station " + std::to_string(station) + " staat niet in de lijst (--stations)");
    places.push_back({station, known->name, known->latitude, known->longitude});
  }
  const std::vector<std::string> asked = arguments.Values("plaats");
  for (std::size_t i = 0; i < asked.size(); ++i) {
    places.push_back(ParsePlace(asked[i], static_cast<int>(i) + 1));
  }
  if (places.empty()) UsageError("--verwachting heeft --station of --plaats nodig");
  std::sort(places.begin(), places.end(),
            [](const PlaceAsked& a, const PlaceAsked& b) { return a.number < b.number; });
  for (std::size_t i = 1; i < places.size(); ++i) {
    if (places[i].number == places[i - 1].number) {
      UsageError("station " + std::to_string(places[i].number) +
                 " en een --plaats hebben hetzelfde nummer; vraag ze apart");
    }
  }
  days = 7;
  if (const auto text = arguments.Value("dagen")) {
    const bool digits = !text->empty() && text->size() <= 3 &&
                        std::all_of(text->begin(), text->end(),
                                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    days = digits ? std::stoi(*text) : 0;
    if (days < 1 || days > kMaxForecastDays) {
      UsageError("--dagen is 1 tot en met " + std::to_string(kMaxForecastDays) + ", niet '" + *text + "'");
    }
  }
  const sys_days today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const sys_days last = today + std::chrono::days{days - 1};
  for (const auto& [given, name] : {std::pair{options.filter.from, "--van"}, std::pair{options.filter.to, "--tot"}}) {
    if (given && (*given < today || *given > last)) {
      UsageError(std::string(name) + " ligt buiten de dagen van de verwachting (" + ShownDate(today) +
                 " t/m " + ShownDate(last) + ")");
    }
  }
  options.filter.from = options.filter.from.value_or(today);
  options.filter.to = options.filter.to.value_or(last);
  options.filter.stations.clear();
  for (const PlaceAsked& place : places) options.filter.stations.push_back(place.number);
  options.wholeSpan = true;
  days = static_cast<int>((*options.filter.to - today).count()) + 1;
  return places;
}

// Starts the fetcher for the forecast of the places, whose hourly record
// then comes in on standard input.
void StartForecast(const std::vector<PlaceAsked>& places, int days,
                   const std::vector<TScoreVariant>& variants, bool refresh) {
  std::vector<std::string> arguments{"--verwachting", "--dagen", std::to_string(days), "--kolommen", ""};
  for (records::Column column : records::ColumnsRead(variants)) {
    if (!arguments.back().empty()) arguments.back() += ':';
    arguments.back() += records::kColumnNames[column];
  }
  char degrees[32];
  for (const PlaceAsked& place : places) {
    arguments.push_back("--plaats");
    arguments.push_back(std::to_string(place.number));
    std::snprintf(degrees, sizeof degrees, "%.6f", place.latitude);
    arguments.emplace_back(degrees);
    std::snprintf(degrees, sizeof degrees, "%.6f", place.longitude);
    arguments.emplace_back(degrees);
    arguments.push_back(place.name);
  }
  if (refresh) arguments.emplace_back("--vernieuw");
  const int record = StartHelper(
      HelperPath("dagwaarde-ophalen", "de verwachting bij Open-Meteo ophaalt"), arguments,
      STDOUT_FILENO);
  if (::dup2(record, STDIN_FILENO) < 0) throw std::runtime_error("kan dagwaarde-ophalen niet lezen");
  ::close(record);
}

// Starts the fetcher for the stations and days, whose hourly record then
// comes in on standard input.
void StartFetching(const records::DayFilter& filter, const std::vector<TScoreVariant>& variants,
                   bool refresh) {
  std::vector<std::string> arguments{"--van", records::DateText(*filter.from), "--tot",
                                     records::DateText(*filter.to), "--kolommen", ""};
  for (records::Column column : records::ColumnsRead(variants)) {
    if (!arguments.back().empty()) arguments.back() += ':';
    arguments.back() += records::kColumnNames[column];
  }
  for (int station : filter.stations) {
    arguments.push_back("--station");
    arguments.push_back(std::to_string(station));
  }
  if (refresh) arguments.emplace_back("--vernieuw");
  const int record = StartHelper(
      HelperPath("dagwaarde-ophalen", "de uurgegevens bij het KNMI ophaalt"), arguments,
      STDOUT_FILENO);
  if (::dup2(record, STDIN_FILENO) < 0) throw std::runtime_error("kan dagwaarde-ophalen niet lezen");
  ::close(record);
}

// "station 260" or "stations 260, 280".
std::string StationsText(const std::vector<int>& stations) {
  std::string text = stations.size() == 1 ? "station " : "stations ";
  for (std::size_t i = 0; i < stations.size(); ++i) {
    text += (i == 0 ? "" : ", ") + std::to_string(stations[i]);
  }
  return text;
}

// One closing line on the values that were skipped as unusable.
std::string FlawReport(const records::SeriesResult& result) {
  std::string line = std::to_string(result.flawCount) +
                     (result.flawCount == 1 ? " ongeldige waarde" : " ongeldige waarden") +
                     " niet gebruikt (--streng stopt erbij)";
  const char* separator = result.flawCount > result.firstFlaws.size() ? ", de eerste: " : ": ";
  for (const std::string& flaw : result.firstFlaws) {
    line += separator + flaw;
    separator = "; ";
  }
  return line;
}

void PrintStations() {
  std::printf("station,naam,breedte,lengte\n");
  for (const records::ListedStation& station : records::KnmiStations()) {
    std::printf("%d,%s,%.3f,%.3f\n", station.number, std::string(station.name).c_str(),
                station.latitude, station.longitude);
  }
}

int Run(int argc, char* argv[]) {
  // The system's own texts in the user's language where the program has no
  // Dutch one of its own; numbers keep their C form.
  std::setlocale(LC_MESSAGES, "");
  const std::vector<std::string> commandLine(argv + 1, argv + argc);
  cli::ParsedCommandLine arguments;
  try {
    arguments = cli::ParseCommandLine(cli::ReeksOptions(), commandLine);
  } catch (const cli::UsageError& error) {
    UsageError(error.what());
  }
  if (arguments.Has("help")) {
    std::fputs(cli::HelpText(cli::ReeksHelpPage(), cli::ReeksOptions()).c_str(), stdout);
    return EXIT_SUCCESS;
  }
  if (arguments.Has("version")) {
    std::printf("dagwaarde-reeks %s\n", DAGWAARDE_VERSION);
    return EXIT_SUCCESS;
  }
  if (arguments.Has("stations")) {
    PrintStations();
    return EXIT_SUCCESS;
  }

  const bool fetch = arguments.Has("ophalen");
  const bool forecast = arguments.Has("verwachting");
  std::vector<std::string> inputs = arguments.Positional();
  if (forecast && (fetch || !inputs.empty())) {
    UsageError("--verwachting leest geen bestanden en haalt geen uurgegevens op (--ophalen)");
  }
  if (!forecast && (arguments.Has("plaats") || arguments.Has("dagen"))) {
    UsageError("--plaats en --dagen horen bij --verwachting");
  }
  if (fetch && !inputs.empty()) {
    UsageError("--ophalen leest geen bestanden; laat '" + inputs.front() + "' weg");
  }
  if (!fetch && !forecast && inputs.empty()) {
    UsageError("geef een of meer invoerbestanden (of -), of --ophalen of --verwachting");
  }
  if (std::count(inputs.begin(), inputs.end(), "-") > 1) {
    UsageError("standaardinvoer (-) kan maar één keer worden gelezen");
  }
  if (arguments.Has("vernieuw") && !fetch && !forecast) {
    UsageError("--vernieuw hoort bij --ophalen of --verwachting");
  }

  records::SeriesOptions options;
  options.variants = Variants(arguments.Value("versie").value_or("nmb"));
  options.filter.from = DateOption(arguments, "van");
  options.filter.to = DateOption(arguments, "tot");
  options.strict = arguments.Has("streng");
  for (const std::string& number : arguments.Values("station")) {
    options.filter.stations.push_back(StationNumber(number));
  }
  std::sort(options.filter.stations.begin(), options.filter.stations.end());
  options.filter.stations.erase(
      std::unique(options.filter.stations.begin(), options.filter.stations.end()),
      options.filter.stations.end());
  if (options.filter.from && options.filter.to && *options.filter.from > *options.filter.to) {
    UsageError("--van ligt na --tot");
  }
  if (fetch) {
    if (options.filter.stations.empty()) UsageError("--ophalen heeft --station nodig");
    if (!options.filter.from) UsageError("--ophalen heeft --van nodig");
    // KNMI has a day's hours from the next day on, in UT.
    const sys_days yesterday =
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) -
        std::chrono::days{1};
    if (!options.filter.to || *options.filter.to > yesterday) options.filter.to = yesterday;
    if (*options.filter.from > *options.filter.to) {
      UsageError("bij --ophalen ligt --van na gisteren (UT)");
    }
    options.wholeSpan = true;  // a row for every asked day, also one KNMI has no data for
  }
  std::optional<records::PeriodKind> overview;
  if (const auto kind = arguments.Value("overzicht")) {
    overview = records::PeriodKindNamed(*kind);
    if (!overview) UsageError("onbekende periode '" + *kind + "' bij --overzicht (jaar, seizoen of maand)");
  }
  std::vector<PlaceAsked> places;
  int forecastDays = 0;
  if (forecast) places = ForecastPlaces(arguments, options, forecastDays);
  const std::optional<std::string> picturePath = arguments.Value("plaatje");
  const std::string pictureSuffix = picturePath ? PictureSuffix(*picturePath) : "";
  if (picturePath && (options.filter.stations.size() > 1 || places.size() > 1)) {
    UsageError("een plaatje toont één station; kies er een met --station");
  }

  // Every output is decided, and its temporary file made, before any input
  // is read.
  std::unique_ptr<records::OutputFile> csvFile;
  std::unique_ptr<records::OutputFile> pictureFile;
  try {
    if (const auto path = arguments.Value("uitvoer")) {
      csvFile = std::make_unique<records::OutputFile>(*path);
    }
    if (picturePath) pictureFile = std::make_unique<records::OutputFile>(*picturePath, pictureSuffix);
  } catch (const records::OutputError& error) {
    UsageError(error.what());
  }
  std::vector<const records::OutputFile*> outputs;
  std::vector<std::string> temporaries;
  for (const records::OutputFile* output : {csvFile.get(), pictureFile.get()}) {
    if (output == nullptr) continue;
    outputs.push_back(output);
    temporaries.push_back(output->TemporaryPath());
  }
  CheckOutputsAgainstInputs(outputs, inputs);
  CleanUpOnSignals(temporaries);

  Terminal terminal;
  try {
    std::FILE* out = csvFile ? csvFile->Stream() : stdout;
    static char buffer[1 << 16];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    records::CsvWriter csv(out);
    std::optional<records::PeriodOverview> periods;
    if (overview) periods.emplace(*overview, options.filter.from, options.filter.to);
    std::vector<PictureRow> pictureRows;
    options.notice = [&terminal](const std::string& text) { terminal.Say(text); };
    if (forecast) {
      StartForecast(places, forecastDays, options.variants, arguments.Has("vernieuw"));
      inputs = {"-"};
      options.inputName = "verwachting van Open-Meteo";
    }
    if (fetch) {
      StartFetching(options.filter, options.variants, arguments.Has("vernieuw"));
      inputs = {"-"};
      options.inputName = "uurgegevens van het KNMI (" + StationsText(options.filter.stations) +
                          ", " + ShownDate(*options.filter.from) + " t/m " +
                          ShownDate(*options.filter.to) + ")";
    }
    const records::SeriesResult result = records::ScoreSeries(
        inputs, options,
        [&](const records::DayScore& row) {
          if (periods) {
            periods->Add(row);
            return;
          }
          csv.Write(row);
          if (pictureFile) pictureRows.push_back({row.station, row.date, row.variant, row.score});
        },
        [&terminal](std::optional<double> share) { terminal.Progress(share); });
    std::vector<records::PeriodRow> periodRows;
    if (periods) {
      periodRows = periods->Rows();
      WriteOverview(out, periodRows);
    } else {
      csv.Flush();
    }
    terminal.ClearProgress();
    if (!HelperSucceeded()) return kExitBadInput;  // the fetcher said why
    if (pictureFile && periods) DrawBars(*pictureFile, periodRows, result.stations);
    if (pictureFile && !periods) DrawPicture(*pictureFile, pictureRows, result.stations);
    {
      const SignalsHeld held;
      if (csvFile) csvFile->Commit();
      if (pictureFile) pictureFile->Commit();
      ForgetTemporaryFiles();
    }
    if (result.flawCount > 0) terminal.Say(FlawReport(result));
  } catch (const std::exception& error) {
    // A fetcher that failed said why; what it left unread adds nothing.
    ::close(STDIN_FILENO);
    if (HelperSucceeded()) terminal.Say(error.what());
    return kExitBadInput;
  }
  return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    return Run(argc, argv);
  } catch (const UsageProblem& problem) {
    std::fprintf(stderr, "dagwaarde-reeks: %s\nZie 'dagwaarde-reeks --help'.\n", problem.what());
    return kExitUsage;
  }
}
