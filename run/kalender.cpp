#include "kalender.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "csv_writer.h"
#include "helper_process.h"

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

}  // namespace run
