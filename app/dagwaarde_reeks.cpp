// dagwaarde-reeks: scores every day of a KNMI hourly station record (from
// files, KNMI's service or the forecast) and writes the rows, or an
// overview of periods, as CSV. The reading, the derivation and the scoring
// are the records library's, the options the cli library's; this is the
// command line around them. It plans every output before reading any input,
// and puts the CSV and the picture in place together, only when both are
// ready.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "csv_writer.h"
#include "helper_process.h"
#include "hour_record.h"
#include "knmi_stations.h"
#include "output_file.h"
#include "parent_report.h"
#include "overview.h"
#include "printable.h"
#include "reeks_arguments.h"
#include "reeks_check.h"
#include "reeks_helpers.h"
#include "reeks_options.h"
#include "series.h"
#include "signal_cleanup.h"
#include "system_error.h"
#include "temporary_file.h"
#include "terminal.h"
#include "thin_result.h"

namespace {

using scoring::TScoreVariant;
using std::chrono::sys_days;

constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

constexpr const char* kStandardOutput = "standaarduitvoer";

// Throws when anything written to `out` (named `name` in the message) did
// not arrive.
void CheckWritten(std::FILE* out, const std::string& name) {
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    throw std::runtime_error(name + ": schrijven mislukt: " + records::SystemErrorText(errno));
  }
}

void WriteOverview(std::FILE* out, const std::vector<records::PeriodRow>& rows) {
  std::fprintf(out, "%s\n", std::string(records::PeriodOverview::kHeader).c_str());
  for (const records::PeriodRow& row : rows) std::fputs(records::PeriodOverview::Csv(row).c_str(), out);
}

// Copies the CSV held back while the picture was made to standard output.
void WriteHeld(std::FILE* held) {
  std::rewind(held);
  char block[1 << 16];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, held)) > 0;) {
    std::fwrite(block, 1, got, stdout);
  }
  if (std::ferror(held) != 0) {
    throw std::runtime_error("kan de CSV niet teruglezen: " + records::SystemErrorText(errno));
  }
  CheckWritten(stdout, kStandardOutput);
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
                     " niet gebruikt (met --streng een fout)";
  const char* separator = result.flawCount > result.firstFlaws.size() ? ", de eerste: " : ": ";
  for (const std::string& flaw : result.firstFlaws) {
    line += separator + flaw;
    separator = "; ";
  }
  return line;
}

// "alle", however written.
bool IsAll(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "alle";
}

// The asked stations that the input does not hold.
std::vector<std::string> StationsAbsent(const records::SeriesResult& result,
                                        const std::vector<int>& asked) {
  std::vector<std::string> lines;
  for (int station : asked) {
    if (result.stationsFound.count(station) == 0) {
      lines.push_back("station " + std::to_string(station) + " komt in de invoer niet voor");
    }
  }
  return lines;
}

void WriteStations(std::FILE* out) {
  std::fprintf(out, "station,naam,breedte,lengte\n");
  for (const records::ListedStation& station : records::KnmiStations()) {
    std::fprintf(out, "%d,%s,%.3f,%.3f\n", station.number, std::string(station.name).c_str(),
                 station.latitude, station.longitude);
  }
}

// --stations: the list, on standard output or into -o's file; any other
// option is a mistake.
int Stations(const cli::ParsedCommandLine& arguments) {
  for (const std::string& name : arguments.Names()) {
    if (name != "stations" && name != "uitvoer") UsageError("--stations gaat niet samen met --" + name);
  }
  if (!arguments.Positional().empty()) UsageError("--stations leest geen bestanden");
  std::unique_ptr<records::OutputFile> file;
  try {
    if (const auto path = arguments.Value("uitvoer")) file = std::make_unique<records::OutputFile>(*path);
  } catch (const records::OutputError& error) {
    UsageError(error.what());
  }
  try {
    WriteStations(file ? file->Stream() : stdout);
    if (file) {
      file->Commit();
    } else {
      CheckWritten(stdout, kStandardOutput);
    }
  } catch (const std::exception& error) {
    Terminal().Say(error.what());
    return kExitBadInput;
  }
  return EXIT_SUCCESS;
}

// --help and --version: the text on standard output, which must arrive.
int Print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  try {
    CheckWritten(stdout, kStandardOutput);
  } catch (const std::exception& error) {
    Terminal().Say(error.what());
    return kExitBadInput;
  }
  return EXIT_SUCCESS;
}

int Run(int argc, char* argv[]) {
  // The system's own texts in the user's language where the program has no
  // Dutch one of its own; numbers keep their C form.
  std::setlocale(LC_MESSAGES, "");
  records::CleanUpOnSignals();
  const std::vector<std::string> commandLine(argv + 1, argv + argc);
  cli::ParsedCommandLine arguments;
  try {
    arguments = cli::ParseCommandLine(cli::ReeksOptions(), commandLine);
  } catch (const cli::UsageError& error) {
    UsageError(error.what());
  }
  if (arguments.Has("help")) return Print(cli::HelpText(cli::ReeksHelpPage(), cli::ReeksOptions()));
  if (arguments.Has("version")) return Print(std::string("dagwaarde-reeks ") + DAGWAARDE_VERSION + "\n");
  if (arguments.Has("stations")) return Stations(arguments);

  const bool fetch = arguments.Has("ophalen");
  const bool forecast = arguments.Has("verwachting");
  const bool toets = arguments.Has("toets");
  std::vector<std::string> inputs = arguments.Positional();
  if (toets) {
    for (const char* other : {"ophalen", "verwachting", "plaats", "overzicht", "streng"}) {
      if (arguments.Has(other)) UsageError(std::string("--toets gaat niet samen met --") + other);
    }
    if (!inputs.empty()) UsageError("--toets leest geen bestanden; laat '" + inputs.front() + "' weg");
  }
  if (arguments.Has("per-dag") && !toets) UsageError("--per-dag hoort bij --toets");
  if (forecast && (fetch || !inputs.empty())) {
    UsageError("--verwachting leest geen bestanden en haalt geen uurgegevens op (--ophalen)");
  }
  if (!forecast && !toets && (arguments.Has("plaats") || arguments.Has("dagen"))) {
    UsageError("--plaats en --dagen horen bij --verwachting of --toets");
  }
  if (fetch && !inputs.empty()) {
    UsageError("--ophalen leest geen bestanden; laat '" + inputs.front() + "' weg");
  }
  if (!fetch && !forecast && !toets && inputs.empty()) {
    UsageError("geef één of meer invoerbestanden (of -), of --ophalen, --verwachting of --toets");
  }
  if (std::count(inputs.begin(), inputs.end(), "-") > 1) {
    UsageError("standaardinvoer (-) kan maar één keer worden gelezen");
  }
  for (const char* fetching : {"vernieuw", "akkoord"}) {
    if (arguments.Has(fetching) && !fetch && !forecast && !toets) {
      UsageError(std::string("--") + fetching + " hoort bij --ophalen, --verwachting of --toets");
    }
  }

  records::SeriesOptions options;
  options.variants = Variants(arguments.Value("versie").value_or("nmb"));
  options.filter.from = DateOption(arguments, "van");
  options.filter.to = DateOption(arguments, "tot");
  options.strict = arguments.Has("streng");
  // --station alle: every station of the input; fetched, every station of
  // KNMI's list.
  bool allStations = false;
  for (const std::string& number : arguments.Values("station")) {
    if (IsAll(number)) {
      allStations = true;
    } else {
      options.filter.stations.push_back(StationNumber(number));
    }
  }
  if (allStations) {
    options.filter.stations.clear();
    if (fetch || forecast || toets) {
      for (const records::ListedStation& station : records::KnmiStations()) {
        options.filter.stations.push_back(station.number);
      }
    }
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
    // KNMI has a day's hours from the next day on, in UT.
    const sys_days yesterday =
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) -
        std::chrono::days{1};
    // Most often asked: yesterday, or the one day --tot names.
    if (!options.filter.from) options.filter.from = std::min(options.filter.to.value_or(yesterday), yesterday);
    if (*options.filter.from < records::kFirstHourlyDay) {
      UsageError("de uurgegevens van het KNMI beginnen op " + ShownDate(records::kFirstHourlyDay) +
                 "; kies een latere --van");
    }
    if (*options.filter.from > yesterday) UsageError("bij --ophalen ligt --van na gisteren (UT)");
    if (!options.filter.to) options.filter.to = yesterday;
    // A row for every asked day, also one KNMI has no data for (yet).
    options.wholeSpan = true;
    options.noDataYetFrom = yesterday + std::chrono::days{1};
  }
  std::optional<records::PeriodKind> overview;
  if (const auto kind = arguments.Value("overzicht")) {
    overview = records::PeriodKindNamed(*kind);
    if (!overview) UsageError("onbekende periode '" + *kind + "' bij --overzicht (jaar, seizoen of maand)");
  }
  std::vector<PlaceAsked> places;
  int forecastDays = 0;
  if (forecast) places = ForecastPlaces(arguments, options, forecastDays);
  std::optional<CheckPlan> check;
  if (toets) {
    check = PlanCheck(arguments, options);
    places = check->places;
  }
  const std::optional<std::string> picturePath = arguments.Value("plaatje");
  const std::string pictureSuffix = picturePath ? PictureSuffix(*picturePath) : "";
  if (picturePath && (allStations || options.filter.stations.size() > 1 || places.size() > 1)) {
    UsageError("een plaatje toont één station; kies er één met --station");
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
  for (const records::OutputFile* output : {csvFile.get(), pictureFile.get()}) {
    if (output != nullptr) outputs.push_back(output);
  }
  CheckOutputsAgainstInputs(outputs, inputs);

  Terminal terminal;
  const auto started = std::chrono::system_clock::now();
  // A helper that failed said why, or is said here; what we could not read
  // of it then adds nothing.
  const auto helperFailed = [&terminal] {
    const HelperEnd end = WaitForHelper();
    if (!end.unsaid.empty()) terminal.Say(end.unsaid);
    return !end.succeeded;
  };
  try {
    // With a picture, the CSV on standard output waits until the picture
    // is made: a run that fails writes nothing.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> held(nullptr, &std::fclose);
    if (!csvFile && pictureFile) {
      held.reset(records::UnnamedTemporaryFile());
      if (!held) throw std::runtime_error("kan geen tijdelijk bestand maken: " + records::SystemErrorText(errno));
    }
    std::FILE* out = csvFile ? csvFile->Stream() : held ? held.get() : stdout;
    const std::string outName = csvFile ? csvFile->Path() : held ? "tijdelijk bestand" : kStandardOutput;
    static char buffer[1 << 16];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    records::CsvWriter csv(out, outName);
    std::optional<records::PeriodOverview> periods;
    if (overview) periods.emplace(*overview);
    std::vector<PictureRow> pictureRows;
    options.notice = [&terminal](const std::string& text) { terminal.Say(text); };
    // The CSV held for a picture is written, and has arrived, before the
    // picture replaces anything; then the CSV and the picture are put in
    // place together.
    // A picture written through to a device or FIFO cannot wait: it goes
    // first, and the CSV only once it arrived.
    const auto putInPlace = [&] {
      const bool pictureFirst = pictureFile && pictureFile->WrittenThrough();
      if (held && !pictureFirst) WriteHeld(held.get());
      {
        const records::SignalsHeld signalsHeld;
        if (csvFile) csvFile->Commit();
        if (pictureFile) pictureFile->Commit();
      }
      if (held && pictureFirst) WriteHeld(held.get());
    };
    if (check) {
      bool defaultModelUsed = false;
      const records::ForecastCheck paired = CheckForecasts(*check, options, terminal, defaultModelUsed);
      const std::vector<records::CheckSummary> summary = paired.Summary();
      if (arguments.Has("per-dag")) {
        std::fprintf(out, "%s\n", std::string(records::ForecastCheck::kDaysHeader).c_str());
        for (const records::CheckDay& day : paired.DayRows()) {
          std::fputs(records::ForecastCheck::Csv(day).c_str(), out);
        }
      } else {
        std::fprintf(out, "%s\n", std::string(records::ForecastCheck::kSummaryHeader).c_str());
        for (const records::CheckSummary& row : summary) {
          std::fputs(records::ForecastCheck::Csv(row).c_str(), out);
        }
      }
      CheckWritten(out, outName);
      if (pictureFile) {
        DrawCheck(*pictureFile, summary, check->places.front().name, check->from, check->to,
                  "Bron: runs van de " + ForecastModels(check->leads - 1, defaultModelUsed) +
                      " via Open-Meteo (CC BY 4.0); waarnemingen van het KNMI (CC0)");
      }
      putInPlace();
      return EXIT_SUCCESS;
    }
    if (forecast) {
      StartForecast(places, forecastDays, options.variants,
                    {arguments.Has("vernieuw"), terminal.Shown(), arguments.Has("akkoord"), false});
      inputs = {"-"};
      options.inputName = "verwachting van Open-Meteo";
      options.describeFlaw = ForecastFlawText(places);
    }
    if (fetch) {
      StartFetching(options.filter, options.variants,
                    {arguments.Has("vernieuw"), terminal.Shown(), arguments.Has("akkoord"), false});
      inputs = {"-"};
      options.inputName = "uurgegevens van het KNMI (" +
                          (allStations ? std::string("alle stations")
                                       : StationsText(options.filter.stations)) +
                          ", " + ShownDate(*options.filter.from) + " t/m " +
                          ShownDate(*options.filter.to) + ")";
    }
    records::ThinTally thin(options.variants);
    const auto score = [&] {
      return records::ScoreSeries(
          inputs, options,
          [&](const records::DayScore& row) {
            thin.Add(row);
            if (periods) {
              periods->Add(row);
              return;
            }
            csv.Write(row);
            if (pictureFile) pictureRows.push_back({row.station, row.date, row.variant, row.score});
          },
          [&terminal](std::optional<double> share) { terminal.Progress(share); });
    };
    std::set<std::string> told;  // by the fetcher
    const records::SeriesResult result = fetch || forecast ? ScoreFetched(score, &told) : score();
    terminal.ClearProgress();
    // The fetcher gives every place of a forecast, or fails: a record
    // without one is not what was asked.
    for (const PlaceAsked& place : forecast ? places : std::vector<PlaceAsked>{}) {
      if (result.stationsFound.count(place.number) == 0) {
        throw HelperFailed("dagwaarde-ophalen gaf niet de gevraagde verwachting: " + place.name +
                           " ontbreekt");
      }
    }
    const std::vector<int>& asked = fetch || forecast ? std::vector<int>{} : options.filter.stations;
    std::vector<std::string> absent = StationsAbsent(result, asked);
    const bool noneFound = !asked.empty() && absent.size() == asked.size();
    if (noneFound && asked.size() == 1) absent.back() += "; niets geschreven";
    if (noneFound && asked.size() > 1) {
      absent.emplace_back("geen van de gevraagde stations komt in de invoer voor; niets geschreven");
    }
    for (const std::string& line : absent) terminal.Say(line);
    if (noneFound) return kExitBadInput;
    std::vector<records::PeriodRow> periodRows;
    const int daysAhead =
        forecast ? static_cast<int>((*options.filter.to -
                                     std::chrono::floor<std::chrono::days>(started)).count())
                 : 0;
    const std::string source = PictureSource(forecast, started, daysAhead,
                                             told.count(records::kDefaultModelUsed) > 0);
    if (periods) {
      periodRows = periods->Rows();
      WriteOverview(out, periodRows);
    } else {
      csv.Flush();
    }
    CheckWritten(out, outName);
    if (pictureFile && periods) DrawBars(*pictureFile, periodRows, result.stations, source);
    if (pictureFile && !periods) DrawPicture(*pictureFile, pictureRows, result.stations, source);
    putInPlace();
    for (const std::string& line : thin.Lines(result)) terminal.Say(line);
    if (result.flawCount > 0) terminal.Say(FlawReport(result));
  } catch (const HelperFailed& error) {
    if (error.what()[0] != '\0') terminal.Say(error.what());
    return error.NeedsConfirmation() ? kExitUsage : kExitBadInput;
  } catch (const std::exception& error) {
    ::close(STDIN_FILENO);
    if (!helperFailed()) terminal.Say(error.what());
    return kExitBadInput;
  }
  return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    return Run(argc, argv);
  } catch (const UsageProblem& problem) {
    std::fprintf(stderr, "dagwaarde-reeks: %s\nZie 'dagwaarde-reeks --help'.\n",
                 records::Printable(problem.what()).c_str());
    return kExitUsage;
  }
}
