// How good the odds were: for each day of a window and each lead, the odds
// last made that many days before the day, scored against the grade
// observed, beside two references anyone could have given: the station's
// climate (its grades in the day's calendar month, 1991 t/m 2020) and
// "gisteren" (all weight on the grade of the last day known when the odds
// were made). All three are scored on the same days.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "day_runs.h"
#include "odds.h"
#include "series.h"

namespace summaries {

// Odds as the log keeps them, for `date`: from the ensemble's model run
// `run` (UT; none when the service could not say which), asked at `made`.
struct LoggedOdds {
  std::optional<std::chrono::sys_time<std::chrono::minutes>> run;
  std::chrono::sys_time<std::chrono::minutes> made;
  DayOdds odds;

  // When the odds were issued: the model run, else the time of asking.
  [[nodiscard]] std::chrono::sys_time<std::chrono::minutes> Issued() const {
    return run ? *run : made;
  }
};

enum class OddsSource { kOdds, kClimate, kYesterday };
// "kansen", "klimaat", "gisteren".
[[nodiscard]] std::string_view OddsSourceName(OddsSource source);

struct OddsSummary {
  int station = 0;
  scoring::TScoreVariant variant = scoring::TScoreVariant::svNMB;
  int lead = 0;
  OddsSource source = OddsSource::kOdds;
  int days = 0;
  std::optional<double> rps;  // means; none when days is 0
  std::optional<double> brier;
  std::optional<int> betterThanClimate;  // beter_dan_klimaat, BetterThanClimate
};

// Fewer days than these at a lead are too few to trust its figures: with
// fewer than a month of days, one odd day can swing the skill against the
// climate by tens of percents.
inline constexpr int kTrustedDays = 30;

// The skill against the climate on the same days, in whole percents from
// the rps as the summary writes them (three decimals), so that anyone can
// redo it from the CSV: 1 - rps / rps of klimaat; none when either is
// missing or the climate's is 0.000.
[[nodiscard]] std::optional<int> BetterThanClimate(const OddsSummary& row,
                                                   const OddsSummary& climate);

// A day with odds in the log, beside what was observed.
struct OddsCheckDay {
  int station = 0;
  scoring::TScoreVariant variant = scoring::TScoreVariant::svNMB;
  std::chrono::sys_days date;
  int lead = 0;
  std::chrono::sys_time<std::chrono::minutes> made;
  std::optional<std::chrono::sys_time<std::chrono::minutes>> run;
  GradeCounts grades;
  std::string observed;  // the observed day's score: "7", "?" or empty
  // The day's rps of the odds and of the climate; none without a graded
  // member, an observed grade or a climate.
  std::optional<double> rps;
  std::optional<double> rpsClimate;
};

class OddsCheck {
 public:
  static constexpr std::string_view kSummaryHeader =
      "station,versie,vooruit,bron,dagen,rps,brier_7,beter_dan_klimaat";
  static constexpr std::string_view kDaysHeader =
      "station,versie,datum,vooruit,gemaakt,gescoord,mediaan,kans_7_of_hoger,waargenomen,run,rps,"
      "rps_klimaat";

  OddsCheck(std::vector<int> stations, std::vector<scoring::TScoreVariant> variants,
            std::chrono::sys_days from, std::chrono::sys_days to, int leads);

  void AddOdds(const LoggedOdds& logged);
  // A day observed in or just before the window.
  void AddObserved(const records::DayScore& row);
  // A day of the climate's years; others are passed over.
  void AddClimate(const records::DayScore& row);

  // Per station, variant, lead and source (kansen, klimaat, gisteren).
  [[nodiscard]] std::vector<OddsSummary> Summary() const;
  // Per station, variant, day and lead with odds in the log.
  [[nodiscard]] std::vector<OddsCheckDay> Days() const;
  // Per station, variant and lead, the days of the window without odds.
  [[nodiscard]] std::vector<std::tuple<int, scoring::TScoreVariant, int, records::DayRuns>> DaysWithoutOdds()
      const;

  // The stations and variants without a climate on any day of the window.
  [[nodiscard]] std::vector<std::pair<int, scoring::TScoreVariant>> WithoutClimate() const;

  [[nodiscard]] static std::string Csv(const OddsSummary& row);
  [[nodiscard]] static std::string Csv(const OddsCheckDay& day);

 private:
  using Key = std::tuple<int, scoring::TScoreVariant, std::chrono::sys_days>;
  [[nodiscard]] const LoggedOdds* OddsFor(int station, scoring::TScoreVariant variant,
                                          std::chrono::sys_days date, int lead) const;
  [[nodiscard]] std::optional<int> Observed(int station, scoring::TScoreVariant variant,
                                            std::chrono::sys_days date) const;

  std::vector<int> stations_;
  std::vector<scoring::TScoreVariant> variants_;
  std::chrono::sys_days from_;
  std::chrono::sys_days to_;
  int leads_;
  // Per station, variant, day and lead: the odds last issued on the lead's
  // day (the model run initialised then, else the time of asking).
  std::map<std::tuple<int, scoring::TScoreVariant, std::chrono::sys_days, int>, LoggedOdds> odds_;
  std::map<Key, std::string> observed_;
  MonthNormals climate_;
};

// "2026-12-16 02:00", as the log and the CSV write the hour odds were made.
[[nodiscard]] std::string MadeText(std::chrono::sys_time<std::chrono::minutes> made);
// Reads MadeText's form; none for anything else.
[[nodiscard]] std::optional<std::chrono::sys_time<std::chrono::minutes>> ParseMade(
    std::string_view text);

}  // namespace summaries
