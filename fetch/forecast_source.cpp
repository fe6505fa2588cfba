#include "forecast_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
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

}  // namespace

ForecastSource::ForecastSource(SourceOptions options, const Get& get)
    : options_(std::move(options)), get_(get) {}

std::string ForecastSource::Folder() const { return options_.cache.path + "/" + options_.subfolder; }

SourceAnswer ForecastSource::Ask(const std::string& query, const ForecastRequest& request,
                                 const std::string& described, bool refusalAllowed) {
  const std::string path = Folder() + "/" + CacheName(query);
  if (!options_.refresh && !options_.cache.path.empty()) {
    if (auto cached = Cached(path, request)) return {std::move(cached), {}};
  }
  auto pause = options_.firstPause;
  for (int attempt = 1;; ++attempt) {
    try {
      HttpAnswer answer = get_(query);
      if (answer.status == 200 || answer.status == 400) {
        try {
          ForecastHours hours = ReadForecast(answer.body, request);
          if (answer.status == 200) {
            Keep(path, answer.body);
            return {std::move(hours), {}};
          }
        } catch (const ServiceRefusal& refusal) {
          if (refusalAllowed) return {std::nullopt, refusal.Reason()};
          throw;
        }
      }
      const bool busy = answer.status == 429 || answer.status >= 500;
      throw FetchError("Open-Meteo antwoordde met HTTP-status " + std::to_string(answer.status), busy);
    } catch (const FetchError& error) {
      if (!error.Retry() || attempt >= options_.attempts) {
        throw FetchError(described + ": " + error.what(), false);
      }
    }
    std::this_thread::sleep_for(pause);
    pause *= 2;
  }
}

// A cached answer that still serves and reads as asked; anything else is
// asked again.
std::optional<ForecastHours> ForecastSource::Cached(const std::string& path,
                                                    const ForecastRequest& request) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
  if (S_ISREG(status.st_mode) && Expired(path)) return std::nullopt;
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
    records::MakeOwnFolders(options_.cache.anchor, Folder());
    RemoveExpired();
    records::ReplaceOwnFile(path, body);
  } catch (const std::exception& error) {
    cacheUnwritable_ = true;
    Notice(std::string("kan de cache niet bijwerken (") + error.what() + "); deze keer zonder cache");
  }
}

void ForecastSource::RemoveExpired() const {
  if (!options_.kept) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(Folder(), error)) {
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        entry.path().extension() == ".json" && Expired(entry.path())) {
      ::unlink(entry.path().c_str());
    }
  }
}

void ForecastSource::Notice(const std::string& text) const {
  if (options_.notice) options_.notice(text);
}

}  // namespace fetch
