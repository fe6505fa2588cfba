// The fetching library against a fake KNMI service: which requests go out,
// what the cache keeps, and what an answer that is no hourly data gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "day_ranges.h"
#include "hourly_cache.h"
#include "http_client.h"
#include "knmi_answer.h"
#include "forecast_source.h"
#include "knmi_fetch.h"

namespace fetch {
namespace {

using namespace std::chrono_literals;
using std::chrono::days;
using std::chrono::sys_days;
using records::Column;

constexpr sys_days kDay(std::chrono::year_month_day date) { return sys_days{date}; }

// ---- runs of days ------------------------------------------------------

TEST(DayRanges, a_period_splits_at_each_new_year) {
  EXPECT_EQ(SplitByYear({kDay(2023y / 12 / 30), kDay(2025y / 1 / 2)}),
            (std::vector<DayRange>{{kDay(2023y / 12 / 30), kDay(2023y / 12 / 31)},
                                   {kDay(2024y / 1 / 1), kDay(2024y / 12 / 31)},
                                   {kDay(2025y / 1 / 1), kDay(2025y / 1 / 2)}}));
}

struct LackingCase {
  const char* name;
  std::vector<DayRange> held;
  std::vector<DayRange> lacking;
  friend void PrintTo(const LackingCase& row, std::ostream* out) { *out << row.name; }
};

class Lacks : public testing::TestWithParam<LackingCase> {};

// Wanted throughout: June 1 to 30.
TEST_P(Lacks, the_days_the_cache_does_not_hold) {
  const DayRange june{kDay(2024y / 6 / 1), kDay(2024y / 6 / 30)};
  EXPECT_EQ(Lacking(june, Joined(GetParam().held)), GetParam().lacking);
}

INSTANTIATE_TEST_SUITE_P(
    DayRanges, Lacks,
    testing::Values(
        LackingCase{"nothing_held", {}, {{kDay(2024y / 6 / 1), kDay(2024y / 6 / 30)}}},
        LackingCase{"all_held", {{kDay(2024y / 5 / 1), kDay(2024y / 7 / 1)}}, {}},
        LackingCase{"a_middle_held",
                    {{kDay(2024y / 6 / 10), kDay(2024y / 6 / 20)}},
                    {{kDay(2024y / 6 / 1), kDay(2024y / 6 / 9)},
                     {kDay(2024y / 6 / 21), kDay(2024y / 6 / 30)}}},
        LackingCase{"touching_runs_join",
                    {{kDay(2024y / 6 / 16), kDay(2024y / 6 / 30)},
                     {kDay(2024y / 6 / 1), kDay(2024y / 6 / 15)}},
                    {}},
        LackingCase{"held_outside_only",
                    {{kDay(2024y / 1 / 1), kDay(2024y / 5 / 31)}},
                    {{kDay(2024y / 6 / 1), kDay(2024y / 6 / 30)}}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DayRanges, the_cache_text_reads_back_and_rejects_anything_else) {
  const std::vector<DayRange> ranges{{kDay(2024y / 1 / 1), kDay(2024y / 6 / 30)},
                                     {kDay(2024y / 8 / 1), kDay(2024y / 8 / 1)}};
  EXPECT_EQ(RangesText(ranges), "20240101-20240630 20240801-20240801");
  EXPECT_EQ(ParseRanges(RangesText(ranges)), ranges);
  for (const char* bad : {"20240101", "20240101-2024063", "20240230-20240301",
                          "20240630-20240101", "2024010x-20240630"}) {
    EXPECT_EQ(ParseRanges(bad), std::nullopt) << bad;
  }
}

// ---- a fake service ----------------------------------------------------

const std::vector<Column> kColumns{records::N, records::FH, records::DR, records::M};

// Answers like KNMI's service: every hour of every asked day of stations
// 260, 280 and 310 (asked as stns=260:280), except the hours they lack; no
// station table for other stations. In season (inseason=Y), only the days
// between start's and end's day of the year.
class FakeKnmi {
 public:
  std::vector<std::string> forms;
  std::set<std::pair<sys_days, int>> lackingHours;
  int failuresLeft = 0;  // answer 503 this many times first

  HttpAnswer operator()(const std::string& form) {
    forms.push_back(form);
    if (failuresLeft > 0) {
      --failuresLeft;
      return {503, "Service Unavailable\n"};
    }
    const auto field = [&](const std::string& name) {
      const std::size_t at = form.find(name + "=") + name.size() + 1;
      return form.substr(at, form.find('&', at) - at);
    };
    std::vector<int> stations;
    std::stringstream stns(field("stns"));
    for (std::string station; std::getline(stns, station, ':');) stations.push_back(std::stoi(station));
    const sys_days first = *ParseDay(field("start").substr(0, 8));
    const sys_days last = *ParseDay(field("end").substr(0, 8));
    const std::map<int, std::string> known{{260, "5.180       52.100       1.90  De Bilt"},
                                           {280, "6.585       53.125       5.20  Eelde"},
                                           {310, "3.596       51.442       8.00  Vlissingen"}};
    std::string body = "# BRON: KONINKLIJK NEDERLANDS METEOROLOGISCH INSTITUUT (KNMI)\n";
    for (const int station : stations) {
      if (known.contains(station)) body += "# " + std::to_string(station) + "         " + known.at(station) + "\n";
    }
    body += "# STN,YYYYMMDD,   HH,    N,   FH,   DR,    M\n";
    const bool inSeason = form.find("&inseason=Y") != std::string::npos;
    const auto dayOfYear = [](sys_days day) {
      const std::chrono::year_month_day date{day};
      return static_cast<unsigned>(date.month()) * 100 + static_cast<unsigned>(date.day());
    };
    for (const int station : stations) {
      for (sys_days day = first; known.contains(station) && day <= last; day += days{1}) {
        if (inSeason && (dayOfYear(day) < dayOfYear(first) || dayOfYear(day) > dayOfYear(last))) continue;
        for (int hour = 1; hour <= 24; ++hour) {
          if (lackingHours.contains({day, hour})) continue;
          char line[80];
          std::snprintf(line, sizeof line, "%5d,%s,%5d,    6,   40,    0,    0\n", station,
                        records::DateText(day).c_str(), hour);
          body += line;
        }
      }
    }
    return {200, body};
  }
};

class Fetching : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dagwaarde-cache-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    options_.stations = {260};
    options_.columns = kColumns;
    options_.today = kDay(2024y / 7 / 20);
    options_.firstPause = 0ms;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The record written, and the requests' form fields.
  std::string Run(DayRange period) {
    options_.period = period;
    const HourlyCache cache({folder_, folder_}, options_.columns);
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&text, &size);
    const Post post = [this](const std::string& form) { return knmi_(form); };
    try {
      FetchRecord(options_, cache, post, out);
    } catch (...) {
      std::fclose(out);
      std::free(text);
      throw;
    }
    std::fclose(out);
    std::string record(text, size);
    std::free(text);
    return record;
  }

  std::vector<std::string> TakeForms() { return std::exchange(knmi_.forms, {}); }

  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      if (entry.is_regular_file()) files.push_back(entry.path().filename());
    }
    return files;
  }

  std::string folder_;
  FetchOptions options_;
  FakeKnmi knmi_;
};

// More than 500 requests need the user's word, and are refused before the
// first; KNMI publishes no limits, so none are quoted.
TEST_F(Fetching, more_than_five_hundred_requests_stop_before_the_first) {
  // 400 stations are 20 requests a year, 26 years 520 requests.
  options_.stations.clear();
  for (int station = 1; station <= 400; ++station) options_.stations.push_back(station);
  try {
    (void)Run({kDay(1991y / 1 / 1), kDay(2016y / 12 / 31)});
    FAIL() << "520 requests were made without --akkoord";
  } catch (const TooManyRequests& error) {
    EXPECT_EQ(std::string(error.what()),
              "dit vraagt 520 keer iets aan het KNMI (meer dan 500); dat duurt lang en belast de "
              "dienst. Geef --akkoord om het toch te doen");
  }
  EXPECT_TRUE(TakeForms().empty());
}

// Stations that lack the same days are asked together, up to 20 a
// request; each station's days are written and kept as when asked alone.
TEST_F(Fetching, stations_lacking_the_same_days_are_asked_together) {
  options_.stations = {310, 260, 280};
  const std::string together = Run({kDay(2024y / 6 / 1), kDay(2024y / 6 / 2)});
  EXPECT_EQ(TakeForms(), std::vector<std::string>{"start=2024060101&end=2024060224&vars=N:FH:DR:M&stns=260:280:310"});
  for (const int station : {260, 280, 310}) {
    char first[40];
    std::snprintf(first, sizeof first, "\n%5d,20240601,    1,", station);
    EXPECT_NE(together.find(first), std::string::npos) << station;
  }
  // Kept per station: one of them alone asks nothing and gives its lines.
  options_.stations = {280};
  const std::string alone = Run({kDay(2024y / 6 / 1), kDay(2024y / 6 / 2)});
  EXPECT_TRUE(TakeForms().empty());
  EXPECT_NE(alone.find("\n  280,20240602,   24,"), std::string::npos);
}

// The months of a normal: each month of all years in one request per 20
// stations; the record holds those months of every year and is kept. A
// month the cache holds in part is asked year by year, and so is February
// when the last year has no 29th.
TEST_F(Fetching, a_month_of_many_years_is_one_request) {
  const auto lines = [](const std::string& record, const char* prefix) {
    std::size_t count = 0;
    for (std::size_t at = record.find(prefix); at != std::string::npos; at = record.find(prefix, at + 1)) ++count;
    return count;
  };
  options_.stations = {310, 260};
  options_.months = {12, 1};
  const std::string record = Run({kDay(1991y / 1 / 1), kDay(2020y / 12 / 31)});
  EXPECT_EQ(TakeForms(), (std::vector<std::string>{
                             "start=1991010101&end=2020013124&vars=N:FH:DR:M&stns=260:310&inseason=Y",
                             "start=1991120101&end=2020123124&vars=N:FH:DR:M&stns=260:310&inseason=Y"}));
  EXPECT_EQ(lines(record, "\n  260,"), 30u * 62 * 24);
  EXPECT_EQ(lines(record, "\n  260,1991013"), 2u * 24);  // 30 and 31 January
  EXPECT_EQ(lines(record, "\n  260,199102"), 0u);
  EXPECT_NE(record.find("\n  310,20201231,   24,"), std::string::npos);
  EXPECT_EQ(Run({kDay(1991y / 1 / 1), kDay(2020y / 12 / 31)}), record);
  EXPECT_TRUE(TakeForms().empty());

  // 280 holds January 2000 already: its other Januaries come a year each.
  options_.stations = {280};
  options_.months = {};
  (void)Run({kDay(2000y / 1 / 1), kDay(2000y / 1 / 31)});
  (void)TakeForms();
  options_.months = {1};
  (void)Run({kDay(1991y / 1 / 1), kDay(2020y / 12 / 31)});
  std::vector<std::string> forms = TakeForms();
  ASSERT_EQ(forms.size(), 29u);
  EXPECT_EQ(forms.front(), "start=1991010101&end=1991013124&vars=N:FH:DR:M&stns=280");

  options_.stations = {260};
  options_.months = {2};
  (void)Run({kDay(1991y / 1 / 1), kDay(2019y / 12 / 31)});
  forms = TakeForms();
  ASSERT_EQ(forms.size(), 29u);
  EXPECT_EQ(forms.back(), "start=2019020101&end=2019022824&vars=N:FH:DR:M&stns=260");
}

// The budget's edge: 500 requests need no word, 501 do; with it, any
// number may be made. The message quotes the service's own limits.
TEST(RequestBudget, needs_the_users_word_past_five_hundred) {
  const struct {
    std::size_t requests;
    bool confirmed;
    bool refused;
  } cases[] = {{500, false, false}, {501, false, true}, {501, true, false}, {100000, true, false}};
  for (const auto& c : cases) {
    bool refused = false;
    try {
      CheckRequestCount(c.requests, c.confirmed, "Open-Meteo", kOpenMeteoLimits, true);
    } catch (const TooManyRequests& error) {
      refused = true;
      EXPECT_EQ(std::string(error.what()),
                "dit telt bij Open-Meteo als 501 verzoeken (meer dan 500); binnen de grenzen van de "
                "gratis dienst (600 per minuut, 5000 per uur, 10000 per dag) duurt dat lang. Geef "
                "--akkoord om het toch te doen");
    }
    EXPECT_EQ(refused, c.refused) << c.requests << (c.confirmed ? " met --akkoord" : "");
  }
}

TEST_F(Fetching, asks_a_year_at_most_per_request_for_only_the_columns_needed) {
  const std::string record = Run({kDay(2022y / 12 / 31), kDay(2024y / 1 / 1)});
  EXPECT_EQ(TakeForms(), (std::vector<std::string>{
                             "start=2022123101&end=2022123124&vars=N:FH:DR:M&stns=260",
                             "start=2023010101&end=2023123124&vars=N:FH:DR:M&stns=260",
                             "start=2024010101&end=2024010124&vars=N:FH:DR:M&stns=260"}));
  EXPECT_TRUE(record.starts_with("# BRON"));
  EXPECT_NE(record.find("# 260         5.180"), std::string::npos);
  EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 3 + (1 + 365 + 1) * 24);
}

TEST_F(Fetching, asks_nothing_before_knmis_archive_begins) {
  Run({kDay(1900y / 1 / 1), kDay(1951y / 1 / 1)});
  EXPECT_EQ(TakeForms(), std::vector<std::string>{
                             "start=1951010101&end=1951010124&vars=N:FH:DR:M&stns=260"});
}

TEST_F(Fetching, a_second_run_asks_nothing_and_gives_the_same_record) {
  const std::string first = Run({kDay(2024y / 6 / 1), kDay(2024y / 6 / 30)});
  TakeForms();
  EXPECT_EQ(Run({kDay(2024y / 6 / 1), kDay(2024y / 6 / 30)}), first);
  EXPECT_TRUE(TakeForms().empty());
  options_.refresh = true;
  EXPECT_EQ(Run({kDay(2024y / 6 / 1), kDay(2024y / 6 / 30)}), first);
  EXPECT_EQ(TakeForms().size(), 1U);
}

TEST_F(Fetching, asks_only_for_the_days_the_cache_lacks) {
  Run({kDay(2024y / 6 / 10), kDay(2024y / 6 / 20)});
  TakeForms();
  const std::string record = Run({kDay(2024y / 6 / 1), kDay(2024y / 6 / 30)});
  EXPECT_EQ(TakeForms(), (std::vector<std::string>{
                             "start=2024060101&end=2024060924&vars=N:FH:DR:M&stns=260",
                             "start=2024062101&end=2024063024&vars=N:FH:DR:M&stns=260"}));
  // In date order, every hour once.
  std::vector<std::string> stamps;
  for (std::size_t at = record.find("  260,"); at != std::string::npos;
       at = record.find("  260,", at + 1)) {
    stamps.push_back(record.substr(at + 6, 14));
  }
  EXPECT_EQ(stamps.size(), 30U * 24);
  EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end()));
  EXPECT_EQ(std::adjacent_find(stamps.begin(), stamps.end()), stamps.end());
}

TEST_F(Fetching, recent_days_and_days_missing_hours_are_asked_for_again) {
  // Today is July 20: days from July 13 on may still change.
  knmi_.lackingHours = {{kDay(2024y / 7 / 2), 13}};
  Run({kDay(2024y / 7 / 1), kDay(2024y / 7 / 19)});
  TakeForms();
  knmi_.lackingHours.clear();
  const std::string record = Run({kDay(2024y / 7 / 1), kDay(2024y / 7 / 19)});
  EXPECT_EQ(TakeForms(), (std::vector<std::string>{
                             "start=2024070201&end=2024070224&vars=N:FH:DR:M&stns=260",
                             "start=2024071301&end=2024071924&vars=N:FH:DR:M&stns=260"}));
  EXPECT_NE(record.find("  260,20240702,   13,"), std::string::npos);
}

// A cache file cut at a line end reads as whole lines, but its last day
// lacks hours: it holds nothing, and the days are asked again.
TEST_F(Fetching, a_cache_file_cut_at_a_line_end_is_asked_again) {
  Run({kDay(2024y / 6 / 1), kDay(2024y / 6 / 30)});
  TakeForms();
  const std::string path = folder_ + "/knmi-uurgegevens/N-FH-DR-M/260/2024.txt";
  std::string text;
  {
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t cut = text.rfind("  260,20240630,    5,");
  ASSERT_NE(cut, std::string::npos);
  std::ofstream(path, std::ios::trunc) << text.substr(0, cut);
  const std::string record = Run({kDay(2024y / 6 / 1), kDay(2024y / 6 / 30)});
  EXPECT_EQ(TakeForms(), (std::vector<std::string>{
                             "start=2024060101&end=2024063024&vars=N:FH:DR:M&stns=260"}));
  EXPECT_NE(record.find("  260,20240630,   24,"), std::string::npos);
}

TEST_F(Fetching, a_busy_service_is_asked_again_a_few_times) {
  options_.attempts = 3;
  knmi_.failuresLeft = 2;
  Run({kDay(2024y / 6 / 1), kDay(2024y / 6 / 2)});
  EXPECT_EQ(TakeForms().size(), 3U);

  knmi_.failuresLeft = 3;
  try {
    Run({kDay(2024y / 5 / 1), kDay(2024y / 5 / 2)});
    FAIL() << "no error";
  } catch (const FetchError& error) {
    EXPECT_STREQ(error.what(),
                 "ophalen bij het KNMI mislukt (station 260, 2024-05-01 t/m 2024-05-02): "
                 "het KNMI antwoordde met HTTP-status 503; het KNMI zegt: \"Service Unavailable\"");
  }
  EXPECT_EQ(TakeForms().size(), 3U);
  EXPECT_EQ(CacheFiles(), std::vector<std::string>{"2024.txt"});  // June's, from before
}

TEST_F(Fetching, an_unknown_station_is_named_and_leaves_no_cache_file) {
  options_.stations = {260, 999};
  try {
    Run({kDay(2024y / 6 / 1), kDay(2024y / 6 / 2)});
    FAIL() << "no error";
  } catch (const FetchError& error) {
    EXPECT_NE(std::string(error.what()).find("station 999 is bij het KNMI onbekend"),
              std::string::npos)
        << error.what();
  }
  // Asked together with 260, whose days are then not kept either.
  EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
}

// ---- answers that are no hourly data -----------------------------------

struct AnswerCase {
  const char* name;
  std::string body;
  std::string message;
  bool retry;
  friend void PrintTo(const AnswerCase& row, std::ostream* out) { *out << row.name; }
};

class BadAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(BadAnswer, is_an_error_that_says_what_came) {
  const std::string header =
      "# 260         5.180       52.100       1.90  De Bilt\n# STN,YYYYMMDD,   HH,    N,   FH,   DR,    M\n";
  const std::string body = GetParam().body.starts_with("+") ? header + GetParam().body.substr(1)
                                                            : GetParam().body;
  try {
    (void)ReadAnswer(body, 260, {kDay(2024y / 6 / 1), kDay(2024y / 6 / 2)}, kColumns);
    FAIL() << "accepted";
  } catch (const FetchError& error) {
    EXPECT_EQ(error.what(), GetParam().message);
    EXPECT_EQ(error.Retry(), GetParam().retry);
  }
}

INSTANTIATE_TEST_SUITE_P(
    KnmiAnswer, BadAnswer,
    testing::Values(
        AnswerCase{"empty", "", "het KNMI gaf geen uurgegevens terug: een leeg antwoord", false},
        AnswerCase{"web_page", "\n<!DOCTYPE html>\n<html>Onderhoud</html>\n",
                   "het KNMI gaf geen uurgegevens terug: een webpagina \"<!DOCTYPE html>\"", false},
        AnswerCase{"error_text", "Foutieve invoer: start\n",
                   "het KNMI gaf geen uurgegevens terug: \"Foutieve invoer: start\" (regel: geen "
                   "kolomregel (STN,YYYYMMDD,HH,...) gevonden)",
                   false},
        AnswerCase{"cut_mid_line", "+  260,20240601,    1,    6,   4",
                   "het antwoord van het KNMI is afgebroken (de laatste regel is niet af)", true},
        AnswerCase{"another_station", "+  310,20240601,    1,    6,   40,    0,    0\n",
                   "het KNMI gaf geen uurgegevens terug: het antwoord gaat over station 310, "
                   "gevraagd was 260",
                   false},
        AnswerCase{"a_day_not_asked", "+  260,20240603,    1,    6,   40,    0,    0\n",
                   "het KNMI gaf geen uurgegevens terug: het antwoord bevat 20240603, buiten de "
                   "gevraagde dagen",
                   false},
        AnswerCase{"no_station_table_nor_data", "# STN,YYYYMMDD,   HH,    N,   FH,   DR,    M\n",
                   "station 260 is bij het KNMI onbekend", false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(KnmiAnswer, keeps_the_station_line_column_line_and_lines_by_day) {
  const std::string body =
      "# BRON\r\n# 260:  5.180  52.100  1.90  De Bilt\r\n# 2600  1.0 1.0 1.0 Elders\r\n"
      "# STN,YYYYMMDD,   HH,    N,   FH,   DR,    M\r\n#\r\n"
      "  260,20240601,    1,   88,   40,    0,    0\r\n"
      "  260,20240602,    1,    6,   40,    0,    0\r\n";
  const KnmiAnswer answer =
      ReadAnswer(body, 260, {kDay(2024y / 6 / 1), kDay(2024y / 6 / 2)}, kColumns);
  EXPECT_EQ(answer.stationLine, "# 260:  5.180  52.100  1.90  De Bilt");
  EXPECT_EQ(answer.columnLine, "# STN,YYYYMMDD,   HH,    N,   FH,   DR,    M");
  ASSERT_EQ(answer.days.size(), 2U);
  // A value out of range is for the scoring to report, not a bad answer.
  EXPECT_EQ(answer.days.begin()->second,
            std::vector<std::string>{"  260,20240601,    1,   88,   40,    0,    0"});
}

TEST(KnmiAnswer, lines_ended_by_a_lone_carriage_return_are_read_as_the_reader_reads_them) {
  const std::string body =
      "# 260:  5.180  52.100  1.90  De Bilt\r# STN,YYYYMMDD,   HH,    N,   FH,   DR,    M\r"
      "  260,20240601,    1,    6,   40,    0,    0\r  260,20240601,    2,    6,   40,    0,    0\n";
  const KnmiAnswer answer =
      ReadAnswer(body, 260, {kDay(2024y / 6 / 1), kDay(2024y / 6 / 2)}, kColumns);
  EXPECT_EQ(answer.columnLine, "# STN,YYYYMMDD,   HH,    N,   FH,   DR,    M");
  ASSERT_EQ(answer.days.size(), 1U);
  EXPECT_EQ(answer.days.begin()->second,
            (std::vector<std::string>{"  260,20240601,    1,    6,   40,    0,    0",
                                      "  260,20240601,    2,    6,   40,    0,    0"}));
}

}  // namespace
}  // namespace fetch
