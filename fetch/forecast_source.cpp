#include "forecast_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "clock.h"
#include "own_file.h"

namespace fetch {
namespace {

// What is wrong with one place's answer of several, said of that place.
class PlaceFailed : public FetchError {
 public:
  explicit PlaceFailed(const std::string& what) : FetchError(what, false) {}
};

}  // namespace

std::string CacheKey(const std::string& query) {
  std::string name = query;
  for (char& c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '.' && c != '-') c = '_';
  }
  return name;
}

TooManyRequests::TooManyRequests(std::size_t requests, const std::string& service,
                                 std::span<const RequestLimit> limits, bool weighed,
                                 const std::string& purpose)
    : FetchError((weighed ? "dit telt bij " + service + " als " + std::to_string(requests) + " verzoeken"
                          : "dit vraagt " + std::to_string(requests) + " keer iets aan " + service) +
                     " (meer dan " + std::to_string(kRequestsWithoutConfirmation) + ")" +
                     (purpose.empty() ? std::string() : ", " + purpose) + "; " +
                     (limits.empty() ? "dat duurt lang en belast de dienst"
                                     : "binnen de grenzen van de gratis dienst (" +
                                           LimitsText(limits) + ") duurt dat lang") +
                     ". Geef --akkoord om het toch te doen",
                 false) {}

void CheckRequestCount(std::size_t requests, bool confirmed, const std::string& service,
                       std::span<const RequestLimit> limits, bool weighed, const std::string& purpose) {
  if (requests > kRequestsWithoutConfirmation && !confirmed) {
    throw TooManyRequests(requests, service, limits, weighed, purpose);
  }
}

std::string LedgerPath(const CacheFolder& cache) {
  if (cache.path.empty()) return {};
  try {
    care::MakeOwnFolders(cache.anchor, cache.path);
  } catch (const std::exception&) {
    return {};  // the cache's own notice says why; the run then paces alone
  }
  return cache.path + "/verzoeken-open-meteo";
}

std::string RequestDescribed(const std::string& what, const std::string& place,
                             const ForecastRequest& request) {
  // A place named by its degrees ("plaats 52.37,4.90", "rasterplek
  // 50.8171,5.6896") says where it is already.
  bool degrees = false;
  for (std::size_t comma = place.find(','); comma != std::string::npos && !degrees; comma = place.find(',', comma + 1)) {
    degrees = comma > 0 && comma + 1 < place.size() && std::isdigit(static_cast<unsigned char>(place[comma - 1])) != 0 &&
              std::isdigit(static_cast<unsigned char>(place[comma + 1])) != 0;
  }
  char where[64];
  std::snprintf(where, sizeof where, " (%.3f, %.3f)", request.latitude, request.longitude);
  return what + " voor " + place + (degrees ? "" : where) + ", " +
         records::ShownSpan(request.first, request.first + std::chrono::days{request.days - 1});
}

SourceOptions SourceOptionsFor(const ServiceUse& use, std::string subfolder,
                               std::optional<std::chrono::hours> kept) {
  SourceOptions options;
  options.cache = use.cache;
  options.subfolder = std::move(subfolder);
  options.kept = kept;
  options.now = use.now;
  options.refresh = use.refresh;
  options.patience.attempts = use.attempts;
  options.patience.firstPause = use.firstPause;
  options.patience.waiting = use.waiting;
  options.notice = use.notice;
  options.paceWaiting = use.paceWaiting;
  return options;
}

ForecastSource::ForecastSource(SourceOptions options, const Get& get)
    : options_(std::move(options)),
      get_(get),
      pace_(options_.limits, LedgerPath(options_.cache), {}, {},
            PaceWatch{options_.patience.longestWait, options_.paceWaiting, options_.notice}) {}

std::string ForecastSource::Folder() const { return options_.cache.path + "/" + options_.subfolder; }

std::string ForecastSource::EntryPath(const std::string& query, const std::string& name) const {
  return Folder() + "/" + (name.empty() ? CacheKey(query) : name) + ".json";
}

bool ForecastSource::MayHold(const std::string& query, const std::string& name) const {
  if (options_.refresh || options_.cache.path.empty()) return false;
  const std::string path = EntryPath(query, name);
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && !Expired(path);
}

std::size_t ForecastSource::CallsNeeded(const std::vector<PlaceAsk>& asks, int days) const {
  double calls = 0;
  for (const PlaceAsk& ask : asks) {
    if (!MayHold(ask.query, ask.name)) calls += CallWeight(ask.query, days);
  }
  return static_cast<std::size_t>(std::ceil(calls - 1e-9));
}

std::string ForecastSource::AskAlone(const PlaceAsk& ask, int days, GridPoint& point) {
  const auto weight = static_cast<std::size_t>(std::ceil(CallWeight(ask.query, days) - 1e-9));
  const HttpAnswer answer = AskPatiently(
      [&] {
        pace_.Before(weight);
        return get_(ask.query);
      },
      [](long status) { return status == 200 || status == 400; }, "Open-Meteo", options_.patience);
  if (answer.status != 200) {
    throw PlaceFailed(ask.described + ": Open-Meteo antwoordde met " + StatusText("Open-Meteo", answer));
  }
  try {
    std::string body = SplitAnswers(answer.body, 1).front();
    point = ask.read(body);
    const std::string other = OtherPlace(point, ask.latitude, ask.longitude, GridSpacingKm(ask.query));
    if (!other.empty()) throw FetchError("Open-Meteo gaf " + other, false);
    return body;
  } catch (const FetchError& error) {
    throw PlaceFailed(ask.described + ": " + error.what());
  }
}

std::vector<std::string> ForecastSource::AskPlaces(const std::vector<PlaceAsk>& asks, int days,
                                                   bool refusalAllowed,
                                                   const std::function<void(std::size_t)>& answered) {
  std::vector<std::string> refusals(asks.size());
  // The places to ask, by what their queries share, in the order given.
  std::vector<std::pair<std::string, std::vector<std::size_t>>> groups;
  // A place asked twice (the same entry) is asked once; its twin reads the
  // same answer.
  std::map<std::string, std::size_t> firstOf;
  std::vector<std::pair<std::size_t, std::size_t>> twins;
  std::map<std::size_t, std::string> bodyOf;
  for (std::size_t i = 0; i < asks.size(); ++i) {
    const PlaceAsk& ask = asks[i];
    const std::string path = EntryPath(ask.query, ask.name);
    if (const auto [first, added] = firstOf.try_emplace(path, i); !added) {
      twins.emplace_back(i, first->second);
      continue;
    }
    if (!options_.refresh && !options_.cache.path.empty() &&
        Cached(path, ask.read, ask.latitude, ask.longitude, GridSpacingKm(ask.query))) {
      continue;
    }
    const std::string shared = SharedPart(ask.query);
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == shared; });
    if (group == groups.end()) group = groups.insert(groups.end(), {shared, {}});
    group->second.push_back(i);
  }
  std::size_t done = asks.size() - twins.size();
  for (const auto& group : groups) done -= group.second.size();
  // A run that the hour's or day's limit cannot take stops before it asks.
  double calls = 0;
  for (const auto& group : groups) {
    for (const std::size_t i : group.second) calls += CallWeight(asks[i].query, days);
  }
  pace_.CheckRoomFor(static_cast<std::size_t>(std::ceil(calls - 1e-9)));
  if (answered && done > 0) answered(done);
  for (const auto& [shared, places] : groups) {
    for (std::size_t from = 0; from < places.size(); from += kPlacesPerRequest) {
      const std::vector<std::size_t> batch(
          places.begin() + static_cast<std::ptrdiff_t>(from),
          places.begin() + static_cast<std::ptrdiff_t>(std::min(places.size(), from + kPlacesPerRequest)));
      std::vector<std::string> queries;
      for (const std::size_t i : batch) queries.push_back(asks[i].query);
      const std::string query = PlacesQuery(queries);
      const auto weight = static_cast<std::size_t>(
          std::ceil(static_cast<double>(batch.size()) * CallWeight(asks[batch.front()].query, days) - 1e-9));
      std::string described = asks[batch.front()].described;
      if (batch.size() > 1) described += " en " + std::to_string(batch.size() - 1) + " andere plaatsen";
      try {
        const HttpAnswer answer = AskPatiently(
            [&] {
              pace_.Before(weight);
              return get_(query);
            },
            [](long status) { return status == 200 || status == 400; }, "Open-Meteo",
            options_.patience);
        try {
          std::vector<std::string> bodies = SplitAnswers(answer.body, batch.size());
          if (answer.status != 200) {
            // The service's refusal reads as one; anything else is said by its status.
            (void)asks[batch.front()].read(bodies.front());
            throw FetchError("Open-Meteo antwoordde met " + StatusText("Open-Meteo", answer), false);
          }
          // Every answer read and checked before any is kept: a list with
          // one wrong answer leaves nothing behind.
          std::vector<AnsweredPlace> points;
          for (std::size_t k = 0; k < batch.size(); ++k) {
            const PlaceAsk& ask = asks[batch[k]];
            try {
              const GridPoint point = ask.read(bodies[k]);
              points.push_back({ask.latitude, ask.longitude, point});
              const std::string other = OtherPlace(point, ask.latitude, ask.longitude, GridSpacingKm(ask.query));
              if (!other.empty()) throw FetchError("Open-Meteo gaf " + other, false);
            } catch (const ServiceRefusal&) {
              throw;
            } catch (const FetchError& error) {
              // One place's answer of several: named by its own place.
              if (batch.size() > 1) throw PlaceFailed(ask.described + ": " + error.what());
              throw;
            }
          }
          // Nor two answers in each other's place: two that look swapped
          // are asked again, each on its own, whose answer is its own.
          while (const auto swapped = SwappedAnswers(points)) {
            for (const std::size_t k : {swapped->first, swapped->second}) {
              if (points[k].alone) continue;
              bodies[k] = AskAlone(asks[batch[k]], days, points[k].answer);
              points[k].alone = true;
            }
          }
          for (std::size_t k = 0; k < batch.size(); ++k) {
            Keep(EntryPath(asks[batch[k]].query, asks[batch[k]].name), bodies[k]);
            bodyOf[batch[k]] = bodies[k];
          }
          done += batch.size();
          if (answered) answered(done);
          continue;
        } catch (const ServiceRefusal& refusal) {
          if (!refusalAllowed) throw;
          for (const std::size_t i : batch) refusals[i] = refusal.Reason();
          done += batch.size();
          if (answered) answered(done);
          continue;
        } catch (const FetchError& error) {
          if (answer.status == 200) throw;
        }
        throw FetchError("Open-Meteo antwoordde met " + StatusText("Open-Meteo", answer), false);
      } catch (const PlaceFailed&) {
        throw;
      } catch (const FetchError& error) {
        throw FetchError(described + ": " + error.what(), false);
      }
    }
  }
  for (const auto& [twin, first] : twins) {
    refusals[twin] = refusals[first];
    const auto body = bodyOf.find(first);
    if (body != bodyOf.end()) {
      (void)asks[twin].read(body->second);
    } else if (refusals[first].empty()) {
      // The first was read from the cache: so is its twin.
      (void)Cached(EntryPath(asks[twin].query, asks[twin].name), asks[twin].read, asks[twin].latitude,
                   asks[twin].longitude, GridSpacingKm(asks[twin].query));
    }
  }
  if (answered && !twins.empty()) answered(asks.size());
  return refusals;
}

// A cached answer that still serves, reads as asked and is for the place
// asked; anything else is asked again.
bool ForecastSource::Cached(const std::string& path, const ReadBody& read, double latitude,
                            double longitude, double spacingKm) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return false;
  if (S_ISREG(status.st_mode) && Expired(path)) return false;
  const care::OwnFileRead file = care::ReadOwnFile(path, kMaxCacheBytes);
  if (file.outcome == care::OwnFileRead::Outcome::kAbsent) return false;
  if (file.outcome == care::OwnFileRead::Outcome::kRefused) {
    Notice(path + ": " + file.why + "; opnieuw gevraagd");
    return false;
  }
  try {
    const std::string other = OtherPlace(read(file.bytes), latitude, longitude, spacingKm);
    if (!other.empty()) {
      Notice(path + ": " + other + "; opnieuw gevraagd");
      return false;
    }
    return true;
  } catch (const FetchError&) {
    Notice(path + ": onvolledig of beschadigd; opnieuw gevraagd");
    return false;
  }
}

bool ForecastSource::Expired(const std::string& path) const {
  if (!options_.kept) return false;
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return false;
  const auto written = std::chrono::system_clock::from_time_t(status.st_mtime);
  return options_.now - written >= *options_.kept || written > options_.now + std::chrono::minutes{5};
}

// Keeps the answer, and removes the answers past their time.
void ForecastSource::Keep(const std::string& path, const std::string& body) {
  if (cacheUnwritable_ || options_.cache.path.empty()) return;
  try {
    care::MakeOwnFolders(options_.cache.anchor, Folder());
    RemoveExpired();
    care::ReplaceOwnFile(path, body);
    // The entry's age is counted by the run's clock.
    care::StampFile(path.c_str(), options_.now);
  } catch (const std::exception& error) {
    cacheUnwritable_ = true;
    Notice(std::string("kan de cache niet bijwerken (") + error.what() + "); deze keer zonder cache");
  }
}

void ForecastSource::RemoveExpired() const {
  if (!options_.kept && olderShape_.empty()) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Folder(), error)) {
    struct stat status {};
    const bool older = !olderShape_.empty() && entry.path().filename().string().starts_with(olderShape_);
    if (::lstat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        entry.path().extension() == ".json" && (older || Expired(entry.path()))) {
      ::unlink(entry.path().c_str());
    }
  }
}

void ForecastSource::Notice(const std::string& text) const {
  if (options_.notice) options_.notice(text);
}

}  // namespace fetch
