// dagwaarde-ophalen: fetches hourly data from KNMI for dagwaarde-reeks
// --ophalen, or KNMI's forecast from Open-Meteo for --verwachting, which
// start it, and writes them on standard output as one hourly record. Kept
// apart so that runs over files load no network library.
//
//   dagwaarde-ophalen --van 20240601 --tot 20240630 --kolommen N:FH:DR:RH:M
//                     --station 260 [--station 310 ...] [--vernieuw] [--voortgang]
//   dagwaarde-ophalen --verwachting --dagen 7 --kolommen N:FH:DR:RH:M
//                     --plaats NUMMER BREEDTE LENGTE NAAM [--plaats ...] [--vernieuw]
//                     [--voortgang]
//   dagwaarde-ophalen --toets --van 20240601 --tot 20240630 --dagen 7 --kolommen ...
//                     --plaats NUMMER BREEDTE LENGTE NAAM [--plaats ...] [--vernieuw]
//                     [--voortgang]
//   dagwaarde-ophalen --kansen --dagen 7 --kolommen ... --plaats ... [--vernieuw]
//                     [--voortgang]
//   dagwaarde-ophalen --plaatsnaam NAAM [--vernieuw] [--voortgang]
//     writes "ja<TAB>BREEDTE<TAB>LENGTE<TAB>NAAM" for the place NAAM means,
//     or "nee<TAB>WAAROM" when it means none or several.
//
// --voortgang: a progress line on standard error while fetching takes a
// while. It exits with status 0, or 1 after saying why on standard error.
//
// For testing only: DAGWAARDE_KNMI_URL, DAGWAARDE_VERWACHTING_URL,
// DAGWAARDE_TOETS_URL, DAGWAARDE_KANSEN_URL and DAGWAARDE_PLAATSEN_URL (the
// whole URL of the search) point it at another server
// (plain http only on this machine), DAGWAARDE_NU sets the present,
// DAGWAARDE_KNMI_TIMEOUT sets the seconds a request may take,
// DAGWAARDE_KNMI_PAUSE the seconds before the first retry.
#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"
#include "ensemble_fetch.h"
#include "forecast_fetch.h"
#include "gazetteer.h"
#include "hourly_cache.h"
#include "http_client.h"
#include "knmi_fetch.h"
#include "own_file.h"
#include "parent_report.h"
#include "place_names.h"
#include "printable.h"
#include "request_pace.h"
#include "runs_fetch.h"
#include "signal_cleanup.h"

namespace {

// Whether to show a progress line (dagwaarde-reeks decides: its own
// standard error a terminal of its own).
bool gProgress = false;
// Whether the user confirmed a run of many requests (--akkoord).
bool gConfirmed = false;
// Whether an earlier helper of the same run already said what is wrong
// with the cache: each reason is said once a run.
bool gCacheSaid = false;
// Whether the days asked are the normal's thirty years (--voor-normaal).
bool gForNormal = false;

// "dagwaarde-reeks: 3 van 12 verzoeken aan het KNMI gedaan" or "wacht op
// Open-Meteo…" on a terminal, once fetching takes a while.
class ProgressLine {
 public:
  ~ProgressLine() { Clear(); }
  // `atOnce`: also in the first second (a wait the service asked for).
  void Show(const std::string& text, bool atOnce = false) {
    const auto now = std::chrono::steady_clock::now();
    if (!gProgress || (!atOnce && now - start_ < std::chrono::seconds{1}) || text == shown_) return;
    shown_ = text;
    std::fprintf(stderr, "\rdagwaarde-reeks: %s\033[K", text.c_str());
    std::fflush(stderr);
  }
  void Clear() {
    if (shown_.empty()) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_.clear();
  }

 private:
  std::string shown_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

ProgressLine gLine;

[[noreturn]] void Fail(const std::string& message, int status = EXIT_FAILURE) {
  gLine.Clear();
  std::fprintf(stderr, "dagwaarde-reeks: %s\n", care::Printable(message).c_str());
  std::fflush(stderr);
  care::TellParentReasonSaid();
  std::exit(status);
}

// The flags of every mode; false for any other option.
bool TakeFlag(std::string_view option, bool& refresh) {
  if (option == "--vernieuw") {
    refresh = true;
  } else if (option == "--voortgang") {
    gProgress = true;
  } else if (option == "--akkoord") {
    gConfirmed = true;
  } else if (option == "--cache-gemeld") {
    gCacheSaid = true;
  } else if (option == "--voor-normaal") {
    gForNormal = true;
  } else {
    return false;
  }
  return true;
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

// The window of --toets.
std::optional<std::chrono::sys_days> gFrom;
std::optional<std::chrono::sys_days> gTo;

fetch::ForecastOptions ForecastArguments(int argc, char* argv[]) {
  fetch::ForecastOptions options;
  for (int i = 2; i < argc; ++i) {
    const std::string_view option = argv[i];
    if ((option == "--van" || option == "--tot") && i + 1 < argc) {
      (option == "--van" ? gFrom : gTo) = fetch::ParseDay(argv[++i]);
    } else if (TakeFlag(option, options.refresh)) {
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
    if (TakeFlag(option, options.refresh)) continue;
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
    } else if (option == "--maanden") {  // "12:1": only these months of each year
      for (std::string_view rest = value; !rest.empty();) {
        const std::string_view month = rest.substr(0, rest.find(':'));
        rest.remove_prefix(std::min(rest.size(), month.size() + 1));
        const int number = std::atoi(std::string(month).c_str());
        if (number < 1 || number > 12) Fail("dagwaarde-ophalen: onbekende maand " + std::string(month));
        options.months.push_back(static_cast<unsigned>(number));
      }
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

}  // namespace

fetch::HttpSettings Http(const char* testVariable, const char* url) {
  fetch::HttpSettings http;
  const char* testUrl = std::getenv(testVariable);
  http.url = testUrl != nullptr ? testUrl : url;
  http.allowPlainHttpOnLoopback = testUrl != nullptr;
  if (const auto timeout = Seconds("DAGWAARDE_KNMI_TIMEOUT")) {
    http.totalSeconds = *timeout;
    http.connectSeconds = std::min(http.connectSeconds, *timeout);
    http.silenceSeconds = std::min(http.silenceSeconds, *timeout);
  }
  if (const auto silence = Seconds("DAGWAARDE_KNMI_SILENCE")) http.silenceSeconds = *silence;
  http.userAgent = "dagwaarde-reeks/" DAGWAARDE_VERSION " (Dagwaarde; libcurl)";
  return http;
}

void Notice(const std::string& text) {
  gLine.Clear();
  std::fprintf(stderr, "dagwaarde-reeks: %s\n", care::Printable(text).c_str());
}

// Notices, of which that the run goes on without a cache is said once a
// run: not again when an earlier helper of the run said it.
void CacheNotice(const std::string& text) {
  if (gCacheSaid && text.ends_with("deze keer zonder cache")) return;
  Notice(text);
}

// The cache, or none (said once) when there is no place for it.
fetch::CacheFolder Cache() {
  fetch::CacheFolder cache = fetch::DefaultCacheFolder();
  if (cache.path.empty()) {
    CacheNotice("geen map voor de cache (HOME is niet gezet); deze keer zonder cache");
    return cache;
  }
  if (const std::string problem = care::OwnFolderProblem(cache.path); !problem.empty()) {
    CacheNotice(problem + "; deze keer zonder cache");
    return {};
  }
  return cache;
}

// Tells dagwaarde-reeks, once, that the default model filled gaps, for the
// picture's source line.
void DefaultModelUsed() {
  static bool told = false;
  if (!told) care::TellParent(care::kDefaultModelUsed);
  told = true;
}

// That the service asked us to wait, and how long: on a terminal on the
// progress line, else in a line of its own, so that a run without one (a
// timer's) does not look hung.
void Waiting(std::chrono::seconds wait) {
  if (gProgress) {
    gLine.Show("Open-Meteo vraagt " + std::to_string(wait.count()) + " s te wachten; wacht…", true);
  } else {
    Notice("Open-Meteo vraagt " + fetch::WaitText(wait) + " te wachten; er wordt gewacht");
  }
}

// A long wait to keep within Open-Meteo's limits: on a terminal a line that
// counts down, else one line when the wait begins.
void PaceWaiting(std::chrono::seconds left, const std::string& limit) {
  static std::chrono::seconds last{0};
  const bool begins = left >= last;  // not the next second of the same wait
  last = left;
  if (gProgress) {
    char clock[32];
    std::snprintf(clock, sizeof clock, "%lld:%02lld", static_cast<long long>(left.count() / 60),
                  static_cast<long long>(left.count() % 60));
    gLine.Show("wacht op de grens van Open-Meteo van " + limit + ": nog " + clock, true);
  } else if (begins) {
    Notice("wacht " + fetch::WaitText(left) + " op de grens van Open-Meteo van " + limit);
  }
}

// The pause before the first retry: the standard, or DAGWAARDE_KNMI_PAUSE.
std::chrono::milliseconds FirstPause(std::chrono::milliseconds standard) {
  const auto pause = Seconds("DAGWAARDE_KNMI_PAUSE");
  return pause ? std::chrono::seconds{*pause} : standard;
}

// Runs `fetching` with libcurl started; a failure is said and ends the
// program with status 1.
int WithCurl(const std::function<void()>& fetching) {
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Fail("libcurl kan niet starten");
  try {
    fetching();
    gLine.Clear();
  } catch (const fetch::TooManyRequests& error) {
    Fail(error.what(), care::kExitNeedsConfirmation);
  } catch (const std::exception& error) {
    Fail(error.what());
  }
  curl_global_cleanup();
  return EXIT_SUCCESS;
}

// The present, by the run's clock.
std::chrono::system_clock::time_point Present() {
  try {
    return care::Now();
  } catch (const care::ClockProblem& problem) {
    Fail(problem.what());
  }
}

// The days ahead, from Open-Meteo: KNMI's forecast, or with `ensemble` the
// members of the UK Met Office's ensemble.
int Forecast(int argc, char* argv[], bool ensemble) {
  fetch::ForecastOptions options = ForecastArguments(argc, argv);
  if (ensemble && options.days > fetch::kMaxEnsembleDays)
    Fail("dagwaarde-ophalen: te veel --dagen");
  const auto now = Present();
  options.now = now;
  options.today = std::chrono::floor<std::chrono::days>(now);
  options.cache = Cache();
  options.notice = CacheNotice;
  options.waiting = Waiting;
  options.paceWaiting = PaceWaiting;
  options.confirmed = gConfirmed;
  options.defaultModelUsed = DefaultModelUsed;
  options.firstPause = FirstPause(options.firstPause);
  return WithCurl([&options, ensemble] {
    fetch::HttpSettings http = ensemble ? Http("DAGWAARDE_KANSEN_URL", fetch::kEnsembleUrl)
                                        : Http("DAGWAARDE_VERWACHTING_URL", fetch::kForecastUrl);
    http.waiting = [] { gLine.Show("wacht op Open-Meteo…"); };
    fetch::HttpClient client(http);
    const fetch::Get get = [&client](const std::string& query) { return client.Get(query); };
    if (ensemble) {
      fetch::HttpSettings metaHttp = http;
      metaHttp.url = fetch::ModelRunUrl(http.url, fetch::kEnsembleModel);
      fetch::HttpClient meta(metaHttp);
      const auto run = fetch::AskModelRun(options, [&meta] { return meta.Get(); });
      fetch::FetchEnsemble(options, get, run ? std::optional(run->run) : std::nullopt, stdout);
      if (run) {
        care::TellParent(std::string(care::kModelRunWord) + care::TimeText(run->run, 'T') + "Z");
      }
      if (run && run->since) {
        care::TellParent(std::string(care::kRunServedWord) + care::TimeText(*run->since, 'T') + "Z");
      }
    } else {
      fetch::FetchForecast(options, get, stdout);
    }
  });
}

// The past runs of the forecast, for --toets.
int Runs(int argc, char* argv[]) {
  const fetch::ForecastOptions parsed = ForecastArguments(argc, argv);
  if (!gFrom || !gTo || *gTo < *gFrom) Fail("dagwaarde-ophalen: geef --van en --tot");
  fetch::RunsOptions options;
  options.places = parsed.places;
  options.first = *gFrom;
  options.last = *gTo;
  options.leads = parsed.days;
  options.columns = parsed.columns;
  options.refresh = parsed.refresh;
  options.cache = Cache();
  options.now = Present();
  options.notice = CacheNotice;
  options.waiting = Waiting;
  options.paceWaiting = PaceWaiting;
  options.confirmed = gConfirmed;
  options.defaultModelUsed = DefaultModelUsed;
  options.firstPause = FirstPause(options.firstPause);
  std::string done;  // "modelrun 34 van 98"
  options.progress = [&done](std::size_t count, std::size_t total) {
    done = "modelrun " + std::to_string(count) + " van " + std::to_string(total);
    gLine.Show(done);
  };
  return WithCurl([&options, &done] {
    fetch::HttpSettings http = Http("DAGWAARDE_TOETS_URL", fetch::kSingleRunsUrl);
    http.waiting = [&done] { gLine.Show(done.empty() ? "wacht op Open-Meteo…" : done); };
    fetch::HttpClient client(http);
    fetch::FetchRuns(options, [&client](const std::string& query) { return client.Get(query); },
                     stdout);
  });
}

// The towns the program knows itself, as the service would give them; a
// list that cannot be read is said, and the service asked instead.
std::vector<fetch::KnownPlace> KnownTowns(const fetch::ServiceUse& use) {
  const towns::Gazetteer& gazetteer = towns::InstalledGazetteer();
  if (!gazetteer.problem.empty() && use.notice) use.notice(gazetteer.problem + "; de naam wordt opgezocht bij Open-Meteo");
  std::vector<fetch::KnownPlace> known;
  for (const towns::Town& town : gazetteer.towns) {
    known.push_back({{town.name, town.latitude, town.longitude, town.province, "NL", {}},
                     town.inhabitants >= towns::kKnownTown});
  }
  return known;
}

// A place by its name, for --plaats NAAM: where it lies and how it is
// called, or why the name will not do.
int PlaceName(int argc, char* argv[]) {
  fetch::ServiceUse use;
  std::string typed;
  for (int i = 2; i < argc; ++i) {
    bool refresh = false;
    if (TakeFlag(argv[i], refresh)) {
      use.refresh = use.refresh || refresh;
    } else if (typed.empty()) {
      typed = argv[i];
    } else {
      Fail("dagwaarde-ophalen: geef --plaatsnaam één naam");
    }
  }
  use.now = Present();
  use.cache = Cache();
  use.notice = CacheNotice;
  use.waiting = Waiting;
  use.paceWaiting = PaceWaiting;
  use.firstPause = FirstPause(use.firstPause);
  return WithCurl([&use, &typed] {
    fetch::HttpSettings http = Http("DAGWAARDE_PLAATSEN_URL", fetch::kPlaceSearchUrl);
    http.waiting = [] { gLine.Show("wacht op Open-Meteo…"); };
    fetch::HttpClient client(http);
    const fetch::PlaceChoice choice = fetch::LookUpPlace(
        typed, use, [&client](const std::string& query) { return client.Get(query); }, KnownTowns(use));
    gLine.Clear();
    if (!choice.place) {
      std::printf("nee\t%s\n", choice.refusal.c_str());
    } else {
      // Named as found, with the province when the user gave one; a
      // postcode with the place it belongs to.
      const fetch::TypedPlace asked = fetch::SplitTypedPlace(typed);
      std::string name = choice.place->name;
      if (fetch::IsPostcode(asked.name)) {
        name = asked.name;
        name.append(" (").append(choice.place->name).append(")");
      } else if (!asked.province.empty()) {
        name.append(" (").append(choice.place->province).append(")");
      }
      std::printf("ja\t%.5f\t%.5f\t%s\n", choice.place->latitude, choice.place->longitude, name.c_str());
    }
    if (std::fflush(stdout) != 0) throw fetch::FetchError("kan de plaats niet doorgeven", false);
  });
}

int main(int argc, char* argv[]) {
  care::EndWithParent();
  care::CleanUpOnSignals();
  if (argc > 1 && std::string_view(argv[1]) == "--plaatsnaam") return PlaceName(argc, argv);
  if (argc > 1 && std::string_view(argv[1]) == "--verwachting") return Forecast(argc, argv, false);
  if (argc > 1 && std::string_view(argv[1]) == "--kansen") return Forecast(argc, argv, true);
  if (argc > 1 && std::string_view(argv[1]) == "--toets") return Runs(argc, argv);
  fetch::FetchOptions options = Arguments(argc, argv);
  options.notice = CacheNotice;
  options.waiting = [](std::chrono::seconds wait) {
    gLine.Show("het KNMI vraagt " + std::to_string(wait.count()) + " s te wachten; wacht…", true);
  };
  options.confirmed = gConfirmed;
  if (gForNormal) {
    options.purpose = "voor de dagen van 1991 t/m 2020 van de normaal, die het programma één keer "
                      "vraagt en daarna bewaard houdt";
  }
  options.today = std::chrono::floor<std::chrono::days>(Present());
  options.firstPause = FirstPause(options.firstPause);
  std::string done;  // "3 van 12 verzoeken aan het KNMI gedaan"
  return WithCurl([&options, &done] {
    fetch::HttpSettings http = Http("DAGWAARDE_KNMI_URL", fetch::kKnmiHourlyUrl);
    http.waiting = [&done] { gLine.Show(done.empty() ? "wacht op het KNMI…" : done); };
    const fetch::HourlyCache cache(Cache(), options.columns);
    fetch::HttpClient client(http);
    fetch::FetchRecord(
        options, cache, [&client](const std::string& form) { return client.Post(form); }, stdout,
        [&done](std::size_t count, std::size_t total) {
          done = std::to_string(count) + " van " + std::to_string(total) + " verzoeken aan het KNMI gedaan";
          gLine.Show(done);
        });
  });
}
