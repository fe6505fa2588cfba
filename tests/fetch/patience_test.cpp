#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <deque>
#include <string>
#include <vector>

#include "http_client.h"
#include "patient_request.h"
#include "request_pace.h"

namespace fetch {
namespace {

using namespace std::chrono;

// Whether no more calls than a limit allows ever fall within its span.
void ExpectWithinLimits(std::vector<system_clock::time_point> calls,
                        std::span<const RequestLimit> limits) {
  std::sort(calls.begin(), calls.end());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    for (const RequestLimit& limit : limits) {
      if (i + limit.calls < calls.size()) {
        EXPECT_GE(calls[i + limit.calls] - calls[i], limit.per) << "call " << i;
      }
    }
  }
}

// The limits hold over any window: with a made-up clock, no more calls than
// a limit allows ever fall within its span, and a call waits only as long
// as it must.
TEST(RequestPace, keeps_every_limit_over_every_window) {
  system_clock::time_point now{};
  std::vector<system_clock::time_point> calls;
  const RequestLimit limits[] = {{3, seconds{10}}, {5, seconds{60}}};
  RequestPace pace(limits, {}, [&] { return now; }, [&](system_clock::duration wait) { now += wait; });
  for (int i = 0; i < 12; ++i) {
    pace.Before();
    calls.push_back(now);
    now += milliseconds{100};
  }
  ExpectWithinLimits(calls, limits);
  EXPECT_EQ(calls[2] - calls[0], milliseconds{200});  // the first three at once
  EXPECT_EQ(calls[3] - calls[0], seconds{10});         // the fourth waits for the first
  EXPECT_EQ(calls[5] - calls[0], seconds{60});         // the sixth for the first of the minute
}

// Open-Meteo's 600 a minute: the 601st call of a burst waits for the
// minute to pass, not a second.
TEST(RequestPace, keeps_open_meteos_limits) {
  system_clock::time_point now = system_clock::time_point{} + hours{24 * 365 * 50};
  const auto start = now;
  RequestPace pace(kOpenMeteoLimits, {}, [&] { return now; },
                   [&](system_clock::duration wait) { now += wait; });
  for (int i = 0; i < 600; ++i) pace.Before();
  EXPECT_EQ(now, start);
  EXPECT_EQ(pace.Before(), minutes{1});
  EXPECT_EQ(LimitsText(kOpenMeteoLimits), "600 per minuut, 5000 per uur, 10000 per dag");
}

// A request for many places is counted as the service counts it: 50 places
// after 560 calls in the minute wait until 10 have left it.
TEST(RequestPace, counts_a_request_by_its_weight) {
  system_clock::time_point now = system_clock::time_point{} + hours{24 * 365 * 50};
  const auto start = now;
  RequestPace pace(kOpenMeteoLimits, {}, [&] { return now; },
                   [&](system_clock::duration wait) { now += wait; });
  for (int i = 0; i < 560; ++i) {
    pace.Before();
    now += milliseconds{10};
  }
  EXPECT_EQ(pace.Before(40), system_clock::duration{});  // 600: just fits
  now += milliseconds{10};
  // The next 50 need the first 50 calls of the minute gone: the 50th was
  // made 490 ms after the first.
  const auto waited = pace.Before(50);
  EXPECT_EQ(now, start + minutes{1} + milliseconds{490});
  EXPECT_GT(waited, system_clock::duration{});
}

// Two runs that share a ledger keep the limits together, one after the
// other and side by side; the ledger forgets what is older than the
// longest limit, and lines that are no time.
TEST(RequestPace, runs_that_share_a_ledger_keep_the_limits_together) {
  char pattern[] = "/tmp/dagwaarde-tempo-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  const std::string ledger = folder + "/verzoeken-open-meteo";
  system_clock::time_point now = system_clock::time_point{} + hours{24 * 365 * 50};
  std::vector<system_clock::time_point> calls;
  const RequestLimit limits[] = {{4, seconds{10}}, {6, seconds{60}}};
  const auto clock = [&] { return now; };
  const auto sleep = [&](system_clock::duration wait) { now += wait; };
  {
    RequestPace first(limits, ledger, clock, sleep);
    for (int i = 0; i < 3; ++i) {
      first.Before();
      calls.push_back(now);
    }
  }
  RequestPace second(limits, ledger, clock, sleep);
  RequestPace third(limits, ledger, clock, sleep);
  for (int i = 0; i < 6; ++i) {
    (i % 2 == 0 ? second : third).Before();
    calls.push_back(now);
    now += milliseconds{10};
  }
  ExpectWithinLimits(calls, limits);
  EXPECT_EQ(calls[4] - calls[0], seconds{10});
  // Runs that met at the lock may have written their times out of order.
  now += hours{1};
  {
    std::ofstream(ledger, std::ios::trunc)
        << duration_cast<milliseconds>((now - seconds{30}).time_since_epoch()).count() << "\n"
        << duration_cast<milliseconds>((now - seconds{55}).time_since_epoch()).count() << "\n"
        << duration_cast<milliseconds>((now - seconds{5}).time_since_epoch()).count() << "\n"
        << duration_cast<milliseconds>((now - seconds{50}).time_since_epoch()).count() << "\n"
        << duration_cast<milliseconds>((now - seconds{40}).time_since_epoch()).count() << "\n"
        << duration_cast<milliseconds>((now - seconds{45}).time_since_epoch()).count() << "\n"
        // From a clock that was set back: forgotten.
        << duration_cast<milliseconds>((now + seconds{90}).time_since_epoch()).count() << "\n";
  }
  EXPECT_EQ(second.Before(), seconds{5});  // six in the minute: the oldest leaves 5 s from now
  // A day on, with a line of junk: the ledger holds the new call alone.
  std::ofstream(ledger, std::ios::app) << "geen tijd\n";
  now += hours{25};
  second.Before();
  std::ifstream file(ledger);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  EXPECT_EQ(lines, std::vector<std::string>{std::to_string(
                       duration_cast<milliseconds>(now.time_since_epoch()).count())});
  std::filesystem::remove_all(folder);
}

// A wait for the hour's or the day's limit is never made in silence nor
// without bound: one longer than the run waits ends it at once, naming the
// limit and when it allows again; a shorter long wait is told each second.
TEST(RequestPace, a_long_wait_is_told_and_bounded) {
  char pattern[] = "/tmp/dagwaarde-tempo-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  const std::string ledger = folder + "/verzoeken-open-meteo";
  const system_clock::time_point start = sys_days{2026y / December / 18} + hours{8};
  system_clock::time_point now = start;
  {
    std::ofstream file(ledger);
    const auto tenMinutesAgo = duration_cast<milliseconds>((now - minutes{10}).time_since_epoch()).count();
    for (int i = 0; i < 5000; ++i) file << tenMinutesAgo << "\n";
  }
  std::vector<std::pair<seconds, std::string>> told;
  PaceWatch watch;
  watch.waiting = [&](seconds left, const std::string& limit) { told.emplace_back(left, limit); };
  RequestPace pace(kOpenMeteoLimits, ledger, [&] { return now; },
                   [&](system_clock::duration wait) { now += wait; }, watch);
  try {
    pace.Before();
    ADD_FAILURE() << "waited for the hour's limit";
  } catch (const FetchError& error) {
    EXPECT_EQ(std::string(error.what()),
              "de grens van Open-Meteo van 5000 per uur is bereikt (door alle runs samen); het "
              "volgende verzoek mag pas om 2026-12-18 08:50:00 UT, over 50 minuten, "
              "langer dan dit programma wacht. Probeer het dan opnieuw");
  }
  EXPECT_EQ(now, start);
  EXPECT_TRUE(told.empty());
  // Four minutes later the wait is within the five the run makes: told.
  now += minutes{46};
  pace.Before();
  EXPECT_EQ(now, start + minutes{50});
  ASSERT_EQ(told.size(), 4U * 60 - 5);
  EXPECT_EQ(told.front(), std::make_pair(seconds{240}, std::string("5000 per uur")));
  EXPECT_EQ(told.back().first, seconds{6});
  // A wait of a few seconds is made without a word.
  told.clear();
  const RequestLimit everyFourSeconds[] = {{1, seconds{4}}};
  RequestPace quick(everyFourSeconds, {}, [&] { return now; },
                    [&](system_clock::duration wait) { now += wait; }, watch);
  quick.Before();
  EXPECT_EQ(quick.Before(), seconds{4});
  EXPECT_TRUE(told.empty());
  std::filesystem::remove_all(folder);
}

// A run that the hour's or the day's limit cannot take is stopped before
// it asks: with 4,700 calls of the last hour in the ledger (100 of them 50
// minutes ago), 300 fit, 400 only once those 100 have passed; more than an
// hour's limit never. The minute's limit is waited out as the run goes.
TEST(RequestPace, a_run_that_cannot_fit_is_stopped_before_it_asks) {
  char pattern[] = "/tmp/dagwaarde-tempo-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  const std::string ledger = folder + "/verzoeken-open-meteo";
  const system_clock::time_point now = sys_days{2026y / December / 18} + hours{8};
  {
    std::ofstream file(ledger);
    const auto at = [&](minutes ago) { return duration_cast<milliseconds>((now - ago).time_since_epoch()).count(); };
    for (int i = 0; i < 100; ++i) file << at(minutes{50}) << "\n";
    for (int i = 0; i < 4600; ++i) file << at(minutes{10}) << "\n";
  }
  RequestPace pace(kOpenMeteoLimits, ledger, [&] { return now; }, [](system_clock::duration) {});
  EXPECT_NO_THROW(pace.CheckRoomFor(300));
  EXPECT_NO_THROW(pace.CheckRoomFor(0));
  const struct {
    std::size_t calls;
    const char* said;
  } cases[] = {
      {301, "deze run vraagt 301 keer iets aan Open-Meteo; de grens van 5000 per uur laat er nu nog 300 toe "
            "(door alle runs samen), genoeg pas om 2026-12-18 08:10:00 UT, over 10 minuten. Probeer het dan "
            "opnieuw; er is nog niets gevraagd"},
      {5001, "deze run vraagt 5001 keer iets aan Open-Meteo, meer dan de grens van 5000 per uur toelaat; vraag "
             "minder tegelijk (minder plaatsen of dagen, of een grover --raster)"},
  };
  for (const auto& c : cases) {
    try {
      pace.CheckRoomFor(c.calls);
      ADD_FAILURE() << c.calls;
    } catch (const FetchError& error) {
      EXPECT_EQ(std::string(error.what()), c.said);
    }
  }
  std::filesystem::remove_all(folder);
}

// The ledger's lines as another system or a damaged file may leave them:
// CRLF lines count, lines that are no time or lie ahead are left out and
// said once, lines older than a day are forgotten without a word.
TEST(RequestPace, odd_lines_of_the_ledger_are_said_and_crlf_lines_count) {
  char pattern[] = "/tmp/dagwaarde-tempo-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  const std::string ledger = folder + "/verzoeken-open-meteo";
  const system_clock::time_point now = sys_days{2026y / December / 18} + hours{8};
  const auto at = [&](system_clock::duration ago) {
    return std::to_string(duration_cast<milliseconds>((now - ago).time_since_epoch()).count());
  };
  {
    std::ofstream file(ledger, std::ios::binary);
    for (int i = 0; i < 599; ++i) file << at(seconds{30}) << "\r\n";
    file << "geen tijd\n" << at(-hours{2}) << "\n" << at(hours{30}) << "\n";
  }
  std::vector<std::string> notices;
  PaceWatch watch;
  watch.notice = [&](const std::string& text) { notices.push_back(text); };
  system_clock::time_point clock = now;
  RequestPace pace(kOpenMeteoLimits, ledger, [&] { return clock; },
                   [&](system_clock::duration wait) { clock += wait; }, watch);
  // 599 of the minute's 600 counted: one more at once, the next waits.
  EXPECT_EQ(pace.Before(), system_clock::duration{});
  EXPECT_EQ(pace.Before(), seconds{30});
  EXPECT_EQ(notices, std::vector<std::string>{ledger + ": 2 regels die geen tijdstip zijn of in de toekomst "
                                                       "liggen, zijn weggelaten; de andere verzoeken tellen mee"});
  std::filesystem::remove_all(folder);
}

// A ledger that is no regular file is said once, and the run paces alone.
TEST(RequestPace, a_ledger_it_cannot_use_is_said) {
  char pattern[] = "/tmp/dagwaarde-tempo-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  const std::string target = folder + "/elders";
  std::ofstream(target) << "";
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* said;
  } cases[] = {
      {"link", [&](const std::string& path) { std::filesystem::create_symlink(target, path); },
       "een koppeling, geen gewoon bestand"},
      {"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       "geen gewoon bestand"},
      {"folder", [](const std::string& path) { std::filesystem::create_directory(path); },
       "een map"},
  };
  for (const auto& c : cases) {
    const std::string ledger = folder + "/" + c.what;
    c.make(ledger);
    std::vector<std::string> notices;
    PaceWatch watch;
    watch.notice = [&](const std::string& text) { notices.push_back(text); };
    system_clock::time_point now{};
    RequestPace pace(kOpenMeteoLimits, ledger, [&] { return now; },
                     [&](system_clock::duration wait) { now += wait; }, watch);
    pace.Before();
    pace.Before();
    ASSERT_EQ(notices.size(), 1U) << c.what;
    EXPECT_EQ(notices[0].rfind(ledger + ": ", 0), 0U) << notices[0];
    EXPECT_NE(notices[0].find("; deze keer telt het programma alleen zijn eigen verzoeken aan Open-Meteo"),
              std::string::npos)
        << notices[0];
    EXPECT_NE(notices[0].find(c.said), std::string::npos) << notices[0];
  }
  std::filesystem::remove_all(folder);
}

TEST(ServiceReason, passes_on_only_the_services_own_words) {
  const struct {
    const char* body;
    const char* reason;  // nullptr: none
  } cases[] = {
      {R"({"error":true,"reason":"Too many requests"})", "Too many requests"},
      {"Rate limit exceeded\n", "Rate limit exceeded"},
      {"<html><body>Bad gateway</body></html>", nullptr},
      {"", nullptr},
      {R"({"error":true})", nullptr},
  };
  for (const auto& c : cases) {
    const auto reason = ServiceReason(c.body);
    EXPECT_EQ(reason.has_value(), c.reason != nullptr) << c.body;
    if (reason && c.reason != nullptr) {
      EXPECT_EQ(*reason, c.reason);
    }
  }
}

// A busy service's Retry-After is the wait; a longer one than we make ends
// the run at once; other failures are not asked again.
TEST(AskPatiently, waits_as_the_service_asks_and_no_longer) {
  std::deque<HttpAnswer> answers;
  std::vector<milliseconds> slept;
  std::vector<seconds> told;
  Patience patience;
  patience.firstPause = milliseconds{5};
  patience.sleep = [&](milliseconds wait) { slept.push_back(wait); };
  patience.waiting = [&](seconds wait) { told.push_back(wait); };
  const auto ask = [&] {
    HttpAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  };
  const auto ok = [](long status) { return status == 200; };

  answers = {{429, "", seconds{7}}, {503, "", std::nullopt}, {200, "ja", std::nullopt}};
  EXPECT_EQ(AskPatiently(ask, ok, "Open-Meteo", patience).body, "ja");
  EXPECT_EQ(slept, (std::vector<milliseconds>{seconds{7}, milliseconds{10}}));
  EXPECT_EQ(told, std::vector<seconds>{seconds{7}});

  slept.clear();
  answers = {{429, R"({"reason":"Daily API request limit exceeded"})", hours{5}}};
  try {
    (void)AskPatiently(ask, ok, "Open-Meteo", patience);
    FAIL() << "a wait of five hours was made";
  } catch (const FetchError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Open-Meteo antwoordde met HTTP-status 429; Open-Meteo zegt: \"Daily API request "
              "limit exceeded\"; Open-Meteo vraagt 5 uur te wachten: probeer het later "
              "opnieuw");
  }
  EXPECT_TRUE(slept.empty());

  answers = {{404, "Not Found", std::nullopt}};
  EXPECT_THROW((void)AskPatiently(ask, ok, "het KNMI", patience), FetchError);
  EXPECT_TRUE(answers.empty());
}

// The longest wait made is 300 s, from a 429 and a 503 alike; a longer one
// is said as the service gave it, in minutes and seconds.
// A wait as messages say it: its largest unit and the next, each in the
// singular for one, the next left out when it is none; part of a second is
// a second.
TEST(WaitText, says_a_wait_in_its_two_largest_units) {
  using std::chrono::milliseconds;
  const struct {
    std::chrono::system_clock::duration wait;
    const char* said;
  } cases[] = {
      {seconds{1}, "1 seconde"},
      {milliseconds{1}, "1 seconde"},
      {seconds{59}, "59 seconden"},
      {seconds{60}, "1 minuut"},
      {seconds{61}, "1 minuut en 1 seconde"},
      {seconds{122}, "2 minuten en 2 seconden"},
      {seconds{3599}, "59 minuten en 59 seconden"},
      {hours{1}, "1 uur"},
      {hours{1} + seconds{61}, "1 uur en 1 minuut"},
      {hours{27} + std::chrono::minutes{46}, "27 uur en 46 minuten"},
  };
  for (const auto& c : cases) EXPECT_EQ(WaitText(c.wait), c.said);
}

TEST(AskPatiently, waits_up_to_five_minutes_and_says_a_longer_wait_exactly) {
  const struct {
    long status;
    long long seconds;
    const char* said;  // nullptr: waited for
    std::chrono::seconds longest = std::chrono::seconds{300};
  } cases[] = {
      {429, 300, nullptr},
      {503, 300, nullptr},
      {503, 1, nullptr},
      {429, 301, "5 minuten en 1 seconde"},
      {503, 330, "5 minuten en 30 seconden"},
      {429, 420, "7 minuten"},
      {429, 100'000, "27 uur en 46 minuten"},
      {429, 1'000'000'000, "277777 uur en 46 minuten"},
      // With a shorter patience, waits of a minute and more.
      {429, 61, "1 minuut en 1 seconde", std::chrono::seconds{60}},
      {429, 3600, "1 uur", std::chrono::seconds{60}},
  };
  for (const auto& c : cases) {
    std::deque<HttpAnswer> answers{{c.status, "", seconds{c.seconds}}, {200, "ja", std::nullopt}};
    std::vector<milliseconds> slept;
    Patience patience;
    patience.longestWait = c.longest;
    patience.sleep = [&](milliseconds wait) { slept.push_back(wait); };
    const auto ask = [&] {
      HttpAnswer answer = answers.front();
      answers.pop_front();
      return answer;
    };
    try {
      (void)AskPatiently(ask, [](long status) { return status == 200; }, "Open-Meteo", patience);
      EXPECT_EQ(c.said, nullptr) << c.seconds;
      EXPECT_EQ(slept, std::vector<milliseconds>{seconds{c.seconds}}) << c.seconds;
    } catch (const FetchError& error) {
      ASSERT_NE(c.said, nullptr) << c.seconds;
      EXPECT_NE(std::string(error.what()).find(std::string("vraagt ") + c.said + " te wachten"),
                std::string::npos)
          << error.what();
      EXPECT_TRUE(slept.empty());
    }
  }
}

}  // namespace
}  // namespace fetch
