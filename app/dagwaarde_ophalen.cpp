// dagwaarde-ophalen: fetches hourly data from KNMI for dagwaarde-reeks
// --ophalen, or KNMI's forecast from Open-Meteo for --verwachting, which
// start it, and writes them on standard output as one hourly record. Kept
// apart so that runs over files load no network library.
//
//   dagwaarde-ophalen --van 20240601 --tot 20240630 --kolommen N:FH:DR:RH:M
//                     --station 260 [--station 310 ...] [--vernieuw]
//   dagwaarde-ophalen --verwachting --dagen 7 --kolommen N:FH:DR:RH:M
//                     --plaats NUMMER BREEDTE LENGTE NAAM [--plaats ...] [--vernieuw]
//
// For testing only: DAGWAARDE_KNMI_URL and DAGWAARDE_VERWACHTING_URL point
// it at another server (plain http only on this machine),
// DAGWAARDE_KNMI_TIMEOUT sets the seconds a request may take,
// DAGWAARDE_KNMI_PAUSE the seconds before the first retry.
#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forecast_fetch.h"
#include "hourly_cache.h"
#include "http_client.h"
#include "knmi_fetch.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "dagwaarde-reeks: %s\n", message.c_str());
  std::exit(EXIT_FAILURE);
}

std::optional<long> Seconds(const char* variable) {
  const char* text = std::getenv(variable);
  if (text == nullptr) return std::nullopt;
  char* end = nullptr;
  const long seconds = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || seconds < 0) Fail(std::string("ongeldige ") + variable);
  return seconds;
}

std::optional<records::Column> ColumnNamed(std::string_view name) {
  for (records::Column column : records::kColumns) {
    if (records::kColumnNames[column] == name) return column;
  }
  return std::nullopt;
}

std::vector<records::Column> Columns(std::string_view value) {
  std::vector<records::Column> columns;
  for (std::string_view rest = value; !rest.empty();) {
    const std::size_t colon = rest.find(':');
    const auto column = ColumnNamed(rest.substr(0, colon));
    if (!column) Fail("dagwaarde-ophalen: onbekende kolom in " + std::string(value));
    columns.push_back(*column);
    rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
  }
  return columns;
}

double Degrees(std::string_view text) {
  char* end = nullptr;
  const std::string copy(text);
  const double value = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str() || *end != '\0') Fail("dagwaarde-ophalen: ongeldige plaats " + copy);
  return value;
}

fetch::ForecastOptions ForecastArguments(int argc, char* argv[]) {
  fetch::ForecastOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--vernieuw") {
      options.refresh = true;
    } else if (option == "--dagen" && i + 1 < argc) {
      options.days = std::atoi(argv[++i]);
    } else if (option == "--kolommen" && i + 1 < argc) {
      options.columns = Columns(argv[++i]);
    } else if (option == "--plaats" && i + 4 < argc) {
      fetch::ForecastPlace place;
      place.number = std::atoi(argv[i + 1]);
      place.latitude = Degrees(argv[i + 2]);
      place.longitude = Degrees(argv[i + 3]);
      place.name = argv[i + 4];
      options.places.push_back(std::move(place));
      i += 4;
    } else {
      Fail("dagwaarde-ophalen: onbekende of onvolledige optie " + std::string(option));
    }
  }
  if (options.places.empty() || options.columns.empty() || options.days < 1 ||
      options.days > fetch::kMaxForecastDays) {
    Fail("dagwaarde-ophalen: geef --dagen, --kolommen en --plaats");
  }
  return options;
}

fetch::FetchOptions Arguments(int argc, char* argv[]) {
  fetch::FetchOptions options;
  std::optional<std::chrono::sys_days> from;
  std::optional<std::chrono::sys_days> to;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--vernieuw") {
      options.refresh = true;
      continue;
    }
    if (i + 1 == argc) Fail("dagwaarde-ophalen: waarde ontbreekt na " + std::string(option));
    const std::string_view value = argv[++i];
    if (option == "--van") {
      from = fetch::ParseDay(value);
    } else if (option == "--tot") {
      to = fetch::ParseDay(value);
    } else if (option == "--station") {
      options.stations.push_back(std::atoi(std::string(value).c_str()));
    } else if (option == "--kolommen") {
      options.columns = Columns(value);
    } else {
      Fail("dagwaarde-ophalen: onbekende optie " + std::string(option));
    }
  }
  if (!from || !to || *to < *from || options.stations.empty() || options.columns.empty()) {
    Fail("dagwaarde-ophalen: geef --van, --tot, --station en --kolommen");
  }
  options.period = {*from, *to};
  return options;
}

// "dagwaarde-reeks: 3 van 12 verzoeken aan het KNMI gedaan" on a terminal,
// once fetching takes a while.
class ProgressLine {
 public:
  ~ProgressLine() {
    if (printed_) std::fputs("\r\033[K", stderr);
  }
  void operator()(std::size_t done, std::size_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (!shown_ || now - start_ < std::chrono::seconds{1}) return;
    printed_ = true;
    std::fprintf(stderr, "\rdagwaarde-reeks: %zu van %zu verzoeken aan het KNMI gedaan", done,
                 total);
  }

 private:
  bool shown_ = ::isatty(STDERR_FILENO) == 1;
  bool printed_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

fetch::HttpSettings Http(const char* testVariable, const char* url) {
  fetch::HttpSettings http;
  const char* testUrl = std::getenv(testVariable);
  http.url = testUrl != nullptr ? testUrl : url;
  http.allowPlainHttpOnLoopback = testUrl != nullptr;
  if (const auto timeout = Seconds("DAGWAARDE_KNMI_TIMEOUT")) {
    http.totalSeconds = *timeout;
    http.connectSeconds = std::min(http.connectSeconds, *timeout);
  }
  http.userAgent = "dagwaarde-reeks/" DAGWAARDE_VERSION " (Dagwaarde; libcurl)";
  return http;
}

void Notice(const std::string& text) { std::fprintf(stderr, "dagwaarde-reeks: %s\n", text.c_str()); }

// The days ahead, from Open-Meteo.
int Forecast(int argc, char* argv[]) {
  fetch::ForecastOptions options = ForecastArguments(argc, argv);
  const auto now = std::chrono::system_clock::now();
  options.now = now;
  options.today = std::chrono::floor<std::chrono::days>(now);
  options.cacheFolder = fetch::DefaultCacheFolder();
  options.notice = Notice;
  if (const auto pause = Seconds("DAGWAARDE_KNMI_PAUSE")) {
    options.firstPause = std::chrono::seconds{*pause};
  }
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Fail("libcurl kan niet starten");
  try {
    fetch::HttpClient client(Http("DAGWAARDE_VERWACHTING_URL", fetch::kForecastUrl));
    fetch::FetchForecast(options, [&client](const std::string& query) { return client.Get(query); },
                         stdout);
  } catch (const std::exception& error) {
    Fail(error.what());
  }
  curl_global_cleanup();
  return EXIT_SUCCESS;
}

int main(int argc, char* argv[]) {
  if (argc > 1 && std::string_view(argv[1]) == "--verwachting") return Forecast(argc, argv);
  fetch::FetchOptions options = Arguments(argc, argv);
  options.notice = Notice;
  options.today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  if (const auto pause = Seconds("DAGWAARDE_KNMI_PAUSE")) {
    options.firstPause = std::chrono::seconds{*pause};
  }

  const fetch::HttpSettings http = Http("DAGWAARDE_KNMI_URL", fetch::kKnmiHourlyUrl);

  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Fail("libcurl kan niet starten");
  try {
    const fetch::HourlyCache cache(fetch::DefaultCacheFolder(), options.columns);
    fetch::HttpClient client(http);
    ProgressLine progress;
    fetch::FetchRecord(
        options, cache, [&client](const std::string& form) { return client.Post(form); }, stdout,
        [&progress](std::size_t done, std::size_t total) { progress(done, total); });
  } catch (const std::exception& error) {
    Fail(error.what());
  }
  curl_global_cleanup();
  return EXIT_SUCCESS;
}
