// One Open-Meteo answer through the cache and the retries, shared by the
// forecast (answers kept an hour) and the past runs of --toets (kept for
// good: a run never changes). An answer is read and checked by
// ReadForecast before it is kept; the service's own error answer is never
// kept.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "forecast_answer.h"
#include "hourly_cache.h"
#include "http_client.h"

namespace fetch {

// GETs a query (HttpClient::Get).
using Get = std::function<HttpAnswer(const std::string& query)>;

struct SourceOptions {
  CacheFolder cache;        // path empty: no cache
  std::string subfolder;    // "verwachting", "runs"
  std::optional<std::chrono::hours> kept;  // how long an answer serves; none: for good
  std::chrono::system_clock::time_point now;
  bool refresh = false;     // ask again, whatever the cache holds
  int attempts = 4;
  std::chrono::milliseconds firstPause{2000};
  std::function<void(const std::string&)> notice{};
};

// The hours of an answer, or the reason the service gave for refusing.
struct SourceAnswer {
  std::optional<ForecastHours> hours;
  std::string refusal;
};

class ForecastSource {
 public:
  ForecastSource(SourceOptions options, const Get& get);

  // Asks `query` for `request`, through the cache; `described` names the
  // request in messages. With `refusalAllowed`, the service's error answer
  // ({"error": true, "reason": ...}) is returned as a refusal; otherwise
  // it, and every other failure, is a FetchError.
  SourceAnswer Ask(const std::string& query, const ForecastRequest& request,
                   const std::string& described, bool refusalAllowed);

 private:
  std::optional<ForecastHours> Cached(const std::string& path, const ForecastRequest& request);
  [[nodiscard]] bool Expired(const std::string& path) const;
  void Keep(const std::string& path, const std::string& body);
  void RemoveExpired() const;
  [[nodiscard]] std::string Folder() const;
  void Notice(const std::string& text) const;

  SourceOptions options_;
  const Get& get_;
  bool cacheUnwritable_ = false;
};

}  // namespace fetch
