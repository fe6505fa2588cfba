#include "reeks_helpers.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "clock.h"
#include "csv_writer.h"
#include "helper_process.h"
#include "parent_report.h"

namespace run {

namespace {

using scoring::TScoreVariant;

std::string StationName(int station, const std::map<int, records::StationInfo>& stations) {
  const auto found = stations.find(station);
  return found == stations.end() ? "" : found->second.name;
}

// What the drawer left in the picture's temporary file, if it is no PNG or
// SVG: "leeg", "geen PNG of SVG"; empty when it is one.
std::string PictureFault(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "geen bestand";
  char start[64] = {};
  const std::size_t got = std::fread(start, 1, sizeof start, file);
  std::fclose(file);
  if (got == 0) return "leeg";
  const std::string_view bytes(start, got);
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "";
  const std::size_t text = bytes.find_first_not_of(" \t\r\n");
  if (text != std::string_view::npos &&
      (bytes.substr(text).starts_with("<?xml") || bytes.substr(text).starts_with("<svg"))) {
    return "";
  }
  return "geen PNG of SVG";
}

}  // namespace

void DrawerDone(const care::OutputFile& picture) {
  const HelperEnd end = WaitForHelper();
  if (!end.succeeded) {
    throw HelperFailed(end.unsaid.empty() ? "" : end.unsaid + "; het plaatje is niet gemaakt");
  }
  const std::string fault = PictureFault(picture.TemporaryPath());
  if (!fault.empty()) {
    throw HelperFailed("dagwaarde-kalender stopte zonder fout, maar gaf geen plaatje (" + fault +
                       "); " + picture.Path() + " is niet gemaakt");
  }
}

// Hands the scores to the drawing program, which writes `picture`'s
// temporary file, and waits for it.
void DrawPicture(const care::OutputFile& picture, const std::vector<PictureRow>& rows,
                 const std::map<int, records::StationInfo>& stations, const std::string& source) {
  if (rows.empty()) throw std::runtime_error("geen dagen om te tekenen");
  if (std::any_of(rows.begin(), rows.end(),
                  [&](const PictureRow& row) { return row.station != rows.front().station; })) {
    throw std::runtime_error("een plaatje toont één station; kies er één met --station");
  }
  const auto station = stations.find(rows.front().station);
  const std::string name = station == stations.end() ? "" : station->second.name;
  const int pipe = StartHelper(HelperPath("dagwaarde-kalender", "het plaatje tekent"),
                               {picture.TemporaryPath(), "--rijen", std::to_string(rows.size()),
                                "--naam", name, "--doel", picture.Path(), "--bron", source},
                               STDIN_FILENO);
  {
    const HelperPipeGuard guard;
    std::FILE* to = ::fdopen(pipe, "w");
    std::fputs("station,datum,versie,dagwaarde\n", to);
    for (const PictureRow& row : rows) {
      const std::chrono::year_month_day ymd{row.date};
      std::fprintf(to, "%d,%04d-%02u-%02u,%s,%s\n", row.station, static_cast<int>(ymd.year()),
                   static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                   std::string(records::VariantCode(row.variant)).c_str(), row.score.c_str());
    }
    std::fclose(to);
  }
  DrawerDone(picture);
}


// Hands the periods' means to the drawing program, which draws them as bars.
void DrawBars(const care::OutputFile& picture, const std::vector<summaries::PeriodRow>& rows,
              const std::map<int, records::StationInfo>& stations, const std::string& source) {
  if (rows.empty()) throw std::runtime_error("geen periodes om te tekenen");
  if (std::any_of(rows.begin(), rows.end(),
                  [&](const summaries::PeriodRow& row) { return row.station != rows.front().station; })) {
    throw std::runtime_error("een plaatje toont één station; kies er één met --station");
  }
  const int pipe = StartHelper(HelperPath("dagwaarde-kalender", "het plaatje tekent"),
                               {picture.TemporaryPath(), "--staven", "--rijen",
                                std::to_string(rows.size()), "--station",
                                std::to_string(rows.front().station), "--naam",
                                StationName(rows.front().station, stations), "--doel",
                                picture.Path(), "--bron", source},
                               STDIN_FILENO);
  {
    const HelperPipeGuard guard;
    std::FILE* to = ::fdopen(pipe, "w");
    std::fputs("versie,periode,gemiddelde,precies,rang,van\n", to);
    for (const summaries::PeriodRow& row : rows) {
      std::fprintf(to, "%s,%s,%s,%s,%s,%s\n", std::string(records::VariantCode(row.variant)).c_str(),
                   row.period.c_str(), row.mean.c_str(), row.preciseMean.c_str(),
                   row.rank ? std::to_string(*row.rank).c_str() : "",
                   row.ranked ? std::to_string(*row.ranked).c_str() : "");
    }
    std::fclose(to);
  }
  DrawerDone(picture);
}

std::string ForecastModels(int daysAhead, bool defaultModelUsed) {
  return std::string(daysAhead >= 2
                         ? "modellen KNMI HARMONIE-AROME (tot 2,5 dagen vooruit) en ECMWF IFS (daarna)"
                         : "model KNMI HARMONIE-AROME") +
         (defaultModelUsed ? ", aangevuld met het standaardmodel (best_match)" : "");
}

// "12 jun 2026 06:30 UT", as the pictures write their dates.
std::string PictureMoment(std::chrono::sys_time<std::chrono::minutes> moment) {
  constexpr std::array<const char*, 12> kMonths{"jan", "feb", "mrt", "apr", "mei", "jun",
                                                "jul", "aug", "sep", "okt", "nov", "dec"};
  const auto day = std::chrono::floor<std::chrono::days>(moment);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss clock{moment - day};
  char text[48];
  std::snprintf(text, sizeof text, "%u %s %d %02d:%02d UT", static_cast<unsigned>(date.day()),
                kMonths[static_cast<unsigned>(date.month()) - 1], static_cast<int>(date.year()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()));
  return text;
}

std::string PictureSource(bool forecast, std::chrono::system_clock::time_point made, int daysAhead,
                          bool defaultModelUsed) {
  if (!forecast) return "Bron: KNMI, uurgegevens van het weer in Nederland (open data, CC0)";
  const auto hour = std::chrono::floor<std::chrono::hours>(made);
  return "Bron: verwachting van " + PictureMoment(hour) +
         ", Open-Meteo (CC BY 4.0), " + ForecastModels(daysAhead, defaultModelUsed);
}

std::function<std::string(const records::ValueFlaw&)> ForecastFlawText(
    const std::vector<plan::PlaceAsked>& places) {
  static constexpr std::array<const char*, records::kColumns.size()> kQuantities{
      "bewolking", "wind", "neerslag", "neerslag", "zicht", "zonneschijn"};
  return [places](const records::ValueFlaw& flaw) {
    std::string where = "plaats " + std::to_string(flaw.station);
    for (const plan::PlaceAsked& place : places) {
      if (place.number == flaw.station) {
        where = place.numbered ? place.name + " (" + std::to_string(place.number) + ")" : place.name;
      }
    }
    // Block HH of a day ends at HH:00, as the service names its hours.
    const auto end = std::chrono::sys_time<std::chrono::hours>{flaw.date} + std::chrono::hours{flaw.hour};
    const auto day = std::chrono::floor<std::chrono::days>(end);
    char hour[8];
    std::snprintf(hour, sizeof hour, "%02d:00", static_cast<int>((end - day).count()));
    const std::size_t equals = flaw.text.find('=');
    const std::string value = equals == std::string::npos
                                  ? flaw.what
                                  : flaw.text.substr(0, equals) + " = " + flaw.text.substr(equals + 1) +
                                        " kan niet";
    return where + ", " + plan::ShownDate(day) + ' ' + hour + " UT: " + kQuantities[flaw.column] + ' ' + value;
  };
}

namespace {

// The fetcher's arguments for the places, columns and flags of a forecast.
// The fetcher's arguments for its flags.
void AddFlags(std::vector<std::string>& arguments, const FetchFlags& flags) {
  if (flags.refresh) arguments.emplace_back("--vernieuw");
  if (flags.progress) arguments.emplace_back("--voortgang");
  if (flags.confirmed) arguments.emplace_back("--akkoord");
  if (flags.cacheSaid) arguments.emplace_back("--cache-gemeld");
  if (flags.forNormal) arguments.emplace_back("--voor-normaal");
}

std::vector<std::string> ForecastArguments(std::vector<std::string> arguments,
                                           const std::vector<plan::PlaceAsked>& places,
                                           const std::vector<TScoreVariant>& variants,
                                           const FetchFlags& flags) {
  arguments.emplace_back("--kolommen");
  arguments.emplace_back();
  for (records::Column column : records::ColumnsRead(variants)) {
    if (!arguments.back().empty()) arguments.back() += ':';
    arguments.back() += records::kColumnNames[column];
  }
  char degrees[32];
  for (const plan::PlaceAsked& place : places) {
    arguments.push_back("--plaats");
    arguments.push_back(std::to_string(place.number));
    std::snprintf(degrees, sizeof degrees, "%.6f", place.latitude);
    arguments.emplace_back(degrees);
    std::snprintf(degrees, sizeof degrees, "%.6f", place.longitude);
    arguments.emplace_back(degrees);
    arguments.push_back(place.name);
  }
  AddFlags(arguments, flags);
  return arguments;
}

// Starts the fetcher; its hourly record then comes in on standard input.
void StartFetcher(const std::vector<std::string>& arguments, const char* job) {
  const int record = StartHelper(HelperPath("dagwaarde-ophalen", job), arguments, STDOUT_FILENO);
  if (::dup2(record, STDIN_FILENO) < 0) throw std::runtime_error("kan dagwaarde-ophalen niet lezen");
  ::close(record);
}

}  // namespace

void StartForecast(const std::vector<plan::PlaceAsked>& places, int days,
                   const std::vector<TScoreVariant>& variants, const FetchFlags& flags) {
  StartFetcher(ForecastArguments({"--verwachting", "--dagen", std::to_string(days)}, places,
                                 variants, flags),
               "de verwachting bij Open-Meteo ophaalt");
}

void StartEnsemble(const std::vector<plan::PlaceAsked>& places, int days,
                   const std::vector<TScoreVariant>& variants, const FetchFlags& flags) {
  StartFetcher(
      ForecastArguments({"--kansen", "--dagen", std::to_string(days)}, places, variants, flags),
      "het ensemble bij Open-Meteo ophaalt");
}

void StartRuns(const std::vector<plan::PlaceAsked>& places, std::chrono::sys_days from,
               std::chrono::sys_days to, int leads, const std::vector<TScoreVariant>& variants,
               const FetchFlags& flags) {
  StartFetcher(ForecastArguments({"--toets", "--van", records::DateText(from), "--tot",
                                  records::DateText(to), "--dagen", std::to_string(leads)},
                                 places, variants, flags),
               "de runs van de verwachting bij Open-Meteo ophaalt");
}

void DrawCheck(const care::OutputFile& picture, const std::vector<summaries::CheckSummary>& rows,
               const std::string& stationName, std::chrono::sys_days from, std::chrono::sys_days to,
               const std::string& source) {
  if (rows.empty()) throw std::runtime_error("geen cijfers om te tekenen");
  const int pipe = StartHelper(HelperPath("dagwaarde-kalender", "het plaatje tekent"),
                               {picture.TemporaryPath(), "--toets", "--rijen",
                                std::to_string(rows.size()), "--station",
                                std::to_string(rows.front().station), "--naam", stationName,
                                "--van", records::ShownDate(from), "--tot", records::ShownDate(to),
                                "--doel", picture.Path(), "--bron", source},
                               STDIN_FILENO);
  {
    const HelperPipeGuard guard;
    std::FILE* to_ = ::fdopen(pipe, "w");
    std::fputs("versie,vooruit,bron,dagen,gelijk,binnen_1\n", to_);
    for (const summaries::CheckSummary& row : rows) {
      std::fprintf(to_, "%s,%d,%s,%d,%s,%s\n", std::string(records::VariantCode(row.variant)).c_str(),
                   row.lead, row.reference ? "gisteren" : "verwachting", row.days, row.equal.c_str(),
                   row.withinOne.c_str());
    }
    std::fclose(to_);
  }
  DrawerDone(picture);
}

std::string OddsPictureSource(std::chrono::system_clock::time_point made,
                              std::optional<std::chrono::sys_time<std::chrono::minutes>> run,
                              int members) {
  return "Bron: kansen " +
         (run ? "van de modelrun van " + PictureMoment(*run)
              : "opgevraagd " + PictureMoment(std::chrono::floor<std::chrono::minutes>(made))) +
         ", Open-Meteo (CC BY 4.0), ensemble van het Britse Met Office (MOGREPS-G), " +
         std::to_string(members) + (members == 1 ? " lid" : " leden");
}

void DrawOdds(const care::OutputFile& picture, const std::vector<OddsToDraw>& odds,
              const std::string& stationName, const std::string& source) {
  if (odds.empty()) throw std::runtime_error("geen dagen om te tekenen");
  const int pipe =
      StartHelper(HelperPath("dagwaarde-kalender", "het plaatje tekent"),
                  {picture.TemporaryPath(), "--kansen", "--rijen", std::to_string(odds.size()),
                   "--station", std::to_string(odds.front().odds.station), "--naam", stationName,
                   "--doel", picture.Path(), "--bron", source},
                  STDIN_FILENO);
  {
    const HelperPipeGuard guard;
    std::FILE* to = ::fdopen(pipe, "w");
    std::fputs(
        "versie,datum,leden,aantal_1,aantal_2,aantal_3,aantal_4,aantal_5,aantal_6,aantal_7,"
        "aantal_8,aantal_9,aantal_10,normaal_1,normaal_2,normaal_3,normaal_4,normaal_5,normaal_6,"
        "normaal_7,normaal_8,normaal_9,normaal_10\n",
        to);
    for (const auto& [day, normal] : odds) {
      std::fprintf(to, "%s,%s,%d", std::string(records::VariantCode(day.variant)).c_str(),
                   records::ShownDate(day.date).c_str(), day.grades.members);
      for (const int count : day.grades.of) std::fprintf(to, ",%d", count);
      for (std::size_t g = 0; g < 10; ++g) {
        if (normal != nullptr) {
          std::fprintf(to, ",%d", normal->of[g]);
        } else {
          std::fputc(',', to);
        }
      }
      std::fputc('\n', to);
    }
    std::fclose(to);
  }
  DrawerDone(picture);
}

void DrawOddsCheck(const care::OutputFile& picture,
                   const std::vector<summaries::OddsSummary>& rows, const std::string& stationName,
                   std::chrono::sys_days from, std::chrono::sys_days to,
                   const std::string& source) {
  if (rows.empty()) throw std::runtime_error("geen cijfers om te tekenen");
  const int pipe =
      StartHelper(HelperPath("dagwaarde-kalender", "het plaatje tekent"),
                  {picture.TemporaryPath(), "--toets", "--kansen", "--rijen",
                   std::to_string(rows.size()), "--station", std::to_string(rows.front().station),
                   "--naam", stationName, "--van", records::ShownDate(from), "--tot",
                   records::ShownDate(to), "--doel", picture.Path(), "--bron", source},
                  STDIN_FILENO);
  {
    const HelperPipeGuard guard;
    std::FILE* out = ::fdopen(pipe, "w");
    std::fputs("versie,vooruit,bron,dagen,rps,brier_7,beter_dan_klimaat\n", out);
    for (const summaries::OddsSummary& row : rows) {
      std::fprintf(out, "%s,%d,%s,%d,%s,%s,%s\n",
                   std::string(records::VariantCode(row.variant)).c_str(), row.lead,
                   std::string(summaries::OddsSourceName(row.source)).c_str(), row.days,
                   row.rps ? summaries::ThreeDecimals(*row.rps).c_str() : "",
                   row.brier ? summaries::ThreeDecimals(*row.brier).c_str() : "",
                   row.betterThanClimate ? std::to_string(*row.betterThanClimate).c_str() : "");
    }
    std::fclose(out);
  }
  DrawerDone(picture);
}

// Starts the fetcher for the stations and days, whose hourly record then
// comes in on standard input.
void StartFetching(const records::DayFilter& filter, const std::vector<TScoreVariant>& variants,
                   const FetchFlags& flags) {
  // Days after yesterday (UT) KNMI has no data of yet.
  const auto yesterday =
      std::chrono::floor<std::chrono::days>(care::Now()) - std::chrono::days{1};
  std::vector<std::string> arguments{"--van", records::DateText(*filter.from), "--tot",
                                     records::DateText(std::min(*filter.to, yesterday)),
                                     "--kolommen", ""};
  for (records::Column column : records::ColumnsRead(variants)) {
    if (!arguments.back().empty()) arguments.back() += ':';
    arguments.back() += records::kColumnNames[column];
  }
  for (int station : filter.stations) {
    arguments.push_back("--station");
    arguments.push_back(std::to_string(station));
  }
  if (!flags.months.empty()) {
    arguments.emplace_back("--maanden");
    arguments.emplace_back();
    for (const unsigned month : flags.months) {
      if (!arguments.back().empty()) arguments.back() += ':';
      arguments.back().append(std::to_string(month));
    }
  }
  AddFlags(arguments, flags);
  StartFetcher(arguments, "de uurgegevens bij het KNMI ophaalt");
}


records::SeriesResult ScoreFetched(const std::function<records::SeriesResult()>& score,
                                   std::set<std::string>* words) {
  const auto failed = [](const HelperEnd& end) {
    return HelperFailed(end.unsaid, end.needsConfirmation);
  };
  records::SeriesResult result;
  try {
    result = score();
  } catch (const std::exception& error) {
    // What we could not read of a fetcher that failed adds nothing to its
    // own reason.
    ::close(STDIN_FILENO);
    const HelperEnd end = WaitForHelper();
    if (!end.succeeded) throw failed(end);
    if (dynamic_cast<const records::NoColumnLine*>(&error) != nullptr) {
      throw HelperFailed("dagwaarde-ophalen stopte zonder fout, maar gaf geen uurgegevens door");
    }
    throw;
  }
  const HelperEnd end = WaitForHelper();
  if (!end.succeeded) throw failed(end);
  if (words != nullptr) words->insert(end.words.begin(), end.words.end());
  return result;
}

}  // namespace run
