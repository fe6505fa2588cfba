#include "tekenaar.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "csv_writer.h"
#include "drawer_rows.h"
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

// A row's fields, by the table's order.
template <std::size_t N>
using Fields = std::array<std::string, N>;

// Hands `rows` to the drawer under `table`'s header, each row a line of
// the fields `fill(row, fields)` set by name, the others left empty.
template <std::size_t N, typename Rows, typename Fill>
void HandRows(const care::OutputFile& picture, std::vector<std::string> arguments,
              const summaries::DrawerRow<N>& table, const Rows& rows, const Fill& fill,
              const std::string& source) {
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  for (const auto& row : rows) {
    std::array<std::string, N> fields;
    fill(row, fields);
    lines.push_back(table.Line(fields));
  }
  HandToDrawer(picture, std::move(arguments), table.Header(), lines, source);
}

}  // namespace

void HandToDrawer(const care::OutputFile& picture, std::vector<std::string> arguments,
                  const std::string& header, const std::vector<std::string>& rows, const std::string& source) {
  arguments.insert(arguments.begin(), picture.TemporaryPath());
  arguments.insert(arguments.end(),
                   {"--rijen", std::to_string(rows.size()), "--doel", picture.Path(), "--bron", source});
  const int pipe = StartHelper(HelperPath("dagwaarde-tekenaar", "het plaatje tekent"), arguments, STDIN_FILENO);
  {
    const HelperPipeGuard guard;
    std::FILE* to = ::fdopen(pipe, "w");
    std::fprintf(to, "%s\n", header.c_str());
    for (const std::string& row : rows) std::fputs(row.c_str(), to);
    std::fclose(to);
  }
  const HelperEnd end = WaitForHelper();
  if (!end.succeeded) {
    throw HelperFailed(end.unsaid.empty() ? "" : end.unsaid + "; het plaatje is niet gemaakt");
  }
  const std::string fault = PictureFault(picture.TemporaryPath());
  if (!fault.empty()) {
    throw HelperFailed("dagwaarde-tekenaar stopte zonder fout, maar gaf geen plaatje (" + fault +
                       "); " + picture.Path() + " is niet gemaakt");
  }
}

// Hands the scores to the drawing program, which writes `picture`'s
// temporary file, and waits for it.
void DrawPicture(const care::OutputFile& picture, const std::vector<PictureRow>& rows,
                 const std::map<int, records::StationInfo>& stations, const std::string& source,
                 bool weekend) {
  if (rows.empty()) throw std::runtime_error("geen dagen om te tekenen");
  if (std::any_of(rows.begin(), rows.end(),
                  [&](const PictureRow& row) { return row.station != rows.front().station; })) {
    throw std::runtime_error("een plaatje toont één station; kies er één met --station");
  }
  const auto station = stations.find(rows.front().station);
  const std::string name = station == stations.end() ? "" : station->second.name;
  std::vector<std::string> arguments{"--naam", name};
  if (weekend) arguments.emplace_back("--weekend");
  using summaries::kDayRow;
  HandRows(picture, arguments, kDayRow, rows, [](const PictureRow& row, Fields<kDayRow.names.size()>& fields) {
    fields[kDayRow["station"]] = std::to_string(row.station);
    fields[kDayRow["datum"]] = records::ShownDate(row.date);
    fields[kDayRow["versie"]] = records::VariantCode(row.variant);
    // "-": a gap in the record, told apart from a day that lacks a value.
    fields[kDayRow["dagwaarde"]] = row.noData && row.score.empty() ? "-" : row.score;
    if (row.costs) {
      constexpr std::array kCostAt{kDayRow["aftrek_nbw"], kDayRow["aftrek_wind"], kDayRow["aftrek_neerslag"],
                                   kDayRow["aftrek_mist"]};
      for (const scoring::Slot slot : scoring::kSlots) fields[kCostAt[slot]] = std::to_string((*row.costs)[slot]);
    }
  }, source);
}


// Hands the periods' means to the drawing program, which draws them as bars.
void DrawBars(const care::OutputFile& picture, const std::vector<summaries::PeriodRow>& rows,
              const std::map<int, records::StationInfo>& stations, const std::string& source) {
  if (rows.empty()) throw std::runtime_error("geen periodes om te tekenen");
  if (std::any_of(rows.begin(), rows.end(),
                  [&](const summaries::PeriodRow& row) { return row.station != rows.front().station; })) {
    throw std::runtime_error("een plaatje toont één station; kies er één met --station");
  }
  using summaries::kBarRow;
  HandRows(picture,
           {"--staven", "--station", std::to_string(rows.front().station), "--naam",
            StationName(rows.front().station, stations)},
           kBarRow, rows, [](const summaries::PeriodRow& row, Fields<kBarRow.names.size()>& fields) {
             fields[kBarRow["versie"]] = records::VariantCode(row.variant);
             fields[kBarRow["periode"]] = row.period;
             fields[kBarRow["gemiddelde"]] = row.mean;
             fields[kBarRow["precies"]] = row.preciseMean;
             fields[kBarRow["rang"]] = row.rank ? std::to_string(*row.rank) : "";
             fields[kBarRow["van"]] = row.ranked ? std::to_string(*row.ranked) : "";
           }, source);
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
  using summaries::kCheckRow;
  HandRows(picture,
           {"--toets", "--station", std::to_string(rows.front().station), "--naam", stationName, "--van",
            records::ShownDate(from), "--tot", records::ShownDate(to)},
           kCheckRow, rows, [](const summaries::CheckSummary& row, Fields<kCheckRow.names.size()>& fields) {
             fields[kCheckRow["versie"]] = records::VariantCode(row.variant);
             fields[kCheckRow["vooruit"]] = std::to_string(row.lead);
             fields[kCheckRow["bron"]] = row.reference ? "gisteren" : "verwachting";
             fields[kCheckRow["dagen"]] = std::to_string(row.days);
             fields[kCheckRow["gelijk"]] = row.equal;
             fields[kCheckRow["binnen_1"]] = row.withinOne;
           }, source);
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
              const std::string& stationName, const std::string& source, bool weekend) {
  if (odds.empty()) throw std::runtime_error("geen dagen om te tekenen");
  std::vector<std::string> arguments{"--kansen", "--station", std::to_string(odds.front().odds.station), "--naam",
                                     stationName};
  if (weekend) arguments.emplace_back("--weekend");
  using summaries::kOddsRow;
  HandRows(picture, arguments, kOddsRow, odds, [](const OddsToDraw& toDraw, Fields<kOddsRow.names.size()>& fields) {
    const auto& [day, normal, years] = toDraw;
    fields[kOddsRow["versie"]] = records::VariantCode(day.variant);
    fields[kOddsRow["datum"]] = records::ShownDate(day.date);
    fields[kOddsRow["leden"]] = std::to_string(day.grades.members);
    // The ten counts, then the normal's ten, each in grade order.
    for (std::size_t g = 0; g < 10; ++g) {
      fields[kOddsRow["aantal_1"] + g] = std::to_string(day.grades.of[g]);
      if (normal != nullptr) fields[kOddsRow["normaal_1"] + g] = std::to_string(normal->of[g]);
    }
    if (normal != nullptr) fields[kOddsRow["normaal_jaren"]] = std::to_string(years);
  }, source);
}

void DrawOddsCheck(const care::OutputFile& picture,
                   const std::vector<summaries::OddsSummary>& rows, const std::string& stationName,
                   std::chrono::sys_days from, std::chrono::sys_days to,
                   const std::string& source) {
  if (rows.empty()) throw std::runtime_error("geen cijfers om te tekenen");
  using summaries::kOddsCheckRow;
  HandRows(picture,
           {"--toets", "--kansen", "--station", std::to_string(rows.front().station), "--naam", stationName,
            "--van", records::ShownDate(from), "--tot", records::ShownDate(to)},
           kOddsCheckRow, rows, [](const summaries::OddsSummary& row, Fields<kOddsCheckRow.names.size()>& fields) {
             fields[kOddsCheckRow["versie"]] = records::VariantCode(row.variant);
             fields[kOddsCheckRow["vooruit"]] = std::to_string(row.lead);
             fields[kOddsCheckRow["bron"]] = summaries::OddsSourceName(row.source);
             fields[kOddsCheckRow["dagen"]] = std::to_string(row.days);
             fields[kOddsCheckRow["rps"]] = row.rps ? summaries::ThreeDecimals(*row.rps) : "";
             fields[kOddsCheckRow["brier_7"]] = row.brier ? summaries::ThreeDecimals(*row.brier) : "";
             fields[kOddsCheckRow["beter_dan_klimaat"]] =
                 row.betterThanClimate ? std::to_string(*row.betterThanClimate) : "";
           }, source);
}

}  // namespace run
