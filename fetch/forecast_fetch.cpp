#include "forecast_fetch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "own_file.h"

namespace fetch {
namespace {

// The cache file of a request: its query, with every byte that is not a
// letter or digit made "_".
std::string CacheName(const std::string& query) {
  std::string name = query;
  for (char& c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '.' && c != '-') c = '_';
  }
  return name + ".json";
}

std::string Described(const ForecastPlace& place, const ForecastRequest& request) {
  char where[64];
  std::snprintf(where, sizeof where, "%.3f, %.3f", place.latitude, place.longitude);
  return "verwachting voor " + place.name + " (" + where + "), " + records::ShownDate(request.first) +
         " t/m " + records::ShownDate(request.first + std::chrono::days{request.days - 1});
}

class Forecast {
 public:
  Forecast(const ForecastOptions& options, const Get& get) : options_(options), get_(get) {}

  void Run(std::FILE* out) {
    std::string lines;
    for (const ForecastPlace& place : options_.places) {
      const ForecastRequest request{place.latitude, place.longitude, options_.today, options_.days,
                                    options_.columns};
      const ForecastHours hours = Hours(place, request);
      const std::string note = DefaultModelNote(hours);
      if (!note.empty()) {
        Notice(place.name + ": uit het standaardmodel van Open-Meteo, waar het KNMI-model niets gaf: " +
               note);
      }
      lines += ForecastRecordLines(hours, request, place.number);
    }
    const std::string header = ForecastRecordHeader(options_.places, options_.columns);
    if (std::fputs(header.c_str(), out) < 0 || std::fputs(lines.c_str(), out) < 0 ||
        std::fflush(out) != 0) {
      throw FetchError("kan de verwachting niet doorgeven", false);
    }
  }

 private:
  ForecastHours Hours(const ForecastPlace& place, const ForecastRequest& request) {
    const std::string query = ForecastQuery(request);
    const std::string path = CacheFolderPath() + "/" + CacheName(query);
    if (!options_.refresh && !options_.cache.path.empty()) {
      if (auto cached = Cached(path, request)) return std::move(*cached);
    }
    const std::string body = Ask(query, place, request);
    ForecastHours hours;
    try {
      hours = ReadForecast(body, request);
    } catch (const FetchError& error) {
      throw FetchError(Described(place, request) + ": " + error.what(), false);
    }
    Keep(path, body);
    return hours;
  }

  std::string CacheFolderPath() const { return options_.cache.path + "/verwachting"; }

  // A cached answer younger than an hour that reads as asked; anything else
  // is asked again.
  std::optional<ForecastHours> Cached(const std::string& path, const ForecastRequest& request) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
    if (S_ISREG(status.st_mode) && Expired(status)) return std::nullopt;
    const records::OwnFileRead file = records::ReadOwnFile(path, kMaxCacheBytes);
    if (file.outcome == records::OwnFileRead::Outcome::kAbsent) return std::nullopt;
    if (file.outcome == records::OwnFileRead::Outcome::kRefused) {
      Notice(path + ": " + file.why + "; opnieuw gevraagd");
      return std::nullopt;
    }
    try {
      return ReadForecast(file.bytes, request);
    } catch (const FetchError&) {
      Notice(path + ": onvolledig of beschadigd; opnieuw gevraagd");
      return std::nullopt;
    }
  }

  bool Expired(const struct stat& status) const {
    const auto written = std::chrono::system_clock::from_time_t(status.st_mtime);
    return options_.now - written >= kForecastKept ||
           written > options_.now + std::chrono::minutes{5};
  }

  // Keeps the answer, and removes the answers past their hour.
  void Keep(const std::string& path, const std::string& body) {
    if (cacheUnwritable_ || options_.cache.path.empty()) return;
    try {
      records::MakeOwnFolders(options_.cache.anchor, CacheFolderPath());
      RemoveExpired();
      records::ReplaceOwnFile(path, body);
    } catch (const std::exception& error) {
      cacheUnwritable_ = true;
      Notice(std::string("kan de cache niet bijwerken (") + error.what() + "); deze keer zonder cache");
    }
  }

  void RemoveExpired() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(CacheFolderPath(), error)) {
      struct stat status {};
      if (::lstat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
          entry.path().extension() == ".json" && Expired(status)) {
        ::unlink(entry.path().c_str());
      }
    }
  }

  std::string Ask(const std::string& query, const ForecastPlace& place,
                  const ForecastRequest& request) {
    auto pause = options_.firstPause;
    for (int attempt = 1;; ++attempt) {
      try {
        HttpAnswer answer = get_(query);
        if (answer.status == 200) return std::move(answer.body);
        if (answer.status == 400) (void)ReadForecast(answer.body, request);  // quotes the reason
        const bool busy = answer.status == 429 || answer.status >= 500;
        throw FetchError("Open-Meteo antwoordde met HTTP-status " + std::to_string(answer.status),
                         busy);
      } catch (const FetchError& error) {
        if (!error.Retry() || attempt >= options_.attempts) {
          throw FetchError(Described(place, request) + ": " + error.what(), false);
        }
      }
      std::this_thread::sleep_for(pause);
      pause *= 2;
    }
  }

  void Notice(const std::string& text) const {
    if (options_.notice) options_.notice(text);
  }

  const ForecastOptions& options_;
  const Get& get_;
  bool cacheUnwritable_ = false;
};

}  // namespace

void FetchForecast(const ForecastOptions& options, const Get& get, std::FILE* out) {
  Forecast(options, get).Run(out);
}

}  // namespace fetch
