#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ensemble_answer.h"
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

}  // namespace
}  // namespace fetch
