#include "ophalen.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <stdexcept>

#include "clock.h"
#include "helper_process.h"
#include "parent_report.h"

namespace run {

namespace {

using scoring::TScoreVariant;

// The fetcher's arguments for the places, columns and flags of a forecast.
// The fetcher's arguments for its flags.
void AddFlags(std::vector<std::string>& arguments, const FetchFlags& flags) {
  if (flags.refresh) arguments.emplace_back("--vernieuw");
  if (flags.progress) arguments.emplace_back("--voortgang");
  if (flags.confirmed) arguments.emplace_back("--akkoord");
  if (flags.cacheSaid) arguments.emplace_back("--cache-gemeld");
  if (flags.forNormal) arguments.emplace_back("--voor-normaal");
}

std::vector<std::string> ForecastArguments(std::vector<std::string> arguments,
                                           const std::vector<plan::PlaceAsked>& places,
                                           const std::vector<TScoreVariant>& variants,
                                           const FetchFlags& flags) {
  arguments.emplace_back("--kolommen");
  arguments.emplace_back();
  for (records::Column column : records::ColumnsRead(variants)) {
    if (!arguments.back().empty()) arguments.back() += ':';
    arguments.back() += records::kColumnNames[column];
  }
  char degrees[32];
  for (const plan::PlaceAsked& place : places) {
    arguments.push_back("--plaats");
    arguments.push_back(std::to_string(place.number));
    std::snprintf(degrees, sizeof degrees, "%.6f", place.latitude);
    arguments.emplace_back(degrees);
    std::snprintf(degrees, sizeof degrees, "%.6f", place.longitude);
    arguments.emplace_back(degrees);
    arguments.push_back(place.name);
  }
  AddFlags(arguments, flags);
  return arguments;
}

// Starts the fetcher; its hourly record then comes in on standard input.
void StartFetcher(const std::vector<std::string>& arguments, const char* job) {
  const int record = StartHelper(HelperPath("dagwaarde-ophalen", job), arguments, STDOUT_FILENO);
  if (record == STDIN_FILENO) {
    // Standard input was closed after a fetch that failed, and the new pipe
    // took its number: it is standard input already.
    ::fcntl(STDIN_FILENO, F_SETFD, 0);
    return;
  }
  if (::dup2(record, STDIN_FILENO) < 0) throw std::runtime_error("kan dagwaarde-ophalen niet lezen");
  ::close(record);
}

}  // namespace

std::function<std::string(const records::ValueFlaw&)> ForecastFlawText(
    const std::vector<plan::PlaceAsked>& places) {
  static constexpr std::array<const char*, records::kColumns.size()> kQuantities{
      "bewolking", "wind", "neerslag", "neerslag", "zicht", "zonneschijn"};
  return [places](const records::ValueFlaw& flaw) {
    std::string where = "plaats " + std::to_string(flaw.station);
    for (const plan::PlaceAsked& place : places) {
      if (place.number == flaw.station) {
        where = place.numbered ? place.name + " (" + std::to_string(place.number) + ")" : place.name;
      }
    }
    // Block HH of a day ends at HH:00, as the service names its hours.
    const auto end = std::chrono::sys_time<std::chrono::hours>{flaw.date} + std::chrono::hours{flaw.hour};
    const auto day = std::chrono::floor<std::chrono::days>(end);
    char hour[8];
    std::snprintf(hour, sizeof hour, "%02d:00", static_cast<int>((end - day).count()));
    const std::size_t equals = flaw.text.find('=');
    const std::string value = equals == std::string::npos
                                  ? flaw.what
                                  : flaw.text.substr(0, equals) + " = " + flaw.text.substr(equals + 1) +
                                        " kan niet";
    return where + ", " + plan::ShownDate(day) + ' ' + hour + " UT: " + kQuantities[flaw.column] + ' ' + value;
  };
}

void StartForecast(const std::vector<plan::PlaceAsked>& places, int days,
                   const std::vector<TScoreVariant>& variants, const FetchFlags& flags) {
  StartFetcher(ForecastArguments({"--verwachting", "--dagen", std::to_string(days)}, places,
                                 variants, flags),
               "de verwachting bij Open-Meteo ophaalt");
}

void StartEnsemble(const std::vector<plan::PlaceAsked>& places, int days,
                   const std::vector<TScoreVariant>& variants, const FetchFlags& flags) {
  StartFetcher(
      ForecastArguments({"--kansen", "--dagen", std::to_string(days)}, places, variants, flags),
      "het ensemble bij Open-Meteo ophaalt");
}

void StartRuns(const std::vector<plan::PlaceAsked>& places, std::chrono::sys_days from,
               std::chrono::sys_days to, int leads, const std::vector<TScoreVariant>& variants,
               const FetchFlags& flags) {
  StartFetcher(ForecastArguments({"--toets", "--van", records::DateText(from), "--tot",
                                  records::DateText(to), "--dagen", std::to_string(leads)},
                                 places, variants, flags),
               "de runs van de verwachting bij Open-Meteo ophaalt");
}

void StartFetching(const records::DayFilter& filter, const std::vector<TScoreVariant>& variants,
                   const FetchFlags& flags) {
  // Days after yesterday (UT) KNMI has no data of yet.
  const auto yesterday =
      std::chrono::floor<std::chrono::days>(care::Now()) - std::chrono::days{1};
  std::vector<std::string> arguments{"--van", records::DateText(*filter.from), "--tot",
                                     records::DateText(std::min(*filter.to, yesterday)),
                                     "--kolommen", ""};
  for (records::Column column : records::ColumnsRead(variants)) {
    if (!arguments.back().empty()) arguments.back() += ':';
    arguments.back() += records::kColumnNames[column];
  }
  for (int station : filter.stations) {
    arguments.push_back("--station");
    arguments.push_back(std::to_string(station));
  }
  if (!flags.months.empty()) {
    arguments.emplace_back("--maanden");
    arguments.emplace_back();
    for (const unsigned month : flags.months) {
      if (!arguments.back().empty()) arguments.back() += ':';
      arguments.back().append(std::to_string(month));
    }
  }
  AddFlags(arguments, flags);
  StartFetcher(arguments, "de uurgegevens bij het KNMI ophaalt");
}


records::SeriesResult ScoreFetched(const std::function<records::SeriesResult()>& score,
                                   std::set<std::string>* words) {
  const auto failed = [](const HelperEnd& end) {
    return HelperFailed(end.unsaid, end.needsConfirmation);
  };
  records::SeriesResult result;
  try {
    result = score();
  } catch (const std::exception& error) {
    // What we could not read of a fetcher that failed adds nothing to its
    // own reason.
    ::close(STDIN_FILENO);
    const HelperEnd end = WaitForHelper();
    if (!end.succeeded) throw failed(end);
    if (dynamic_cast<const records::NoColumnLine*>(&error) != nullptr) {
      throw HelperFailed("dagwaarde-ophalen stopte zonder fout, maar gaf geen uurgegevens door");
    }
    throw;
  }
  const HelperEnd end = WaitForHelper();
  if (!end.succeeded) throw failed(end);
  if (words != nullptr) words->insert(end.words.begin(), end.words.end());
  return result;
}

plan::NamedPlace LookUpPlaceName(const std::string& typed, bool refresh) {
  std::vector<std::string> arguments{"--plaatsnaam", typed};
  if (refresh) arguments.emplace_back("--vernieuw");
  const int pipe =
      StartHelper(HelperPath("dagwaarde-ophalen", "plaatsnamen opzoekt"), arguments, STDOUT_FILENO);
  std::string said;
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(pipe, block, sizeof block);
    if (got > 0 && said.size() < 4 * sizeof block) said.append(block, static_cast<std::size_t>(got));
    if (got == 0 || (got < 0 && errno != EINTR)) break;
  }
  ::close(pipe);
  const HelperEnd end = WaitForHelper();
  if (!end.succeeded) throw HelperFailed(end.unsaid, end.needsConfirmation);
  // "ja<TAB>52.37128<TAB>4.53361<TAB>Zandvoort" or "nee<TAB>why".
  if (!said.empty() && said.back() == '\n') said.pop_back();
  std::vector<std::string> fields;
  for (std::size_t from = 0;;) {
    const std::size_t tab = said.find('\t', from);
    fields.push_back(said.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  if (fields.size() == 2 && fields[0] == "nee") plan::UsageError(fields[1]);
  char* latitudeEnd = nullptr;
  char* longitudeEnd = nullptr;
  if (fields.size() == 4 && fields[0] == "ja") {
    const double latitude = std::strtod(fields[1].c_str(), &latitudeEnd);
    const double longitude = std::strtod(fields[2].c_str(), &longitudeEnd);
    if (*latitudeEnd == '\0' && *longitudeEnd == '\0' && !fields[3].empty()) {
      return {fields[3], latitude, longitude};
    }
  }
  throw HelperFailed("dagwaarde-ophalen gaf geen plaats voor '" + typed + "'");
}

}  // namespace run
