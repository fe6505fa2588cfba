#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "patient_request.h"
#include "request_pace.h"

namespace fetch {
namespace {

using namespace std::chrono;

// The limits hold over any window: with a made-up clock, no more calls than
// a limit allows ever fall within its span, and a call waits only as long
// as it must.
TEST(RequestPace, keeps_every_limit_over_every_window) {
  steady_clock::time_point now{};
  std::vector<steady_clock::time_point> calls;
  const RequestLimit limits[] = {{3, seconds{10}}, {5, seconds{60}}};
  RequestPace pace(limits, [&] { return now; }, [&](steady_clock::duration wait) { now += wait; });
  for (int i = 0; i < 12; ++i) {
    pace.Before();
    calls.push_back(now);
    now += milliseconds{100};
  }
  for (std::size_t i = 0; i < calls.size(); ++i) {
    for (const RequestLimit& limit : limits) {
      if (i + limit.calls < calls.size()) {
        EXPECT_GE(calls[i + limit.calls] - calls[i], limit.per) << "call " << i;
      }
    }
  }
  EXPECT_EQ(calls[2] - calls[0], milliseconds{200});  // the first three at once
  EXPECT_EQ(calls[3] - calls[0], seconds{10});         // the fourth waits for the first
  EXPECT_EQ(calls[5] - calls[0], seconds{60});         // the sixth for the first of the minute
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
              "limit exceeded\"; Open-Meteo vraagt 300 minuten te wachten: probeer het later "
              "opnieuw");
  }
  EXPECT_TRUE(slept.empty());

  answers = {{404, "Not Found", std::nullopt}};
  EXPECT_THROW((void)AskPatiently(ask, ok, "het KNMI", patience), FetchError);
  EXPECT_TRUE(answers.empty());
}

}  // namespace
}  // namespace fetch
