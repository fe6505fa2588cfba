// Open-Meteo's answers for many places through the cache and the retries,
// shared by the forecast and the ensemble (answers kept an hour) and the
// past runs of --toets (kept for good: a run never changes). Each answer is
// read and checked for its own place (model_grid.h) before any of its list
// is kept; the service's own error answer is never kept.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <vector>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "forecast_answer.h"
#include "hourly_cache.h"
#include "http_client.h"
#include "model_grid.h"
#include "patient_request.h"
#include "request_pace.h"

namespace fetch {

// GETs a query (HttpClient::Get).
using Get = std::function<HttpAnswer(const std::string& query)>;

struct SourceOptions {
  CacheFolder cache;        // path empty: no cache
  std::string subfolder;    // "verwachting", "runs"
  std::optional<std::chrono::hours> kept;  // how long an answer serves; none: for good
  std::chrono::system_clock::time_point now;
  bool refresh = false;     // ask again, whatever the cache holds
  Patience patience{};
  std::function<void(const std::string&)> notice{};
  // Told every second of a long wait for the service's limits (PaceWatch).
  std::function<void(std::chrono::seconds, const std::string&)> paceWaiting{};
  // The service's limits this run keeps to.
  std::span<const RequestLimit> limits = kOpenMeteoLimits;
};

// The name of a query's cache entry, without its ".json": the query with
// every byte but letters, digits, '.' and '-' made '_'.
[[nodiscard]] std::string CacheKey(const std::string& query);

// The most places asked in one request: a URL of about 1.5 kB, well within
// what web servers take, and a weight (50 calls, a little more for many
// variables or days) far below the 600 calls a minute of the free use.
inline constexpr std::size_t kPlacesPerRequest = 50;

// More requests than this in one run are made only when the user confirms.
inline constexpr std::size_t kRequestsWithoutConfirmation = 500;

// A run that would need more requests than the user confirmed; what()
// says how many, the service's limits where it publishes them, and how to
// confirm. `weighed`: the requests are counted as the service weighs them
// (Open-Meteo: a request for 50 places is 50).
// `purpose`, when given, says what the requests are for (", voor ...").
class TooManyRequests : public FetchError {
 public:
  TooManyRequests(std::size_t requests, const std::string& service,
                  std::span<const RequestLimit> limits, bool weighed = false,
                  const std::string& purpose = {});
};

// Throws TooManyRequests when `requests` are more than may be made without
// the user's confirmation and the user did not confirm.
void CheckRequestCount(std::size_t requests, bool confirmed, const std::string& service,
                       std::span<const RequestLimit> limits, bool weighed = false,
                       const std::string& purpose = {});

// The file in the cache folder where every run counts its requests to
// Open-Meteo (request_pace.h); empty without a cache folder.
[[nodiscard]] std::string LedgerPath(const CacheFolder& cache);

// What a run that asks Open-Meteo through the cache is told besides what to
// ask: the forecast's and the past runs' options share it.
struct ServiceUse {
  bool refresh = false;  // ask again, whatever the cache holds
  CacheFolder cache;     // path empty: no cache
  std::chrono::system_clock::time_point now;
  int attempts = 4;
  std::chrono::milliseconds firstPause{2000};
  // Told of what does not stop the run: a cache that did not read or
  // cannot be written, and what came from the default model.
  std::function<void(const std::string&)> notice{};
  // Told before a wait the service asked for (Retry-After).
  std::function<void(std::chrono::seconds)> waiting{};
  // Told every second of a long wait to keep within the service's limits:
  // what is left, and which limit ("5000 per uur").
  std::function<void(std::chrono::seconds, const std::string&)> paceWaiting{};
  // More than kRequestsWithoutConfirmation requests are made only when true.
  bool confirmed = false;
  // Told when a value the run hands on came from Open-Meteo's default model.
  std::function<void()> defaultModelUsed{};
};

// "verwachting voor De Bilt (52.100, 5.180), 2026-12-15 t/m 2026-12-21":
// what a request of `what` at a place asks, for messages.
[[nodiscard]] std::string RequestDescribed(const std::string& what, const std::string& place,
                                           const ForecastRequest& request);

// The source's options for a run: answers kept in `subfolder` for `kept`
// (none: for good).
[[nodiscard]] SourceOptions SourceOptionsFor(const ServiceUse& use, std::string subfolder,
                                             std::optional<std::chrono::hours> kept);

class ForecastSource {
 public:
  ForecastSource(SourceOptions options, const Get& get);

  // Reads and checks an answer's body, keeping what it needs, and returns
  // the grid point it is for. Throws FetchError.
  using ReadBody = std::function<GridPoint(std::string_view body)>;

  // One place of a request for several places: its own query, its cache
  // entry (empty: CacheKey(query)), where it is, how its answer is read and
  // how messages name it.
  struct PlaceAsk {
    std::string query;
    std::string name;
    double latitude = 0;
    double longitude = 0;
    ReadBody read;
    std::string described;
  };
  // Asks every place: from the cache where it holds the place's answer;
  // the others together, places whose queries differ only in latitude and
  // longitude up to kPlacesPerRequest in one request, each request counted
  // as the service weighs it (CallWeight, for `days` days). Each place's
  // answer is read by its `read` and kept under its own entry, as if it
  // had been asked alone; two answers of a list that look swapped are asked
  // again, each alone. Returns per place the service's reason for
  // refusing (with `refusalAllowed`; else a refusal is a FetchError), or
  // empty. `answered`, when given, is told how many places have their
  // answer, after the cache and after each request.
  std::vector<std::string> AskPlaces(const std::vector<PlaceAsk>& asks, int days,
                                     bool refusalAllowed,
                                     const std::function<void(std::size_t)>& answered = {});
  // The calls AskPlaces will cost as the service counts them: the places
  // the cache may not hold, weighed.
  [[nodiscard]] std::size_t CallsNeeded(const std::vector<PlaceAsk>& asks, int days) const;

  // Whether the cache may hold an answer to `query` (entry `name`): a
  // regular file there that still serves. For counting requests before
  // asking; the entry is read and checked only by AskPlaces().
  [[nodiscard]] bool MayHold(const std::string& query, const std::string& name = {}) const;

  // Removes entries whose names start with `prefix` (an older shape of
  // the cache's names) once the cache is next written.
  void ForgetOlderShape(std::string prefix) { olderShape_ = std::move(prefix); }

 private:
  bool Cached(const std::string& path, const ReadBody& read, double latitude, double longitude,
              double spacingKm);
  [[nodiscard]] bool Expired(const std::string& path) const;
  void Keep(const std::string& path, const std::string& body);
  void RemoveExpired() const;
  [[nodiscard]] std::string EntryPath(const std::string& query, const std::string& name) const;
  [[nodiscard]] std::string Folder() const;
  void Notice(const std::string& text) const;
  // The body of `ask`'s answer asked on its own, read (its grid point in
  // `point`) and checked for its place. Throws PlaceFailed.
  std::string AskAlone(const PlaceAsk& ask, int days, GridPoint& point);

  SourceOptions options_;
  const Get& get_;
  RequestPace pace_;
  bool cacheUnwritable_ = false;
  std::string olderShape_;
};

}  // namespace fetch
