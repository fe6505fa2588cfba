#include "reeks_sources.h"

#include <algorithm>
#include <set>

#include "helper_process.h"
#include "tekenaar.h"
#include "knmi_stations.h"
#include "ophalen.h"
#include "parent_report.h"
#include "reeks_check.h"
#include "reeks_odds.h"
#include "thin_result.h"

namespace run {

namespace {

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

// The sources whose records are read as one series: files, or a fetcher's
// record on standard input. What they have in common: the thin result and
// the flaws said, the stations named.
class SeriesSource : public Source {
 public:
  explicit SeriesSource(const plan::RunPlan& plan) : plan_(plan), options_(plan.options) {}

  SourceEnd Score(const ScoredDaySink& sink, const OddsSink&, Terminal& terminal) override {
    Start(terminal);
    summaries::ThinTally thin(options_.variants);
    options_.notice = [&terminal](const std::string& text) { terminal.Say(text); };
    const auto score = [&] {
      return records::ScoreSeries(
          Inputs(), options_,
          [&](const records::DayScore& row) {
            thin.Add(row);
            sink(row, DayOrigin{});
          },
          [&terminal](std::optional<double> share) { terminal.Progress(share); });
    };
    std::set<std::string> told;  // by the fetcher
    const records::SeriesResult result = Fetched() ? ScoreFetched(score, &told) : score();
    terminal.ClearProgress();
    SourceEnd end;
    end.stations = result.stations;
    end.pictureSource = PictureSource(told.count(care::kDefaultModelUsed) > 0);
    Check(result, end);
    if (end.nothingFound) return end;
    for (std::string& line : thin.Lines(result)) end.afterwords.push_back(std::move(line));
    if (result.flawCount > 0) end.afterwords.push_back(FlawReport(result));
    return end;
  }

 protected:
  // Starts the helper, if any, and names the input.
  virtual void Start(Terminal&) {}
  [[nodiscard]] virtual std::vector<std::string> Inputs() const { return {"-"}; }
  [[nodiscard]] virtual bool Fetched() const { return true; }
  [[nodiscard]] virtual std::string PictureSource(bool /*defaultModelUsed*/) const {
    return run::PictureSource(false, {});
  }
  // What the result must hold beyond the rows.
  virtual void Check(const records::SeriesResult&, SourceEnd&) const {}

  [[nodiscard]] FetchFlags Flags(const Terminal& terminal) const {
    return {plan_.refresh, terminal.Shown(), plan_.confirmed, false};
  }

  const plan::RunPlan& plan_;
  records::SeriesOptions options_;
};

class FilesSource : public SeriesSource {
 public:
  using SeriesSource::SeriesSource;

 protected:
  [[nodiscard]] std::vector<std::string> Inputs() const override { return plan_.files; }
  [[nodiscard]] bool Fetched() const override { return false; }
  // A station asked that the input lacks is said; none of them at all
  // writes nothing.
  void Check(const records::SeriesResult& result, SourceEnd& end) const override {
    const std::vector<int>& asked = options_.filter.stations;
    for (int station : asked) {
      if (result.stationsFound.count(station) == 0) {
        end.afterwords.push_back("station " + std::to_string(station) + " komt in de invoer niet voor");
      }
    }
    end.nothingFound = !asked.empty() && end.afterwords.size() == asked.size();
    if (end.nothingFound && asked.size() == 1) end.afterwords.back() += "; niets geschreven";
    if (end.nothingFound && asked.size() > 1) {
      end.afterwords.emplace_back("geen van de gevraagde stations komt in de invoer voor; niets geschreven");
    }
  }
};

class KnmiSource : public SeriesSource {
 public:
  using SeriesSource::SeriesSource;

 protected:
  void Start(Terminal& terminal) override {
    StartFetching(options_.filter, options_.variants, Flags(terminal));
    options_.inputName = "uurgegevens van het KNMI (" +
                         (plan_.allStations ? std::string("alle stations")
                                            : StationsText(options_.filter.stations)) +
                         ", " + records::ShownSpan(*options_.filter.from, *options_.filter.to) + ")";
  }
};

class ForecastSource : public SeriesSource {
 public:
  ForecastSource(const plan::RunPlan& plan, std::chrono::system_clock::time_point started)
      : SeriesSource(plan), started_(started) {}

 protected:
  void Start(Terminal& terminal) override {
    StartForecast(plan_.places, plan_.forecastDays, options_.variants, Flags(terminal));
    options_.inputName = "verwachting van Open-Meteo";
    options_.describeFlaw = ForecastFlawText(plan_.places);
  }
  [[nodiscard]] std::string PictureSource(bool defaultModelUsed) const override {
    const int daysAhead = static_cast<int>(
        (*options_.filter.to - std::chrono::floor<std::chrono::days>(started_)).count());
    return run::PictureSource(true, started_, daysAhead, defaultModelUsed);
  }
  // The fetcher gives every place of a forecast, or fails: a record
  // without one is not what was asked.
  void Check(const records::SeriesResult& result, SourceEnd&) const override {
    for (const plan::PlaceAsked& place : plan_.places) {
      if (result.stationsFound.count(place.number) == 0) {
        throw HelperFailed("dagwaarde-ophalen gaf niet de gevraagde verwachting: " + place.name +
                           " ontbreekt");
      }
    }
  }

 private:
  std::chrono::system_clock::time_point started_;
};

class CheckSource : public Source {
 public:
  explicit CheckSource(const plan::RunPlan& plan) : plan_(plan) {}

  SourceEnd Score(const ScoredDaySink& sink, const OddsSink&, Terminal& terminal) override {
    const CheckedDays checked = CheckForecasts(plan_, sink, terminal);
    SourceEnd end;
    end.pictureSource = "Bron: runs van Open-Meteo (CC BY 4.0), " +
                        ForecastModels(plan_.check.leads - 1, checked.defaultModelUsed) +
                        "; waarnemingen van het KNMI (CC0)";
    end.afterwords = checked.missing;
    return end;
  }

 private:
  const plan::RunPlan& plan_;
};

// The members of the ensemble, each scored as a file.
class OddsSource : public Source {
 public:
  explicit OddsSource(const plan::RunPlan& plan) : plan_(plan) {}

  SourceEnd Score(const ScoredDaySink& sink, const OddsSink&, Terminal& terminal) override {
    const EnsembleDays ensemble = ScoreEnsemble(plan_, sink, terminal);
    SourceEnd end;
    end.modelRun = ensemble.modelRun;
    end.runServedSince = ensemble.runServedSince;
    end.pictureSource = OddsPictureSource(plan_.now, ensemble.modelRun,
                                          ensemble.members.at(plan_.places.front().number));
    end.afterwords = ensemble.afterwords;
    for (std::string& line : ScoreNormals(plan_, sink, terminal)) end.afterwords.push_back(std::move(line));
    return end;
  }

 private:
  const plan::RunPlan& plan_;
};

// The log of the odds, the days observed since and the climate.
class OddsCheckSource : public Source {
 public:
  explicit OddsCheckSource(const plan::RunPlan& plan) : plan_(plan) {}

  SourceEnd Score(const ScoredDaySink& sink, const OddsSink& odds, Terminal& terminal) override {
    const CheckedDays checked = CheckOdds(plan_, sink, odds, terminal);
    SourceEnd end;
    end.nothingFound = checked.nothingToCheck;
    end.pictureSource =
        "Bron: kansen uit het logboek van deze computer (ensemble van het Britse Met Office "
        "via Open-Meteo, CC BY 4.0); waarnemingen en klimaat 1991 t/m 2020 van het KNMI (CC0)";
    end.afterwords = checked.missing;
    return end;
  }

 private:
  const plan::RunPlan& plan_;
};

}  // namespace

std::unique_ptr<Source> MakeSource(const plan::RunPlan& plan, std::chrono::system_clock::time_point started) {
  switch (plan.source) {
    case plan::Mode::kFiles:
      return std::make_unique<FilesSource>(plan);
    case plan::Mode::kFetch:
      return std::make_unique<KnmiSource>(plan);
    case plan::Mode::kForecast:
      return std::make_unique<ForecastSource>(plan, started);
    case plan::Mode::kOdds:
      return std::make_unique<OddsSource>(plan);
    case plan::Mode::kCheck:
      if (plan.odds) return std::make_unique<OddsCheckSource>(plan);
      return std::make_unique<CheckSource>(plan);
  }
  return nullptr;
}

}  // namespace run
