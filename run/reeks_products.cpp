#include "reeks_products.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>

#include "csv_writer.h"
#include "check_lines.h"
#include "day_lines.h"
#include "derivation.h"
#include "forecast_check.h"
#include "tekenaar.h"
#include "odds_lines.h"
#include "odds_log.h"
#include "overview.h"
#include "own_file.h"
#include "period_lines.h"
#include "reeks_maps.h"
#include "thin_result.h"

namespace run {

namespace {

// A line to say, if there is one.
std::vector<std::string> Said(const std::string& line) {
  return line.empty() ? std::vector<std::string>{} : std::vector<std::string>{line};
}

// Where each row's place is, after the other columns, when the run has a
// --plaats (its number is only its place on the command line): the
// degrees, and the name ("Zandvoort", a station's own; empty for degrees).
// Runs of stations alone keep their columns as they were.
constexpr const char* kPlaceColumns = ",breedte,lengte,plaats";
std::map<int, std::string> PlaceFields(const plan::RunPlan& plan) {
  std::map<int, std::string> fields;
  if (std::all_of(plan.places.begin(), plan.places.end(), [](const plan::PlaceAsked& p) { return p.listed; })) {
    return fields;
  }
  for (const plan::PlaceAsked& place : plan.places) {
    std::string name = place.listed ? place.name
                       : plan::IsPlaceName(place.asked) ? place.name.substr(std::string_view("plaats ").size())
                                                        : std::string();
    if (name.find_first_of(",\"") != std::string::npos) {
      std::string quoted = "\"";
      for (const char c : name) quoted.append(c == '"' ? 2 : 1, c);
      name = quoted + '"';
    }
    char degrees[64];
    std::snprintf(degrees, sizeof degrees, ",%.4f,%.4f,", place.latitude, place.longitude);
    fields[place.number] = degrees + name;
  }
  return fields;
}

// A CSV line with its station's place fields (PlaceFields) before its line end.
std::string WithPlace(std::string line, const std::map<int, std::string>& places, int station) {
  if (const auto place = places.find(station); place != places.end() && !line.empty()) {
    line.insert(line.size() - 1, place->second);
  }
  return line;
}

explain::Naming NamingOf(const plan::RunPlan& plan, const SourceEnd& source);

// A row per station, day and variant, streamed as it comes; the scores a
// picture needs kept compact meanwhile. In words, the rows wait for the
// end: the words are in order of variant.
class DayRows : public Product {
 public:
  DayRows(const plan::RunPlan& plan, std::FILE* out, const std::string& outName)
      : plan_(plan), out_(out), csv_(out, outName), keepForPicture_(plan.picture != nullptr) {
    if (std::map<int, std::string> fields = PlaceFields(plan); !fields.empty()) {
      csv_.AddColumns(kPlaceColumns, std::move(fields));
    }
  }

  void Add(const records::DayScore& row, const DayOrigin&) override {
    if (plan_.explain) {
      rows_.push_back(row);
    } else {
      csv_.Write(row);
    }
    if (keepForPicture_) {
      const bool noData = row.missing == records::kNoData || row.missing == records::kNoDataYet;
      pictureRows_.push_back({row.station, row.date, row.variant, row.score, noData, row.costs});
    }
  }
  void WriteCsv() override { csv_.Flush(); }
  void WriteText(const SourceEnd& source) override {
    std::fputs(explain::DayLines(rows_, NamingOf(plan_, source)).c_str(), out_);
  }
  void Draw(const care::OutputFile& picture, const SourceEnd& source) override {
    if (plan_.map) {
      unplaced_ = DrawMaps(picture, DayMaps(pictureRows_, plan_.options.variants, plan_.weekend),
                           MapPlaces(plan_, source.stations), source.pictureSource);
    } else {
      DrawPicture(picture, pictureRows_, source.stations, source.pictureSource, plan_.weekend);
    }
  }
  [[nodiscard]] std::vector<std::string> Afterwords() const override {
    std::vector<std::string> lines = Said(unplaced_);
    if (plan_.map && plan_.picture) {
      for (std::string& line : Said(TownsNote(plan_))) lines.push_back(std::move(line));
    }
    return lines;
  }

 private:
  const plan::RunPlan& plan_;
  std::FILE* out_;
  std::string unplaced_;  // who is not on the map
  records::CsvWriter csv_;
  bool keepForPicture_;
  std::vector<PictureRow> pictureRows_;
  std::vector<records::DayScore> rows_;  // in words: every row, until the end
};

// A row per station, variant and period.
class Overview : public Product {
 public:
  Overview(const plan::RunPlan& plan, std::FILE* out) : plan_(plan), periods_(*plan.period), out_(out) {}

  void Add(const records::DayScore& row, const DayOrigin&) override { periods_.Add(row); }
  void WriteCsv() override {
    rows_ = periods_.Rows();
    std::fprintf(out_, "%s\n", std::string(summaries::PeriodOverview::kHeader).c_str());
    for (const summaries::PeriodRow& row : rows_) std::fputs(summaries::PeriodOverview::Csv(row).c_str(), out_);
  }
  void WriteText(const SourceEnd& source) override {
    rows_ = periods_.Rows();
    std::fputs(explain::PeriodLines(rows_, NamingOf(plan_, source)).c_str(), out_);
  }
  void Draw(const care::OutputFile& picture, const SourceEnd& source) override {
    if (plan_.map) {
      unplaced_ = DrawMaps(picture, PeriodMaps(rows_), MapPlaces(plan_, source.stations),
                           source.pictureSource);
    } else {
      DrawBars(picture, rows_, source.stations, source.pictureSource);
    }
  }
  [[nodiscard]] std::vector<std::string> Afterwords() const override { return Said(unplaced_); }

 private:
  const plan::RunPlan& plan_;
  std::string unplaced_;
  summaries::PeriodOverview periods_;
  std::FILE* out_;
  std::vector<summaries::PeriodRow> rows_;
};

// The forecast's days paired with the observed ones: the summary by lead,
// or the days themselves.
class Check : public Product {
 public:
  Check(const plan::RunPlan& plan, std::FILE* out)
      : plan_(plan), check_(plan.check.from, plan.check.to, plan.check.leads), out_(out) {}

  void Add(const records::DayScore& row, const DayOrigin& origin) override {
    if (origin.lead) {
      check_.AddForecast(row, *origin.lead);
    } else {
      check_.AddObserved(row);
    }
  }
  void WriteCsv() override {
    summary_ = check_.Summary();
    if (plan_.product == plan::ProductKind::kCheckDays) {
      std::fprintf(out_, "%s\n", std::string(summaries::ForecastCheck::kDaysHeader).c_str());
      for (const summaries::CheckDay& day : check_.DayRows()) {
        std::fputs(summaries::ForecastCheck::Csv(day).c_str(), out_);
      }
    } else {
      std::fprintf(out_, "%s\n", std::string(summaries::ForecastCheck::kSummaryHeader).c_str());
      for (const summaries::CheckSummary& row : summary_) std::fputs(summaries::ForecastCheck::Csv(row).c_str(), out_);
    }
  }
  void WriteText(const SourceEnd& source) override {
    summary_ = check_.Summary();
    std::fputs(explain::CheckLines(summary_, plan_.check.from, plan_.check.to, NamingOf(plan_, source)).c_str(),
               out_);
  }
  void Draw(const care::OutputFile& picture, const SourceEnd& source) override {
    DrawCheck(picture, summary_, plan_.places.front().name, plan_.check.from, plan_.check.to,
              source.pictureSource);
  }
  [[nodiscard]] std::vector<std::string> Afterwords() const override {
    if (std::any_of(summary_.begin(), summary_.end(),
                    [](const summaries::CheckSummary& row) { return !row.reference && row.days > 0; })) {
      return {};
    }
    return {"geen enkele dag met zowel een verwachte als een waargenomen dagwaarde; de cijfers "
            "blijven leeg"};
  }

 private:
  const plan::RunPlan& plan_;
  summaries::ForecastCheck check_;
  std::FILE* out_;
  std::vector<summaries::CheckSummary> summary_;
};

// "a, b en c".
std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == names.size() ? " en " : ", ") + names[i];
  }
  return text;
}

// "De Bilt (260)", or a --plaats by its own name.
std::string PlaceName(const plan::RunPlan& plan, int number) {
  for (const plan::PlaceAsked& place : plan.places) {
    if (place.number == number) {
      return place.numbered ? place.name + " (" + std::to_string(number) + ")" : place.name;
    }
  }
  return "station " + std::to_string(number);
}

// The places of the words by the names people know them by (a station's
// number would only take room in the line); the variants asked; the
// sources.
explain::Naming NamingOf(const plan::RunPlan& plan, const SourceEnd& source) {
  explain::Naming naming;
  for (const auto& [number, info] : source.stations) {
    if (!info.name.empty()) naming.places[number] = info.name;
  }
  for (const plan::PlaceAsked& place : plan.places) naming.places[place.number] = place.name;
  naming.variants = plan.options.variants;
  naming.source = source.pictureSource;
  naming.weekend = plan.weekend;
  return naming;
}

// The index of a variant in the order asked.
std::size_t VariantIndex(const plan::RunPlan& plan, scoring::TScoreVariant variant) {
  const auto& variants = plan.options.variants;
  return static_cast<std::size_t>(std::find(variants.begin(), variants.end(), variant) -
                                  variants.begin());
}

constexpr std::array<std::string_view, 12> kMonthNames{"januari", "februari", "maart",     "april",
                                                      "mei",     "juni",     "juli",      "augustus",
                                                      "september", "oktober", "november", "december"};

// Why a month has no normal, of the years of 1991 t/m 2020 that count.
std::string TooFewYears(int years) {
  if (years == 0) return "in 1991 t/m 2020 kreeg geen dag van die maand een dagwaarde";
  return "in 1991 t/m 2020 heeft die maand maar in " + std::to_string(years) +
         " van de 30 jaren genoeg dagen met een dagwaarde; een normaal vraagt er minstens " +
         std::to_string(summaries::kNormalYearsNeeded) + " (richtlijnen van de WMO)";
}

// Per station, day and variant how the members graded it, beside the
// month's normal; the run's rows are kept in the log.
class Odds : public Product {
 public:
  Odds(const plan::RunPlan& plan, std::FILE* out) : plan_(plan), out_(out) {}

  void Add(const records::DayScore& row, const DayOrigin& origin) override {
    if (origin.climate) {
      normals_.Add(row);
      withNormal_.insert(row.station);
      return;
    }
    const std::size_t variant = VariantIndex(plan_, row.variant);
    summaries::DayOdds& day = days_[{row.station, row.date, variant}];
    day.station = row.station;
    day.date = row.date;
    day.variant = row.variant;
    day.grades.Add(row.score);
    if (!summaries::WholeGrade(row.score)) {
      std::vector<std::string>& lacked = lacked_[{row.station, variant}];
      for (std::string& what : row.score == "?" ? std::vector<std::string>{"een waarde binnen bereik"}
                                                : records::LackedQuantities(row.missing)) {
        if (std::find(lacked.begin(), lacked.end(), what) == lacked.end()) lacked.push_back(what);
      }
    }
  }
  void WriteCsv() override {
    const std::map<int, std::string> places = PlaceFields(plan_);
    std::fprintf(out_, "%s%s\n", std::string(summaries::kOddsHeader).c_str(), places.empty() ? "" : kPlaceColumns);
    for (const auto& [key, day] : days_) {
      std::fputs(WithPlace(summaries::OddsCsv(day, Normal(day), NormalYears(day)), places, day.station).c_str(),
                 out_);
    }
  }
  void WriteText(const SourceEnd& source) override {
    std::vector<summaries::DayOdds> odds;
    for (const auto& [key, day] : days_) odds.push_back(day);
    std::fputs(explain::OddsLines(odds, [this](const summaries::DayOdds& day) { return Normal(day); },
                                  NamingOf(plan_, source))
                   .c_str(),
               out_);
  }
  void Draw(const care::OutputFile& picture, const SourceEnd& source) override {
    if (plan_.map) {
      std::vector<summaries::DayOdds> odds;
      for (const auto& [key, day] : days_) odds.push_back(day);
      const MapRows maps =
          ChanceMaps(odds, [this](const summaries::DayOdds& day) { return Normal(day); }, plan_.weekend);
      unplaced_ = DrawMaps(picture, maps, MapPlaces(plan_, source.stations), source.pictureSource);
      return;
    }
    std::vector<OddsToDraw> odds;
    for (const auto& [key, day] : days_) odds.push_back({day, Normal(day), NormalYears(day).value_or(0)});
    DrawOdds(picture, odds, plan_.places.front().name, source.pictureSource, plan_.weekend);
  }
  // The log's folder is there before anything is fetched.
  void Prepare() override {
    const summaries::OddsLogFolder folder = summaries::DefaultOddsLogFolder();
    try {
      if (folder.path.empty()) throw std::runtime_error("geen map voor het logboek (HOME is niet gezet)");
      care::MakeOwnFolders(folder.anchor, folder.path);
    } catch (const std::exception& error) {
      throw std::runtime_error(std::string("kan het logboek van de kansen niet bijwerken: ") +
                               error.what() + "; er is niets geschreven");
    }
  }
  // Every place's file of the log is held before the outputs are put in
  // place, each file once, in the order of their names (so that runs that
  // hold several never wait for each other in a circle): a run killed while
  // it waits for another's turn leaves earlier outputs as they were.
  void Hold() override {
    const summaries::OddsLogFolder folder = summaries::DefaultOddsLogFolder();
    for (const plan::PlaceAsked& place : plan_.places) holds_.try_emplace(LogName(place));
    for (auto& [name, hold] : holds_) {
      try {
        hold.log = std::make_unique<summaries::OddsLogHold>(folder, name);
      } catch (const std::exception& error) {
        hold.why = error.what();
      }
    }
  }
  // Each place's rows are added to its file of the log, once per model run.
  std::vector<std::string> Keep(const SourceEnd& source) override {
    if (holds_.empty()) Hold();
    const summaries::OddsIssue issue{source.modelRun, std::chrono::floor<std::chrono::minutes>(plan_.now),
                                     source.runServedSince};
    std::vector<std::string> lines;
    std::vector<std::string> failed;  // the places whose odds are not in the log
    std::vector<std::string> why;
    for (const plan::PlaceAsked& place : plan_.places) {
      std::vector<summaries::DayOdds> odds;
      for (const auto& [key, day] : days_) {
        if (day.station == place.number) odds.push_back(day);
      }
      FileHold& hold = holds_[LogName(place)];
      summaries::OddsLogAdded added;
      try {
        if (!hold.log) throw std::runtime_error(hold.why);
        added = hold.log->Add(odds, issue);
      } catch (const std::exception& error) {
        // The other places' odds are still added.
        failed.push_back(PlaceName(plan_, place.number));
        why.push_back(error.what());
        continue;
      }
      if (added.held > 0) {
        const std::string run = issue.run ? "van modelrun " + summaries::MadeText(*issue.run) + " UT"
                                          : "van een onbekende modelrun, gevraagd om " +
                                                summaries::MadeText(issue.made) + " UT,";
        lines.push_back(PlaceName(plan_, place.number) + ": " +
                        (added.added == 0 ? "deze kansen " + run
                                          : std::to_string(added.held) + " van de " +
                                                std::to_string(odds.size()) + " dagen en versies " + run) +
                        " stonden al in het logboek; niet opnieuw toegevoegd");
      }
    }
    if (!failed.empty()) {
      std::string text = "de uitvoer is geschreven, maar ";
      if (failed.size() == plan_.places.size()) {
        text += "de kansen staan niet in het logboek: ";
      } else {
        text += "de kansen van " + Listed(failed) + " staan niet in het logboek (die van de " +
                (plan_.places.size() - failed.size() == 1 ? "andere plaats" : "andere plaatsen") +
                " wel): ";
      }
      for (std::size_t i = 0; i < why.size(); ++i) text += (i > 0 ? "; " : "") + why[i];
      throw std::runtime_error(text);
    }
    return lines;
  }
  // Per place and variant: the members without a grade, by day, and what
  // they lack; the days without a normal where the normal's years came.
  [[nodiscard]] std::vector<std::string> Afterwords() const override {
    std::map<std::pair<int, std::size_t>, std::map<std::pair<int, int>, records::DayRuns>> ungraded;
    // By the years that count, fewer than a normal needs.
    std::map<std::pair<int, std::size_t>, std::map<int, records::DayRuns>> withoutNormal;
    // By month, the years of a normal that lacks some.
    std::map<std::pair<int, std::size_t>, std::map<unsigned, int>> fewerYears;
    for (const auto& [key, day] : days_) {
      const std::pair where{day.station, std::get<2>(key)};
      const int lacking = day.grades.members - day.grades.Scored();
      if (lacking > 0) ungraded[where][{lacking, day.grades.members}].Add(day.date);
      if (withNormal_.count(day.station) > 0 && Normal(day) == nullptr) {
        withoutNormal[where][*NormalYears(day)].Add(day.date);
      } else if (Normal(day) != nullptr && *NormalYears(day) < 30) {
        const auto month = static_cast<unsigned>(std::chrono::year_month_day{day.date}.month());
        fewerYears[where][month] = *NormalYears(day);
      }
    }
    std::vector<std::string> lines;
    for (const auto& [where, counts] : ungraded) {
      std::string line = Named(where) + ": leden zonder dagwaarde: ";
      const char* separator = "";
      bool allOfThem = false;
      for (const auto& [count, runs] : counts) {
        const auto [lacking, members] = count;
        line += separator + (lacking == members ? "alle " + std::to_string(members)
                                                : std::to_string(lacking) + " van de " +
                                                      std::to_string(members)) +
                " op " + runs.Text();
        allOfThem = allOfThem || lacking == members;
        separator = ", ";
      }
      line += "; ze missen ";
      const std::vector<std::string>& lacked = lacked_.at(where);
      for (std::size_t i = 0; i < lacked.size(); ++i) {
        line += (i == 0 ? "" : i + 1 == lacked.size() ? " en " : ", ") + lacked[i];
      }
      if (allOfThem) line += "; waar alle leden missen, blijven de kansen leeg";
      lines.push_back(line);
    }
    for (const auto& [where, months] : fewerYears) {
      for (const auto& [month, years] : months) {
        lines.push_back(Named(where) + ": de normaal van " + std::string(kMonthNames[month - 1]) + " rust op " +
                        std::to_string(years) + " van de 30 jaren van 1991 t/m 2020");
      }
    }
    for (const auto& [where, byYears] : withoutNormal) {
      for (const auto& [years, runs] : byYears) {
        lines.push_back(Named(where) + ": geen normaal op " + runs.Text() + "; " + TooFewYears(years));
      }
    }
    if (!unplaced_.empty()) lines.push_back(unplaced_);
    if (plan_.map && plan_.picture && !TownsNote(plan_).empty()) lines.push_back(TownsNote(plan_));
    return lines;
  }

 private:
  // The file of the log a place's odds go to.
  static std::string LogName(const plan::PlaceAsked& place) {
    return place.listed ? summaries::OddsLogName(place.number)
                        : summaries::OddsLogName(place.latitude, place.longitude);
  }
  struct FileHold {
    std::unique_ptr<summaries::OddsLogHold> log;
    std::string why;  // without a hold: why not
  };
  std::map<std::string, FileHold> holds_;  // by file name

  const summaries::GradeCounts* Normal(const summaries::DayOdds& day) const {
    return normals_.Of(day.station, day.variant, day.date);
  }
  // The years of the normal's period that count for the day's month; none
  // when the normal's days did not come.
  std::optional<int> NormalYears(const summaries::DayOdds& day) const {
    if (withNormal_.count(day.station) == 0) return std::nullopt;
    return normals_.Years(day.station, day.variant, day.date);
  }
  // "De Bilt (260), NMB-versie".
  std::string Named(const std::pair<int, std::size_t>& where) const {
    return PlaceName(plan_, where.first) + ", " +
           summaries::VariantName(plan_.options.variants[where.second]);
  }

  const plan::RunPlan& plan_;
  std::FILE* out_;
  std::map<std::tuple<int, std::chrono::sys_days, std::size_t>, summaries::DayOdds> days_;
  // Per place and variant, what the members without a grade lack.
  std::map<std::pair<int, std::size_t>, std::vector<std::string>> lacked_;
  summaries::MonthNormals normals_;
  std::set<int> withNormal_;  // the places whose normal's years came
  std::string unplaced_;      // who is not on the map
};

// How good the odds in the log were, beside the climate and "gisteren":
// the summary by lead, or the days themselves.
class OddsCheck : public Product {
 public:
  OddsCheck(const plan::RunPlan& plan, std::FILE* out)
      : plan_(plan),
        check_(Stations(plan), plan.options.variants, plan.check.from, plan.check.to,
               plan.check.leads),
        out_(out) {}

  void Add(const records::DayScore& row, const DayOrigin& origin) override {
    if (origin.climate) {
      check_.AddClimate(row);
    } else {
      check_.AddObserved(row);
    }
  }
  void AddOdds(const summaries::LoggedOdds& logged) override { check_.AddOdds(logged); }
  void WriteCsv() override {
    summary_ = check_.Summary();
    const std::map<int, std::string> places = PlaceFields(plan_);
    const char* placeColumns = places.empty() ? "" : kPlaceColumns;
    if (plan_.product == plan::ProductKind::kOddsCheckDays) {
      std::fprintf(out_, "%s%s\n", std::string(summaries::OddsCheck::kDaysHeader).c_str(), placeColumns);
      for (const summaries::OddsCheckDay& day : check_.Days())
        std::fputs(WithPlace(summaries::OddsCheck::Csv(day), places, day.station).c_str(), out_);
    } else {
      std::fprintf(out_, "%s%s\n", std::string(summaries::OddsCheck::kSummaryHeader).c_str(), placeColumns);
      for (const summaries::OddsSummary& row : summary_)
        std::fputs(WithPlace(summaries::OddsCheck::Csv(row), places, row.station).c_str(), out_);
    }
  }
  void WriteText(const SourceEnd& source) override {
    summary_ = check_.Summary();
    std::fputs(
        explain::OddsCheckLines(summary_, plan_.check.from, plan_.check.to, NamingOf(plan_, source)).c_str(),
        out_);
  }
  void Draw(const care::OutputFile& picture, const SourceEnd& source) override {
    DrawOddsCheck(picture, summary_, plan_.places.front().name, plan_.check.from, plan_.check.to,
                  source.pictureSource);
  }
  // The days without odds in the log, and a check without a single day.
  [[nodiscard]] std::vector<std::string> Afterwords() const override {
    std::vector<std::string> lines;
    // Per station and lead; the variants named only where their days differ
    // (a run logs every variant asked).
    std::map<std::pair<int, int>, std::map<std::string, std::vector<scoring::TScoreVariant>>>
        missing;
    for (const auto& [station, variant, lead, runs] : check_.DaysWithoutOdds()) {
      missing[{station, lead}][runs.Text()].push_back(variant);
    }
    for (const auto& [where, texts] : missing) {
      const auto [station, lead] = where;
      for (const auto& [text, variants] : texts) {
        std::string line = PlaceName(plan_, station);
        if (variants.size() < plan_.options.variants.size()) {
          for (const scoring::TScoreVariant variant : variants)
            line += ", " + summaries::VariantName(variant);
        }
        lines.push_back(line + ", " + std::to_string(lead) + (lead == 1 ? " dag" : " dagen") +
                        " vooruit: geen kansen in het logboek op " + text);
      }
    }
    for (const auto& [station, variant] : check_.WithoutClimate()) {
      lines.push_back(
          PlaceName(plan_, station) + ", " + summaries::VariantName(variant) +
          ": geen dagwaarden in 1991 t/m 2020 in de maanden van --van t/m --tot, dus geen klimaat");
    }
    if (!check_.DaysWithoutOdds().empty()) {
      lines.emplace_back(
          "het logboek heeft alleen de kansen van de keren dat dagwaarde-reeks --kansen op deze "
          "computer draaide");
    }
    // Per station: leads with days checked, but too few to trust.
    std::map<int, std::pair<int, int>> few;  // the fewest and most days
    for (const summaries::OddsSummary& row : summary_) {
      if (row.source != summaries::OddsSource::kOdds || row.days == 0 ||
          row.days >= summaries::kTrustedDays) {
        continue;
      }
      const auto [at, added] = few.try_emplace(row.station, row.days, row.days);
      at->second = {std::min(at->second.first, row.days), std::max(at->second.second, row.days)};
    }
    for (const auto& [station, days] : few) {
      lines.push_back(PlaceName(plan_, station) + ": " +
                      (days.first == days.second
                           ? std::to_string(days.first)
                           : std::to_string(days.first) + " tot " + std::to_string(days.second)) +
                      (days.second == 1 ? " dag" : " dagen") + " getoetst per dag vooruit; minder dan " +
                      std::to_string(summaries::kTrustedDays) +
                      " is te weinig om op te vertrouwen");
    }
    if (std::none_of(summary_.begin(), summary_.end(),
                     [](const summaries::OddsSummary& row) { return row.days > 0; })) {
      lines.emplace_back(
          "geen enkele dag met kansen, een waargenomen dagwaarde, die van de dag voor de "
          "kansen en een klimaat; de cijfers blijven leeg");
    }
    return lines;
  }

 private:
  static std::vector<int> Stations(const plan::RunPlan& plan) {
    std::vector<int> stations;
    for (const plan::PlaceAsked& place : plan.places) stations.push_back(place.number);
    return stations;
  }

  const plan::RunPlan& plan_;
  summaries::OddsCheck check_;
  std::FILE* out_;
  std::vector<summaries::OddsSummary> summary_;
};

}  // namespace

std::unique_ptr<Product> MakeProduct(const plan::RunPlan& plan, std::FILE* out,
                                           const std::string& outName) {
  switch (plan.product) {
    case plan::ProductKind::kDayRows:
      return std::make_unique<DayRows>(plan, out, outName);
    case plan::ProductKind::kOverview:
      return std::make_unique<Overview>(plan, out);
    case plan::ProductKind::kCheckSummary:
    case plan::ProductKind::kCheckDays:
      return std::make_unique<Check>(plan, out);
    case plan::ProductKind::kOdds:
      return std::make_unique<Odds>(plan, out);
    case plan::ProductKind::kOddsCheckSummary:
    case plan::ProductKind::kOddsCheckDays:
      return std::make_unique<OddsCheck>(plan, out);
  }
  return nullptr;
}

}  // namespace run
