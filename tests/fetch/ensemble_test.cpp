#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ensemble_answer.h"
#include "ensemble_fetch.h"
#include "hour_texts.h"
#include "http_client.h"

namespace fetch {
namespace {

using namespace std::chrono;
using records::Column;
using json = nlohmann::json;

const sys_days kToday{2026y / December / 15};

ForecastRequest Request(std::vector<Column> columns = {records::N, records::FH}, int days = 1) {
  return {52.1, 5.18, kToday, days, std::move(columns)};
}

// An answer of the documented shape: each variable's member 0 under its
// own name, member m under name_memberMM, in its unit; member m's cloud
// cover is 12.5 x m % (so its N is m), its wind m m/s.
json Answer(const ForecastRequest& request, int members) {
  const int hours = request.days * 24;
  json answer = {{"latitude", 52.08},
                 {"longitude", 5.2},
                 {"utc_offset_seconds", 0},
                 {"timezone", "GMT"},
                 {"timezone_abbreviation", "GMT"}};
  answer["hourly_units"]["time"] = "iso8601";
  answer["hourly"]["time"] = HourTexts(kToday, hours);
  for (int member = 0; member < members; ++member) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_member%02d", member);
    const std::string tail = member == 0 ? "" : suffix;
    answer["hourly"]["cloud_cover" + tail] =
        json(std::vector<double>(static_cast<std::size_t>(hours), 12.5 * (member % 9)));
    answer["hourly_units"]["cloud_cover" + tail] = "%";
    answer["hourly"]["wind_speed_10m" + tail] =
        json(std::vector<double>(static_cast<std::size_t>(hours), 1.0 * member));
    answer["hourly_units"]["wind_speed_10m" + tail] = "m/s";
  }
  return answer;
}

TEST(EnsembleAnswer, asks_the_ukmo_ensemble_for_the_variables_and_hours_needed) {
  EXPECT_EQ(EnsembleQuery(Request({records::N, records::M}, 3)),
            "latitude=52.1000&longitude=5.1800&hourly=cloud_cover,visibility"
            "&models=ukmo_global_ensemble_20km&wind_speed_unit=ms&timezone=GMT"
            "&start_hour=2026-12-15T01:00&end_hour=2026-12-18T00:00");
}

// Every member the answer has becomes hours of its own, converted as the
// forecast's are; their number is not assumed.
TEST(EnsembleAnswer, takes_every_member_the_answer_has) {
  for (const int members : {1, 3, 18}) {
    const EnsembleHours ensemble = ReadEnsemble(Answer(Request(), members).dump(), Request());
    ASSERT_EQ(ensemble.members.size(), static_cast<std::size_t>(members));
    for (const auto& [member, hours] : ensemble.members) {
      ASSERT_EQ(hours.hours.size(), 24U);
      EXPECT_EQ(hours.hours[5][records::N], member % 9 == 8 ? 8 : member % 9) << member;
      EXPECT_EQ(hours.hours[5][records::FH], 10 * member);
    }
    EXPECT_EQ(ensemble.members.back().first, members - 1);
    EXPECT_EQ(ensemble.latitude, 52.08);
  }
}

// A member without a variable has its hours missing, as a file would; a
// null is one missing hour.
TEST(EnsembleAnswer, leaves_missing_what_a_member_lacks) {
  json answer = Answer(Request(), 3);
  answer["hourly"].erase("wind_speed_10m_member02");
  answer["hourly_units"].erase("wind_speed_10m_member02");
  answer["hourly"]["cloud_cover_member01"][7] = nullptr;
  const EnsembleHours ensemble = ReadEnsemble(answer.dump(), Request());
  ASSERT_EQ(ensemble.members.size(), 3U);
  EXPECT_FALSE(ensemble.members[2].second.hours[0][records::FH].has_value());
  EXPECT_TRUE(ensemble.members[2].second.hours[0][records::N].has_value());
  EXPECT_FALSE(ensemble.members[1].second.hours[7][records::N].has_value());
  EXPECT_TRUE(ensemble.members[1].second.hours[8][records::N].has_value());
}

// What is not the documented shape is refused, saying what is wrong.
TEST(EnsembleAnswer, refuses_what_is_not_the_documented_shape) {
  const auto wrong = [](const std::function<void(json&)>& change) {
    json answer = Answer(Request(), 2);
    change(answer);
    try {
      (void)ReadEnsemble(answer.dump(), Request());
    } catch (const FetchError& error) {
      return std::string(error.what());
    }
    return std::string("geen fout");
  };
  const struct {
    std::function<void(json&)> change;
    std::string said;
  } cases[] = {
      {[](json& a) { a["hourly"]["temperature_2m"] = a["hourly"]["cloud_cover"]; },
       "onbekende variabele temperature_2m"},
      {[](json& a) { a["hourly"]["cloud_cover_member1"] = a["hourly"]["cloud_cover"]; },
       "onbekende variabele cloud_cover_member1"},
      // Member 0 is the plain name; a second member 0 beside it is no member.
      {[](json& a) { a["hourly"]["cloud_cover_member00"] = a["hourly"]["cloud_cover"]; },
       "onbekende variabele cloud_cover_member00"},
      {[](json& a) {
         a["hourly"]["cloud_cover_ukmo_global_ensemble_20km"] = a["hourly"]["cloud_cover"];
       },
       "onbekende variabele cloud_cover_ukmo_global_ensemble_20km"},
      {[](json& a) { a["hourly"]["visibility"] = a["hourly"]["cloud_cover"]; },
       "onbekende variabele visibility"},
      {[](json& a) {
         json hourly = {{"time", a["hourly"]["time"]}};
         a["hourly"] = hourly;
       },
       "geen enkel lid van het ensemble"},
      {[](json& a) { a["hourly_units"]["wind_speed_10m_member01"] = "km/h"; },
       "wind_speed_10m_member01 is niet in m/s"},
      {[](json& a) { a["hourly"]["cloud_cover_member01"].erase(0); },
       "cloud_cover_member01 heeft niet 24 waarden"},
      {[](json& a) { a["hourly"]["cloud_cover"][3] = "veel"; },
       "cloud_cover heeft een waarde die geen getal is"},
      {[](json& a) {
         a = {{"error", true}, {"reason", "No data is available for this location"}};
       },
       "Open-Meteo zegt: \"No data is available for this location\""},
  };
  for (const auto& c : cases)
    EXPECT_NE(wrong(c.change).find(c.said), std::string::npos) << wrong(c.change);
}

// The ensemble fetched as the program fetches it, with a fake service that
// counts what it is asked.
class EnsembleFetching : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dagwaarde-ensemble-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    options_.places = {{260, "De Bilt", 52.1, 5.18}};
    options_.today = kToday;
    options_.days = 1;
    options_.columns = {records::N, records::FH};
    options_.cache = {folder_, folder_};
    options_.now = sys_days{kToday} + hours{7};
    options_.firstPause = 0ms;
    options_.notice = [this](const std::string& text) { notices_.push_back(text); };
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void Fetch(std::optional<ModelRun> run) {
    std::FILE* out = std::tmpfile();
    const Get get = [this](const std::string&) {
      ++asked_;
      json answer = Answer(Request(), 2);
      answer["latitude"] = latitude_;
      return HttpAnswer{200, answer.dump()};
    };
    try {
      FetchEnsemble(options_, get, run, out);
    } catch (...) {
      std::fclose(out);
      throw;
    }
    std::fclose(out);
  }

  std::string folder_;
  ForecastOptions options_;
  std::vector<std::string> notices_;
  int asked_ = 0;
  double latitude_ = 52.08;
};

// An answer serves its model run only: a newer run is asked anew within
// the hour, the same run is not asked again.
TEST_F(EnsembleFetching, keeps_an_answer_for_its_model_run) {
  const ModelRun run{sys_days{kToday} + hours{0}};
  Fetch(run);
  Fetch(run);
  EXPECT_EQ(asked_, 1);
  Fetch(run + hours{6});
  EXPECT_EQ(asked_, 2);
  Fetch(std::nullopt);
  EXPECT_EQ(asked_, 3);
}

// A fresh answer for a place far from the one asked is refused, as a
// cached one is.
TEST_F(EnsembleFetching, refuses_a_fresh_answer_for_another_place) {
  latitude_ = 40.0;
  try {
    Fetch(std::nullopt);
    FAIL() << "an answer for 40 N was taken for De Bilt";
  } catch (const FetchError& error) {
    EXPECT_NE(std::string(error.what()).find("Open-Meteo gaf een antwoord voor een andere plaats "
                                             "(40.000, 5.200, 1345,5 km van de gevraagde plek"),
              std::string::npos)
        << error.what();
  }
  latitude_ = 52.1 + 0.26;  // 28.9 km: within 1.5 spacings of the 20 km grid
  Fetch(std::nullopt);
}

TEST_F(EnsembleFetching, more_than_five_hundred_places_stop_before_the_first_request) {
  options_.places.clear();
  for (int place = 1; place <= 501; ++place) options_.places.push_back({place, "p", 52.1, 5.18});
  EXPECT_THROW(Fetch(std::nullopt), TooManyRequests);
  EXPECT_EQ(asked_, 0);
  options_.confirmed = true;
  options_.places.resize(2);
  Fetch(std::nullopt);
  EXPECT_EQ(asked_, 1);  // the second place shares the first one's answer in the cache
}

// The metadata's run, asked once with the retries of every request; what
// cannot be had is said, and the odds then go without it.
TEST(ModelRun, is_read_from_the_metadata_or_said_missing) {
  const auto now = sys_days{kToday} + hours{7};
  const std::int64_t midnight = duration_cast<seconds>(sys_days{kToday}.time_since_epoch()).count();
  const struct {
    HttpAnswer answer;
    std::optional<ModelRun> run;
    const char* said;  // part of the notice; nullptr: none
  } cases[] = {
      {{200, R"({"last_run_initialisation_time":)" + std::to_string(midnight) +
                 R"(,"temporal_resolution_seconds":3600})"},
       ModelRun{sys_days{kToday}}, nullptr},
      {{404, "Not Found"}, std::nullopt, "HTTP-status 404"},
      {{200, "<html></html>"}, std::nullopt, "geen JSON-object"},
      {{200, R"({"last_run_initialisation_time":"gisteren"})"}, std::nullopt,
       "noemen geen last_run_initialisation_time"},
      {{200, R"({"last_run_initialisation_time":)" + std::to_string(midnight + 86400) + "}"},
       std::nullopt, "een onmogelijke modelrun (2026-12-16 00:00 UT, later dan nu)"},
      {{200, R"({"last_run_initialisation_time":0})"}, std::nullopt,
       "een onmogelijke modelrun (1970-01-01 00:00 UT, vóór 2000)"},
      // The first second of 2000 is a run; the one before it is not.
      {{200, R"({"last_run_initialisation_time":946684800})"}, ModelRun{sys_days{2000y / January / 1}}, nullptr},
      {{200, R"({"last_run_initialisation_time":946684799})"}, std::nullopt,
       "een onmogelijke modelrun (1999-12-31 23:59 UT, vóór 2000)"},
      // Too large for any arithmetic on times: refused, not wrapped round.
      {{200, R"({"last_run_initialisation_time":36028798800164768})"}, std::nullopt,
       "een onmogelijke modelrun (na het jaar 9999)"},
      {{200, R"({"last_run_initialisation_time":18446744073709551615})"}, std::nullopt,
       "een onmogelijke modelrun (na het jaar 9999)"},
      {{200, R"({"last_run_initialisation_time":253402300799})"}, std::nullopt,
       "een onmogelijke modelrun (9999-12-31 23:59 UT, later dan nu)"},
      {{200, R"({"last_run_initialisation_time":253402300800})"}, std::nullopt,
       "een onmogelijke modelrun (na het jaar 9999)"},
      {{200, R"({"last_run_initialisation_time":-9223372036854775807})"}, std::nullopt,
       "een onmogelijke modelrun (vóór het jaar 1)"},
  };
  for (const auto& c : cases) {
    ServiceUse use;
    use.now = now;
    use.firstPause = 0ms;
    std::vector<std::string> notices;
    use.notice = [&](const std::string& text) { notices.push_back(text); };
    int asked = 0;
    const auto run = AskModelRun(use, [&] {
      ++asked;
      return c.answer;
    });
    EXPECT_EQ(run ? std::optional(run->run) : std::nullopt, c.run) << c.answer.body;
    EXPECT_EQ(asked, 1) << c.answer.body;
    if (c.said == nullptr) {
      EXPECT_TRUE(notices.empty());
    } else {
      ASSERT_EQ(notices.size(), 1U) << c.answer.body;
      EXPECT_NE(notices[0].find(c.said), std::string::npos) << notices[0];
      EXPECT_NE(notices[0].find("het tijdstip van vragen"), std::string::npos) << notices[0];
    }
  }
  EXPECT_EQ(ModelRunUrl("https://ensemble-api.open-meteo.com/v1/ensemble", kEnsembleModel),
            "https://ensemble-api.open-meteo.com/data/ukmo_global_ensemble_20km/static/meta.json");
  EXPECT_EQ(ModelRunUrl("http://127.0.0.1:8080/v1/ensemble", kEnsembleModel),
            "http://127.0.0.1:8080/data/ukmo_global_ensemble_20km/static/meta.json");
  EXPECT_EQ(ModelRunKey(ModelRun{sys_days{kToday} + hours{18}}), "20261215T1800");
}

// Since when the run is served: to the next whole minute, and only when it
// lies between the run and now; the run stands without it.
TEST(ModelRun, is_served_since_its_availability_when_that_is_sane) {
  const auto now = sys_days{kToday} + hours{7};
  const std::int64_t midnight = duration_cast<seconds>(sys_days{kToday}.time_since_epoch()).count();
  const std::int64_t seven = midnight + 7 * 3600;
  const struct {
    std::string available;
    std::optional<ModelRun> since;
  } cases[] = {
      {std::to_string(midnight + 5 * 3600), ModelRun{sys_days{kToday} + hours{5}}},
      {std::to_string(midnight + 5 * 3600 + 1), ModelRun{sys_days{kToday} + hours{5} + minutes{1}}},
      {std::to_string(midnight), ModelRun{sys_days{kToday}}},
      {std::to_string(midnight - 1), std::nullopt},     // before the run itself
      {std::to_string(seven + 60), ModelRun{sys_days{kToday} + hours{7} + minutes{1}}},
      {std::to_string(seven + 61), std::nullopt},       // later than now
      {"18446744073709551615", std::nullopt},
      {"\"05:00\"", std::nullopt},
      {"5.5", std::nullopt},
  };
  for (const auto& c : cases) {
    const ServedRun served = ReadModelRun(R"({"last_run_initialisation_time":)" +
                                              std::to_string(midnight) +
                                              R"(,"last_run_availability_time":)" + c.available + "}",
                                          now);
    EXPECT_EQ(served.run, ModelRun{sys_days{kToday}}) << c.available;
    EXPECT_EQ(served.since, c.since) << c.available;
  }
  EXPECT_EQ(ReadModelRun(R"({"last_run_initialisation_time":)" + std::to_string(midnight) + "}", now).since,
            std::nullopt);
}

}  // namespace
}  // namespace fetch
