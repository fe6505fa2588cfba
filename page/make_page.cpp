/*
 * Builds the page by running parts that write CSV files and pictures into a folder aside, then
 * reading them back into one PageView. AskedOf checks the options first, and PageFolder claims the
 * target before any part runs. Each place gets its forecast, odds, observed days and log check in
 * turn; the two country maps follow, then the HTML. Commit comes last, so an exception on the way
 * leaves the old page standing, and the folder's destructor clears away the unfinished one.
 */
#include "make_page.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "helper_process.h"
#include "hour_record.h"
#include "knmi_stations.h"
#include "option_values.h"
#include "output_file.h"
#include "page_folder.h"
#include "page_view.h"
#include "part_run.h"
#include "system_error.h"
#include "terminal.h"

namespace page {

namespace {

// The options a page takes; any other is a usage error.
constexpr std::array<std::string_view, 4> kPageOptions{"pagina", "station", "plaats", "versie"};
// A page of more places is no page to read at breakfast.
constexpr std::size_t kMostPlaces = 10;
// The grid of the country's field maps, in km.
constexpr int kGridKm = 10;
constexpr int kPastDays = 30;
// How right the odds were: over the last year of the log.
constexpr int kCheckedDays = 365;

void Say(const std::string& line) { run::Terminal().Say(line); }

// A station or a place, as asked.
struct Asked {
  // False means a place; this picks --station= or --plaats= in Where.
  bool station;
  std::string value;
};

// As one argument, so that no value is ever read as an option of its own.
std::vector<std::string> Where(const Asked& asked) {
  return {(asked.station ? "--station=" : "--plaats=") + asked.value};
}

// Takes the first list by value, so callers can extend a shared list such as `versie` or `grid`
// without changing it.
std::vector<std::string> Joined(std::vector<std::string> arguments, const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// The width and height of a PNG, from its header.
Picture PictureOf(const std::string& folder, const std::string& file) {
  Picture picture{file};
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> png(std::fopen((folder + "/" + file).c_str(), "rb"),
                                                            &std::fclose);
  // A missing or short file is no error here: the picture keeps its name, and its size is left as
  // it was.
  if (!png) return picture;
  unsigned char header[24] = {};
  if (std::fread(header, 1, sizeof header, png.get()) == sizeof header) {
    const auto big = [&](int at) {
      // PNG stores the sizes as four bytes, highest first, width at offset 16 and height at 20: 0,
      // 0, 4, 0 makes 1024.
      return static_cast<int>((header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3]);
    };
    picture.width = big(16);
    picture.height = big(20);
  }
  return picture;
}

// Lists each variant once, in the order the rows first show it. Any code other than wol or zon,
// also an empty one, counts as svNMB.
std::vector<scoring::TScoreVariant> VariantsOf(const CsvTable& table) {
  std::vector<scoring::TScoreVariant> variants;
  for (std::size_t row = 0; row < table.Rows(); ++row) {
    const std::string& code = table.At(row, "versie");
    const scoring::TScoreVariant variant = code == "wol"   ? scoring::TScoreVariant::svWOL
                                           : code == "zon" ? scoring::TScoreVariant::svZon
                                                           : scoring::TScoreVariant::svNMB;
    if (std::find(variants.begin(), variants.end(), variant) == variants.end()) variants.push_back(variant);
  }
  return variants;
}

std::string Kilometres(double km) { return std::to_string(std::lround(km)) + " km"; }

// The options checked: only the page's own, at least one station or place,
// no more than a page takes.
std::vector<Asked> AskedOf(const cli::ParsedCommandLine& arguments) {
  // Checked before the values, so an option that does not belong here is named even when no place
  // was given.
  for (const std::string& name : arguments.Names()) {
    if (std::find(kPageOptions.begin(), kPageOptions.end(), name) == kPageOptions.end()) {
      plan::UsageError("--pagina gaat niet samen met --" + name);
    }
  }
  if (!arguments.Positional().empty()) plan::UsageError("--pagina leest geen bestanden");
  std::vector<Asked> asked;
  for (const std::string& station : arguments.Values("station")) {
    if (station == "alle") plan::UsageError("--pagina toont de stations die je noemt, niet alle");
    asked.push_back({true, station});
  }
  for (const std::string& place : arguments.Values("plaats")) asked.push_back({false, place});
  if (asked.empty()) plan::UsageError("--pagina hoort bij --station of --plaats: voor welke plaatsen?");
  // Stations and places count together: six of one and five of the other are already too many.
  if (asked.size() > kMostPlaces) {
    plan::UsageError("--pagina toont hoogstens " + std::to_string(kMostPlaces) + " stations en plaatsen");
  }
  return asked;
}

}  // namespace

int MakePage(const cli::ParsedCommandLine& arguments, std::chrono::system_clock::time_point now) {
  const std::vector<Asked> asked = AskedOf(arguments);
  const std::string variant = arguments.Value("versie").value_or("nmb");
  const std::vector<std::string> versie{"--versie", variant};
  // Declared outside the try blocks, because the handlers at the end still need its Path().
  std::unique_ptr<PageFolder> folder;
  try {
    folder = std::make_unique<PageFolder>(*arguments.Value("pagina"));
  } catch (const care::OutputError& error) {
    // A target that cannot hold the page is reported as a usage error, before any part has run.
    plan::UsageError(error.what());
  }
  // A reference into the folder object, which lives until this function returns; Commit empties
  // the string, so `file` is of no use after it.
  const std::string& aside = folder->Aside();
  const auto file = [&aside](const std::string& name) { return aside + "/" + name; };
  // Whole days of the system clock, thus UTC days; the date ranges below all count from this one
  // value, even if midnight passes during the runs.
  const auto today = std::chrono::floor<std::chrono::days>(now);
  try {
    PageView view;
    view.made = std::chrono::floor<std::chrono::minutes>(now);
    view.gridKm = kGridKm;
    int index = 0;
    for (const Asked& one : asked) {
      // Files are numbered from 1 in the order asked, so the text of a place never ends up in a
      // file name and asking one twice does not clash.
      const std::string n = std::to_string(++index);
      PlaceView place;
      const std::string forecastCsv = "verwachting-" + n + ".csv";
      RunPart(Joined(Joined({"--verwachting"}, Where(one)),
                     Joined(versie, {"-o", file(forecastCsv), "--plaatje", file("verwachting-" + n + ".png")})));
      place.forecast = CsvTable::Read(file(forecastCsv));
      place.forecastPicture = PictureOf(aside, "verwachting-" + n + ".png");
      // The code below takes the station or place from row 0, so at least one row is needed.
      if (place.forecast.Rows() == 0) throw std::runtime_error("de verwachting van " + one.value + " is leeg");
      // Where the place is, and the station that observed its past days:
      // the station itself, or the place's nearest that grades its variants.
      const records::ListedStation* observer = nullptr;
      if (one.station) {
        // The number comes from the forecast's own output, not from the argument as typed.
        const int number = std::atoi(place.forecast.At(0, "station").c_str());
        for (const records::ListedStation& listed : records::KnmiStations()) {
          if (listed.number == number) observer = &listed;
        }
        if (observer == nullptr) throw std::runtime_error("station " + one.value + " staat niet in de lijst");
        place.name = std::string(observer->name);
        place.about = "KNMI-station " + place.name + " (" + std::to_string(observer->number) + ")";
        place.observedAbout = "Zoals het KNMI het waarnam op station " + place.name + ".";
      } else {
        // Once true it stays true: one place given by name is enough for the whole page.
        view.placeNames = view.placeNames || plan::IsPlaceName(one.value);
        // Falls back on the text as asked when the forecast has no name for the place.
        place.name = place.forecast.At(0, "plaats").empty() ? one.value : place.forecast.At(0, "plaats");
        const double latitude = std::strtod(place.forecast.At(0, "breedte").c_str(), nullptr);
        const double longitude = std::strtod(place.forecast.At(0, "lengte").c_str(), nullptr);
        const std::vector<scoring::TScoreVariant> variants = VariantsOf(place.forecast);
        // The search is given the variants that the forecast really holds, so the station chosen
        // can grade those and need not be the nearest of all.
        const auto near = records::NearestGradingStation(latitude, longitude, variants);
        if (!near) throw std::runtime_error("geen KNMI-station in de buurt van " + place.name);
        observer = near->station;
        char degrees[64];
        std::snprintf(degrees, sizeof degrees, "%.2f° N, %.2f° O", latitude, longitude);
        place.about = "Plaats " + place.name + " (" + degrees + ")";
        place.observedAbout = "Zoals het KNMI het waarnam op station " + std::string(observer->name) + " (" +
                              std::to_string(observer->number) + "), " + Kilometres(near->kilometres) + " van " +
                              place.name + ", het dichtstbij dat deze dagwaarde kan geven.";
      }
      const std::string oddsCsv = "kansen-" + n + ".csv";
      const PartEnd odds = RunPart(Joined(Joined({"--kansen"}, Where(one)),
                                          Joined(versie, {"-o", file(oddsCsv), "--plaatje", file("kansen-" + n + ".png")})));
      // Each place's run that reports a model run overwrites the one before, so the page shows the
      // last reported.
      if (odds.modelRun) view.modelRun = odds.modelRun;
      place.odds = CsvTable::Read(file(oddsCsv));
      place.oddsPicture = PictureOf(aside, "kansen-" + n + ".png");
      const std::string observedCsv = "waargenomen-" + n + ".csv";
      // Ends yesterday, as today is not over: on 31 March this asks for 1 to 30 March, which is 30
      // days.
      RunPart(Joined({"--ophalen", "--station", std::to_string(observer->number), "--van",
                      records::ShownDate(today - std::chrono::days{kPastDays}), "--tot",
                      records::ShownDate(today - std::chrono::days{1})},
                     Joined(versie, {"-o", file(observedCsv), "--plaatje", file("waargenomen-" + n + ".png")})));
      place.observed = CsvTable::Read(file(observedCsv));
      place.observedPicture = PictureOf(aside, "waargenomen-" + n + ".png");
      const std::string recordCsv = "toets-" + n + ".csv";
      // Shared by both checks below, so that the summary and its days cover the same 365 days up
      // to yesterday.
      const std::vector<std::string> checked{"--van", records::ShownDate(today - std::chrono::days{kCheckedDays}),
                                             "--tot", records::ShownDate(today - std::chrono::days{1})};
      // When the log holds nothing for this place the run per day is skipped, and both tables stay
      // empty without failing the page.
      if (!RunPart(Joined(Joined({"--toets", "--kansen"}, Where(one)),
                          Joined(Joined(versie, checked), {"-o", file(recordCsv)})))
               .nothingFound) {
        const std::string daysCsv = "toets-dagen-" + n + ".csv";
        RunPart(Joined(Joined({"--toets", "--kansen", "--per-dag"}, Where(one)),
                       Joined(Joined(versie, checked), {"-o", file(daysCsv)})));
        place.record = CsvTable::Read(file(recordCsv));
        place.recordDays = CsvTable::Read(file(daysCsv));
      }
      view.places.push_back(std::move(place));
    }
    // Both country maps start from these arguments, so they share one grid, the same size that the
    // view carries.
    const std::vector<std::string> grid{"--verwachting", "--raster", std::to_string(kGridKm), "--kaart"};
    // Covers today and tomorrow; the weekend map below passes --weekend instead of dates.
    RunPart(Joined(grid, Joined(versie, {"--van", records::ShownDate(today), "--tot",
                                         records::ShownDate(today + std::chrono::days{1}), "-o", file("land.csv"),
                                         "--plaatje", file("land.png")})));
    view.country = CsvTable::Read(file("land.csv"));
    view.countryPicture = PictureOf(aside, "land.png");
    RunPart(Joined(grid, Joined(versie, {"--weekend", "-o", file("weekend.csv"), "--plaatje", file("weekend.png")})));
    view.weekend = CsvTable::Read(file("weekend.csv"));
    view.weekendPicture = PictureOf(aside, "weekend.png");

    const std::string html = RenderPage(view);
    // The mark is written along with the page: without it PageFolder would refuse to replace this
    // folder the next time, since it would not be empty.
    for (const auto& [name, text] : {std::pair<std::string, std::string>{"index.html", html},
                                     {kMarkName, "Deze map is een pagina van dagwaarde-reeks --pagina; elke nieuwe "
                                                 "pagina vervangt haar helemaal.\n"}}) {
      // The x makes fopen fail when the file already exists, so nothing a part wrote is
      // overwritten.
      std::FILE* out = std::fopen(file(name).c_str(), "wbx");
      if (out == nullptr) throw std::runtime_error(file(name) + ": " + care::SystemErrorText(errno));
      const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
      // fclose writes out what is still buffered, so a full disk may show only here; it is called
      // even after a short fwrite, to release the file.
      const bool closed = std::fclose(out) == 0;
      if (!written || !closed) throw std::runtime_error(file(name) + ": schrijven mislukt");
    }
    // Must stay the last step: from here on the new page is in place and the destructor has no
    // folder aside left to remove.
    folder->Commit();
  } catch (const run::HelperFailed& error) {
    // An empty text means there is nothing to add, and only the closing line is said.
    if (error.what()[0] != '\0') Say(error.what());
    Say("de pagina is niet gemaakt; " + folder->Path() + " is gebleven zoals ze was");
    return EXIT_FAILURE;
  } catch (const std::exception& error) {
    // Takes the failures thrown above, such as an unreadable CSV, an empty forecast or a file that
    // could not be written.
    Say(error.what());
    Say("de pagina is niet gemaakt; " + folder->Path() + " is gebleven zoals ze was");
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}

}  // namespace page
