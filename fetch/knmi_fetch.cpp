#include "knmi_fetch.h"

#include <algorithm>
#include <map>
#include <set>

#include "forecast_source.h"
#include "knmi_answer.h"
#include "patient_request.h"

namespace fetch {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

constexpr int kHoursInDay = 24;

// "2024-06-01", as the command line takes dates.

// `held` without the days of `range`.
std::vector<DayRange> Without(const std::vector<DayRange>& held, DayRange range) {
  std::vector<DayRange> rest;
  for (const DayRange& run : held) {
    if (run.last < range.first || run.first > range.last) {
      rest.push_back(run);
      continue;
    }
    if (run.first < range.first) rest.push_back({run.first, range.first - days{1}});
    if (run.last > range.last) rest.push_back({range.last + days{1}, run.last});
  }
  return rest;
}

// The days of `years` in options' months, in order.
std::vector<DayRange> MonthsOfYears(const std::vector<DayRange>& years, const std::vector<unsigned>& months) {
  std::vector<DayRange> parts;
  for (const DayRange& year : years) {
    const std::chrono::year y = std::chrono::year_month_day{year.first}.year();
    for (unsigned m = 1; m <= 12; ++m) {
      if (std::find(months.begin(), months.end(), m) == months.end()) continue;
      const DayRange month{sys_days{y / std::chrono::month{m} / 1},
                           sys_days{y / std::chrono::month{m} / std::chrono::last}};
      if (month.last < year.first || month.first > year.last) continue;
      parts.push_back({std::max(month.first, year.first), std::min(month.last, year.last)});
    }
  }
  return parts;
}

// One station's days within one year, and the runs of them to ask for.
struct Piece {
  int station = 0;
  int year = 0;
  DayRange wanted;
  std::vector<DayRange> lacking;
};

using DayLines = std::map<sys_days, std::vector<std::string>>;

class Fetch {
 public:
  Fetch(const FetchOptions& options, const HourlyCache& cache, const Post& post,
        const FetchProgress& progress)
      : options_(options), cache_(cache), post_(post), progress_(progress),
        lastFinal_(options.today - kCorrectionDays - days{1}) {}

  void Run(std::FILE* out) {
    Plan();
    const std::vector<Request> seasons = SeasonRequests();
    std::map<int, std::vector<std::size_t>> byYear;  // the other pieces of each year
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      if (!inSeason_.contains(i)) byYear[pieces_[i].year].push_back(i);
    }
    total_ = seasons.size();
    for (const auto& [year, pieces] : byYear) total_ += Requests(pieces).size();
    CheckRequestCount(total_, options_.confirmed, "het KNMI", {}, false, options_.purpose);
    // A month of all years or a year at a time, so that only that much is
    // held at once.
    for (const Request& request : seasons) FetchSeason(request);
    for (const auto& [year, pieces] : byYear) FetchYear(pieces);
    Write(out);
  }

 private:
  void Plan() {
    // Before KNMI's archive begins there is nothing to ask for.
    const DayRange period{std::max(options_.period.first, kFirstHourlyDay), options_.period.last};
    std::vector<int> stations = options_.stations;
    std::sort(stations.begin(), stations.end());
    stations.erase(std::unique(stations.begin(), stations.end()), stations.end());
    std::vector<DayRange> parts = SplitByYear(period);
    if (!options_.months.empty()) parts = MonthsOfYears(parts, options_.months);
    for (int station : stations) {
      for (const DayRange& part : parts) {
        Piece piece{station, static_cast<int>(std::chrono::year_month_day{part.first}.year()),
                    part, {}};
        const CachedYear cached = cache_.Load(station, piece.year);
        if (cached.damaged) {
          Notice(cache_.Path(station, piece.year) + ": " +
                 (cached.why.empty() ? "onvolledig of beschadigd" : cached.why) + "; opnieuw gevraagd");
        }
        NoteHeader(station, cached.stationLine, cached.columnLine);
        piece.lacking = options_.refresh ? std::vector{part} : Lacking(part, cached.held);
        pieces_.push_back(std::move(piece));
      }
    }
  }

  void NoteHeader(int station, const std::string& stationLine, const std::string& columnLine) {
    if (!stationLine.empty()) stationLines_[station] = stationLine;
    if (columnLine_.empty()) columnLine_ = columnLine;
  }

  // One request: the stations that lack the same run of days; in season,
  // the same month of every year from run.first's to run.last's.
  struct Request {
    DayRange run;
    std::vector<int> stations;
    bool inSeason = false;
  };

  // Per month asked: the stations that lack the whole month in every year,
  // up to kStationsPerRequest a request. February only when the last year
  // is a leap year, so that every year's 29th is within the season.
  [[nodiscard]] std::vector<Request> SeasonRequests() {
    std::map<unsigned, std::map<int, std::vector<std::size_t>>> byMonth;  // month, station: pieces
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      const std::chrono::year_month_day first{pieces_[i].wanted.first};
      byMonth[static_cast<unsigned>(first.month())][pieces_[i].station].push_back(i);
    }
    std::vector<Request> requests;
    for (const auto& [month, stations] : options_.months.empty() ? decltype(byMonth){} : byMonth) {
      std::vector<int> lacking;
      DayRange run{};
      for (const auto& [station, pieces] : stations) {
        const bool whole = std::all_of(pieces.begin(), pieces.end(), [&](std::size_t i) {
          const Piece& piece = pieces_[i];
          const std::chrono::year_month_day first{piece.wanted.first};
          const std::chrono::year_month_day last{piece.wanted.last};
          return first.day() == std::chrono::day{1} &&
                 std::chrono::year_month_day_last{last.year(), std::chrono::month_day_last{last.month()}}.day() ==
                     last.day() &&
                 piece.lacking.size() == 1 && piece.lacking.front().first == piece.wanted.first &&
                 piece.lacking.front().last == piece.wanted.last;
        });
        const std::chrono::year_month_day end{pieces_[pieces.back()].wanted.last};
        if (!whole || (month == 2 && !end.year().is_leap())) continue;
        lacking.push_back(station);
        run = {pieces_[pieces.front()].wanted.first, pieces_[pieces.back()].wanted.last};
        for (const std::size_t i : pieces) inSeason_.insert(i);
      }
      for (std::size_t from = 0; from < lacking.size(); from += kStationsPerRequest) {
        requests.push_back({run,
                            std::vector<int>(lacking.begin() + static_cast<std::ptrdiff_t>(from),
                                             lacking.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                   lacking.size(), from + kStationsPerRequest))),
                            true});
      }
    }
    return requests;
  }

  // One month of every year for the stations: each station's answer shared
  // out over its pieces of that month.
  void FetchSeason(const Request& request) {
    std::map<int, KnmiAnswer> answers = Ask(request.stations, request.run, true);
    if (progress_) progress_(++done_, total_);
    const unsigned month = static_cast<unsigned>(std::chrono::year_month_day{request.run.first}.month());
    for (auto& [station, answer] : answers) {
      std::size_t placed = 0;
      for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        if (piece.station != station || !inSeason_.contains(i) ||
            static_cast<unsigned>(std::chrono::year_month_day{piece.wanted.first}.month()) != month) {
          continue;
        }
        KnmiAnswer part{answer.stationLine, answer.columnLine, {}};
        for (auto at = answer.days.lower_bound(piece.wanted.first);
             at != answer.days.end() && at->first <= piece.wanted.last; ++at) {
          part.days.insert(*at);
        }
        placed += part.days.size();
        std::vector<std::pair<DayRange, KnmiAnswer>> mine;
        mine.emplace_back(piece.wanted, std::move(part));
        FetchPiece(piece, mine);
      }
      if (placed != answer.days.size()) {
        throw FetchError("ophalen bij het KNMI mislukt (station " + std::to_string(station) +
                             "): het antwoord bevat dagen buiten de gevraagde maand",
                         false);
      }
    }
  }
  // The requests for `pieces` of one year: stations lacking the same days
  // asked together, up to kStationsPerRequest.
  [[nodiscard]] std::vector<Request> Requests(const std::vector<std::size_t>& pieces) const {
    std::map<std::pair<sys_days, sys_days>, std::vector<int>> byRun;
    for (const std::size_t i : pieces) {
      for (const DayRange& run : pieces_[i].lacking) byRun[{run.first, run.last}].push_back(pieces_[i].station);
    }
    std::vector<Request> requests;
    for (const auto& [run, stations] : byRun) {
      for (std::size_t from = 0; from < stations.size(); from += kStationsPerRequest) {
        requests.push_back(
            {{run.first, run.second},
             std::vector<int>(stations.begin() + static_cast<std::ptrdiff_t>(from),
                              stations.begin() + static_cast<std::ptrdiff_t>(
                                                     std::min(stations.size(), from + kStationsPerRequest)))});
      }
    }
    return requests;
  }

  void FetchYear(const std::vector<std::size_t>& pieces) {
    std::map<int, std::vector<std::pair<DayRange, KnmiAnswer>>> answers;  // by station
    for (const Request& request : Requests(pieces)) {
      for (auto& [station, answer] : Ask(request.stations, request.run, false)) {
        answers[station].emplace_back(request.run, std::move(answer));
      }
      if (progress_) progress_(++done_, total_);
    }
    for (const std::size_t i : pieces) FetchPiece(pieces_[i], answers[pieces_[i].station]);
  }

  void FetchPiece(const Piece& piece, std::vector<std::pair<DayRange, KnmiAnswer>>& answers) {
    if (piece.lacking.empty()) return;
    CachedYear cached = cache_.Load(piece.station, piece.year);
    bool changed = !cached.held.empty();  // then even holding less is news
    for (auto& [run, answer] : answers) {
      NoteHeader(piece.station, answer.stationLine, answer.columnLine);
      if (!cached.columnLine.empty() &&
          ColumnNames(cached.columnLine) != ColumnNames(answer.columnLine)) {
        cached = {};  // kept under other columns: start the year afresh
      }
      // Whole days that will not change any more are kept; the others
      // (recent, or some hours still missing) serve this run only.
      std::vector<DayRange> held = Without(cached.held, run);
      for (sys_days day = run.first; day <= run.last; day += days{1}) cached.days.erase(day);
      for (auto& [day, lines] : answer.days) {
        if (day <= lastFinal_ && lines.size() == kHoursInDay) {
          held.push_back({day, day});
          cached.days[day] = std::move(lines);
        } else {
          fresh_[piece.station][day] = std::move(lines);
        }
      }
      cached.held = Joined(std::move(held));
      cached.columnLine = answer.columnLine;
      if (!answer.stationLine.empty()) cached.stationLine = answer.stationLine;
      changed = changed || !cached.held.empty();
    }
    if (!changed) return;
    if (!cacheUnwritable_ && cache_.Enabled()) {
      try {
        cache_.Store(piece.station, piece.year, cached);
        return;
      } catch (const std::exception& error) {
        cacheUnwritable_ = true;
        Notice(std::string("kan de cache niet bijwerken (") + error.what() +
               "); deze keer zonder cache");
      }
    }
    // Not on disk (no cache, or one that cannot be written): the kept days
    // serve this run from memory.
    for (auto& [day, lines] : cached.days) fresh_[piece.station].try_emplace(day, std::move(lines));
  }

  void Notice(const std::string& text) const {
    if (options_.notice) options_.notice(text);
  }

  std::map<int, KnmiAnswer> Ask(const std::vector<int>& stations, DayRange run, bool inSeason) {
    const std::string form = FormFields(stations, run, options_.columns, inSeason);
    Patience patience;
    patience.attempts = options_.attempts;
    patience.firstPause = options_.firstPause;
    patience.waiting = options_.waiting;
    std::map<int, KnmiAnswer> read;
    try {
      // An answer that does not read whole is asked again like a dropped one.
      (void)AskPatiently(
          [&] {
            HttpAnswer answer = post_(form);
            if (answer.status == 200) read = ReadAnswers(answer.body, stations, run, options_.columns);
            return answer;
          },
          [](long status) { return status == 200; }, "het KNMI", patience);
    } catch (const FetchError& error) {
      throw FetchError("ophalen bij het KNMI mislukt (" +
                           std::string(stations.size() == 1 ? "station " : "stations ") +
                           StationsText(stations) + ", " + records::ShownSpan(run.first, run.last) + (inSeason ? ", alleen die maand van elk jaar" : "") +
                           "): " + error.what(),
                       false);
    }
    return read;
  }

  void Write(std::FILE* out) {
    std::fputs("# BRON: KONINKLIJK NEDERLANDS METEOROLOGISCH INSTITUUT (KNMI)\n", out);
    for (const auto& [station, line] : stationLines_) std::fprintf(out, "%s\n", line.c_str());
    std::fprintf(out, "%s\n", columnLine_.c_str());
    for (const Piece& piece : pieces_) {
      const CachedYear cached = cache_.Load(piece.station, piece.year);
      if (!cached.columnLine.empty() && ColumnNames(cached.columnLine) != ColumnNames(columnLine_)) {
        throw FetchError("de cache van station " + std::to_string(piece.station) + ", " +
                             std::to_string(piece.year) +
                             " heeft andere kolommen dan het KNMI nu stuurt; probeer --vernieuw",
                         false);
      }
      const DayLines& fresh = fresh_[piece.station];
      for (sys_days day = piece.wanted.first; day <= piece.wanted.last; day += days{1}) {
        const auto fromFresh = fresh.find(day);
        const auto fromCache = cached.days.find(day);
        const std::vector<std::string>* lines = fromFresh != fresh.end() ? &fromFresh->second
                                                : fromCache != cached.days.end()
                                                    ? &fromCache->second
                                                    : nullptr;
        if (lines == nullptr) continue;
        for (const std::string& line : *lines) std::fprintf(out, "%s\n", line.c_str());
      }
    }
    if (std::fflush(out) != 0) throw FetchError("kan de uurgegevens niet doorgeven", false);
  }

  const FetchOptions& options_;
  const HourlyCache& cache_;
  const Post& post_;
  const FetchProgress& progress_;
  const sys_days lastFinal_;

  std::vector<Piece> pieces_;
  std::set<std::size_t> inSeason_;  // the pieces asked a month of all years at once
  std::size_t total_ = 0;
  std::size_t done_ = 0;
  std::map<int, std::string> stationLines_;
  std::string columnLine_;
  std::map<int, DayLines> fresh_;  // days not kept, by station
  bool cacheUnwritable_ = false;
};

}  // namespace

std::string FormFields(std::span<const int> stations, DayRange days,
                       std::span<const records::Column> columns, bool inSeason) {
  std::string vars;
  for (records::Column column : columns) {
    if (!vars.empty()) vars += ':';
    vars += records::kColumnNames[column];
  }
  std::string stns;
  for (const int station : stations) {
    if (!stns.empty()) stns += ':';
    stns += std::to_string(station);
  }
  return "start=" + records::DateText(days.first) + "01&end=" + records::DateText(days.last) +
         "24&vars=" + vars + "&stns=" + stns + (inSeason ? "&inseason=Y" : "");
}

void FetchRecord(const FetchOptions& options, const HourlyCache& cache, const Post& post,
                 std::FILE* out, const FetchProgress& progress) {
  Fetch(options, cache, post, progress).Run(out);
}

}  // namespace fetch
