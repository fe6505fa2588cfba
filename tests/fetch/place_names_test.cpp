// Places by their names: what was typed split and matched as Dutch people
// write names (accents, apostrophes, hyphens, capitals), postcodes, and the
// service's answers that are no answer.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "place_names.h"

namespace fetch {
namespace {

const std::vector<FoundPlace> kFound{
    {"'s-Hertogenbosch", 51.69917, 5.30417, "Noord-Brabant", "NL", {"5211"}},
    {"Bergen", 52.66, 4.70556, "Noord-Holland", "NL", {"1861"}},
    {"Bergen", 51.6, 6.04167, "Limburg", "NL", {"5854"}},
    {"Bergen", 60.39299, 5.32415, "Vestland", "NO", {"5003"}},
    {"Zandvoort", 52.37125, 4.53333, "Noord-Holland", "NL", {"2040", "2041", "2042"}},
    {"Sint-Oedenrode", 51.5675, 5.45972, "Noord-Brabant", "NL", {"5491"}},
    {"H\xC3\xBBns", 53.07, 5.72, "Friesland", "NL", {"9027"}},
    {"Laren", 52.25667, 5.22778, "Noord-Holland", "NL", {"1251"}},
    {"Laren", 52.19583, 6.36667, "Gelderland", "NL", {"7245"}},
    {"Hengelo", 52.26583, 6.79306, "Overijssel", "NL", {"7551"}},
    {"Hengelo", 52.05, 6.31, "Gelderland", "NL", {"7255"}},
    {"Beek", 50.94083, 5.79722, "Limburg", "NL", {"6191"}},
    {"Beek", 51.53, 5.63, "Limburg", "NL", {"5406"}},  // Beek en Donk's Beek, 70 km north
    {"Hoorn", 52.6425, 5.05972, "Noord-Holland", "NL", {"1621"}},
    {"Hoorn", 52.64, 5.06, "Noord-Holland", "NL", {"1622"}},  // the same town twice
    {"Vaals", 50.77083, 6.01806, "Limburg", "NL", {"62910"}},  // a gazetteer's slip
};

struct ChoiceCase {
  const char* typed;
  const char* place;  // the name chosen, with its province; empty: refused
};

class Choosing : public testing::TestWithParam<ChoiceCase> {};

TEST_P(Choosing, finds_the_place_as_people_type_it) {
  const PlaceChoice choice = ChoosePlace(GetParam().typed, kFound);
  const std::string chosen = choice.place ? choice.place->name + " (" + choice.place->province + ")" : "";
  EXPECT_EQ(chosen, GetParam().place) << choice.refusal;
  EXPECT_EQ(choice.refusal.empty(), choice.place.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Names, Choosing,
    testing::Values(ChoiceCase{"'s-Hertogenbosch", "'s-Hertogenbosch (Noord-Brabant)"},
                    ChoiceCase{"\xE2\x80\x99s Hertogenbosch", "'s-Hertogenbosch (Noord-Brabant)"},
                    ChoiceCase{"  ZANDVOORT ", "Zandvoort (Noord-Holland)"},
                    ChoiceCase{"Sint Oedenrode", "Sint-Oedenrode (Noord-Brabant)"},
                    ChoiceCase{"bergen, LIMBURG", "Bergen (Limburg)"},
                    ChoiceCase{"Bergen,Noord-Holland", "Bergen (Noord-Holland)"},
                    ChoiceCase{"2042 AB", "Zandvoort (Noord-Holland)"},
                    ChoiceCase{"2042AB", "Zandvoort (Noord-Holland)"},
                    ChoiceCase{"Bergen", ""},                // two provinces
                    ChoiceCase{"Bergen, Vestland", ""},      // abroad
                    ChoiceCase{"1234", ""},                  // no such postcode here
                    ChoiceCase{"Huns", "H\xC3\xBBns (Friesland)"},  // accents folded
                    // Provinces as Dutch people abbreviate them.
                    ChoiceCase{"Bergen, NH", "Bergen (Noord-Holland)"},
                    ChoiceCase{"Bergen (NH)", "Bergen (Noord-Holland)"},
                    ChoiceCase{"Bergen NH", "Bergen (Noord-Holland)"},
                    ChoiceCase{"bergen, n-h", "Bergen (Noord-Holland)"},
                    ChoiceCase{"Bergen (L)", "Bergen (Limburg)"},
                    ChoiceCase{"Bergen, Lb", "Bergen (Limburg)"},
                    ChoiceCase{"Huns, Fryslân", "H\xC3\xBBns (Friesland)"},
                    ChoiceCase{"Bergen, ZH", ""},             // no Bergen there
                    ChoiceCase{"hoorn", "Hoorn (Noord-Holland)"},   // one town held twice
                    ChoiceCase{"Beek, Limburg", ""},          // two of one name in one province
                    ChoiceCase{"6291", ""},                   // not 62910
                    ChoiceCase{"1622 AB", "Hoorn (Noord-Holland)"},
                    ChoiceCase{",", ""}));

// What was typed, split into a name and a province: the province by its
// name when it is one of the twelve, brackets and a last word only when
// they hold one.
TEST(PlaceNames, a_province_is_split_off_as_people_write_it) {
  const struct {
    const char* typed;
    const char* name;
    const char* province;
  } cases[] = {
      {"Bergen, NH", "Bergen", "Noord-Holland"},   {"Bergen (L)", "Bergen", "Limburg"},
      {"Bergen NB", "Bergen", "Noord-Brabant"},    {"Den Haag", "Den Haag", ""},
      {"Zandvoort (aan Zee)", "Zandvoort (aan Zee)", ""}, {"Bergen L", "Bergen L", ""},
      {"Laren, Gooi", "Laren", "Gooi"},            {"Hengelo (Gld)", "Hengelo", "Gelderland"},
  };
  for (const auto& c : cases) {
    const TypedPlace split = SplitTypedPlace(c.typed);
    EXPECT_EQ(split.name, c.name) << c.typed;
    EXPECT_EQ(split.province, c.province) << c.typed;
  }
}

// What a refusal offers instead: at most three places, or the degrees of
// each place of the name where the province cannot choose.
TEST(PlaceNames, a_refusal_says_what_to_type_instead) {
  const PlaceChoice unknown = ChoosePlace("Lare", kFound);
  EXPECT_EQ(unknown.refusal,
            "geen plaats in Nederland heet 'Lare'; bedoel je 's-Hertogenbosch (Noord-Brabant), Bergen "
            "(Noord-Holland) of Bergen (Limburg)? Of geef de plek in graden, bv. --plaats 52.10,5.18");
  EXPECT_EQ(ChoosePlace("Beek, Limburg", kFound).refusal,
            "in Limburg heten meer plaatsen 'Beek, Limburg': Beek bij 50.941,5.797 en Beek bij 51.530,5.630; "
            "geef de plek in graden, bv. --plaats 50.941,5.797");
}

// A name is asked in one spelling, whatever its capitals and spaces, so
// that one entry of the cache serves them all.
TEST(PlaceNames, a_postcode_is_asked_by_its_digits_and_a_name_encoded) {
  EXPECT_EQ(PlaceQuery("2042 AB"), "name=2042&count=10&language=nl&countryCode=NL&format=json");
  EXPECT_EQ(PlaceQuery("'s-Hertogenbosch"),
            "name=%27s-hertogenbosch&count=10&language=nl&countryCode=NL&format=json");
  EXPECT_EQ(PlaceQuery("Den Haag"), "name=den%20haag&count=10&language=nl&countryCode=NL&format=json");
  EXPECT_EQ(PlaceQuery("  DEN   Haag "), PlaceQuery("den haag"));
  EXPECT_EQ(PlaceQuery("H\xC3\xBBns"), "name=h%C3%BBns&count=10&language=nl&countryCode=NL&format=json");
  EXPECT_FALSE(IsPostcode("20421"));
  EXPECT_FALSE(IsPostcode("20A2"));
}

TEST(PlaceNames, an_answer_without_results_is_no_place_and_anything_else_an_error) {
  EXPECT_TRUE(ReadPlaceAnswer(R"({"generationtime_ms":0.5})").empty());
  const std::vector<FoundPlace> one = ReadPlaceAnswer(
      R"({"results":[{"name":"Zandvoort","latitude":52.37,"longitude":4.53,"country_code":"NL",)"
      R"("admin1":"Noord-Holland","postcodes":["2042"]}]})");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one.front().postcodes, std::vector<std::string>{"2042"});
  try {
    (void)ReadPlaceAnswer(R"({"error":true,"reason":"Parameter 'name' is required"})");
    ADD_FAILURE() << "a refusal read as an answer";
  } catch (const ServiceRefusal& refusal) {
    EXPECT_EQ(refusal.Reason(), "Parameter 'name' is required");  // the service's own words
  }
  for (const char* body : {R"({"error":true})", R"({"error":true,"reason":5})"}) {
    try {
      (void)ReadPlaceAnswer(body);
      ADD_FAILURE() << body;
    } catch (const ServiceRefusal& refusal) {
      EXPECT_EQ(refusal.Reason(), "(geen reden)") << body;
    }
  }
  for (const char* body : {"", "<html>", R"({"results":{}})", R"({"results":[{"name":"X","latitude":"52"}]})",
                           R"({"results":[{"latitude":52,"longitude":4}]})",
                           R"({"results":[{"name":"X","latitude":90.5,"longitude":4}]})",
                           R"({"results":[{"name":"X","latitude":52,"longitude":-180.5}]})"}) {
    EXPECT_THROW((void)ReadPlaceAnswer(body), FetchError) << body;
  }
}

// What an answer says of a place must hold before anything is kept: a place
// in the Netherlands lies there, and a name is a line of text of a name's
// length. A place abroad that is no Dutch place is no contradiction.
TEST(PlaceNames, a_place_that_cannot_be_as_answered_is_an_error) {
  const auto answer = [](const std::string& name, double latitude, double longitude, const char* country) {
    return R"({"results":[{"name":)" + nlohmann::json(name).dump() + R"(,"latitude":)" + std::to_string(latitude) +
           R"(,"longitude":)" + std::to_string(longitude) + R"(,"country_code":")" + country +
           R"(","admin1":"Noord-Holland"}]})";
  };
  const struct {
    const char* what;
    std::string body;
    bool read;
  } cases[] = {
      {"in the Netherlands", answer("Zandvoort", 52.37, 4.53, "NL"), true},
      {"a Dutch place in Brazil", answer("Zandvoort", -23.5, -46.6, "NL"), false},
      {"just east of the area", answer("Zandvoort", 52.37, 7.45, "NL"), false},
      {"abroad and not Dutch", answer("Zandvoort", -23.5, -46.6, "BR"), true},
      {"a line feed", answer("Zand\nvoort", 52.37, 4.53, "NL"), false},
      {"a carriage return", answer("Zandvoort\r", 52.37, 4.53, "NL"), false},
      {"a tab", answer("Zand\tvoort", 52.37, 4.53, "NL"), false},
      {"100 bytes", answer(std::string(100, 'a'), 52.37, 4.53, "NL"), true},
      {"101 bytes", answer(std::string(101, 'a'), 52.37, 4.53, "NL"), false},
      {"accents", answer("H\u00fbns", 53.07, 5.72, "NL"), true},
  };
  for (const auto& c : cases) {
    if (c.read) {
      EXPECT_EQ(ReadPlaceAnswer(c.body).size(), 1u) << c.what;
    } else {
      EXPECT_THROW((void)ReadPlaceAnswer(c.body), FetchError) << c.what;
    }
  }
}

}  // namespace
}  // namespace fetch

namespace fetch {
namespace {

// The program's own towns settle a name when all its towns of that name are
// well known: one is the place, several are refused to choose from; a
// province they lack, a small town's name or a postcode goes to the
// service, which knows more.
TEST(PlaceNames, the_towns_people_know_are_answered_without_asking) {
  const std::vector<KnownPlace> known{
      {{"Zandvoort", 52.37125, 4.53306, "Noord-Holland", "NL", {}}, true},
      {{"Beek", 50.94083, 5.79722, "Limburg", "NL", {}}, true},
      {{"Beek", 51.5289, 5.63382, "Noord-Brabant", "NL", {}}, true},
      {{"Bergen", 52.66917, 4.70417, "Noord-Holland", "NL", {}}, false},
  };
  const struct {
    const char* typed;
    bool asked;
    const char* place;  // chosen, else empty
  } cases[] = {
      {"Zandvoort", false, "Zandvoort"},     {" ZANDVOORT ", false, "Zandvoort"},
      {"Beek, Limburg", false, "Beek"},     {"Beek", false, ""},
      {"Beek, Utrecht", true, ""},          {"Bergen", true, ""},
      {"2042", true, ""},                    {"Zandvoorderhout", true, ""},
  };
  for (const auto& c : cases) {
    ServiceUse use;  // no cache
    use.firstPause = std::chrono::milliseconds{0};
    int asked = 0;
    const PlaceChoice choice = LookUpPlace(
        c.typed, use,
        [&](const std::string&) {
          ++asked;
          return HttpAnswer{200, R"({"generationtime_ms":0.5})"};
        },
        known);
    EXPECT_EQ(asked > 0, c.asked) << c.typed;
    EXPECT_EQ(choice.place ? choice.place->name : std::string(), c.place) << c.typed;
  }
}

}  // namespace
}  // namespace fetch
