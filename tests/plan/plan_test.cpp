#include "run_plan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "knmi_stations.h"
#include "reeks_options.h"

namespace {

using namespace std::chrono;

// The present of every plan here: 15 December 2026, 12:00 UT.
const system_clock::time_point kNow = sys_days{2026y / December / 15} + hours{12};
constexpr sys_days kYesterday{2026y / December / 14};
constexpr const char* kFile = "uurgeg_260_2021-2030.zip";

plan::RunPlan Plan(const std::vector<std::string>& line) {
  return plan::MakePlan(cli::ParseCommandLine(cli::ReeksOptions(), line), kNow);
}

// Every combination of options that does not go together, with its words.
TEST(Plan, refuses_what_does_not_go_together) {
  const struct {
    std::vector<std::string> line;
    std::string message;
  } cases[] = {
      {{"--toets", "--station", "260", "--ophalen"}, "--toets gaat niet samen met --ophalen"},
      {{"--toets", "--station", "260", "--verwachting"},
       "--toets gaat niet samen met --verwachting"},
      {{"--toets", "--station", "260", "--plaats", "52.1,5.2"},
       "--toets gaat alleen samen met --plaats als het de kansen toetst (--kansen); de verwachting toetst het aan "
       "een KNMI-station: bij 52.1,5.2 is dat De Bilt (260), 1 km weg: --toets --station 260"},
      {{"--toets", "--station", "260", "--overzicht", "jaar"},
       "--toets gaat niet samen met --overzicht"},
      {{"--toets", "--station", "260", "--streng"}, "--toets gaat niet samen met --streng"},
      {{"--toets", "--station", "260", kFile},
       "--toets leest geen bestanden; laat 'uurgeg_260_2021-2030.zip' weg"},
      {{kFile, "--per-dag"}, "--per-dag hoort bij --toets"},
      {{"--verwachting", "--station", "260", "--per-dag"}, "--per-dag hoort bij --toets"},
      {{"--verwachting", "--ophalen", "--station", "260"},
       "--verwachting leest geen bestanden en haalt geen uurgegevens op (--ophalen)"},
      {{"--verwachting", "--station", "260", kFile},
       "--verwachting leest geen bestanden en haalt geen uurgegevens op (--ophalen)"},
      {{"--kansen", "--station", "260", kFile},
       "--kansen leest geen bestanden; laat 'uurgeg_260_2021-2030.zip' weg"},
      {{"--kansen", "--station", "260", "--ophalen"}, "--kansen gaat niet samen met --ophalen"},
      {{"--kansen", "--station", "260", "--verwachting"},
       "--kansen gaat niet samen met --verwachting"},
      {{"--kansen", "--station", "260", "--overzicht", "maand"},
       "--kansen gaat niet samen met --overzicht"},
      {{"--kansen", "--station", "260", "--per-dag"}, "--per-dag hoort bij --toets"},
      {{"--kansen", "--station", "260", "--dagen", "11"}, "--dagen is 1 t/m 10, niet '11'"},
      {{"--toets", "--kansen", "--station", "260", "--dagen", "11"},
       "--dagen is 1 t/m 10, niet '11'"},
      {{"--toets", "--kansen", "--station", "260", "--plaats", "51.0,2.0"},
       "plaats 51.0,2.0: het dichtstbijzijnde KNMI-station dat alles meet wat de versies nodig "
       "hebben, Vlissingen (310), ligt 122 km weg (meer dan 25 km); --toets --kansen toetst een "
       "plaats alleen aan een station binnen 25 km"},
      // Only stations that measure what the variant reads stand for a
      // place: Wijk aan Zee (257, 6 km) has no cloud cover for the NMB.
      {{"--toets", "--kansen", "--versie", "nmb", "--plaats", "52.55,4.60"},
       "plaats 52.55,4.60: het dichtstbijzijnde KNMI-station dat alles meet wat de versies nodig "
       "hebben, Schiphol (240), ligt 29 km weg (meer dan 25 km)"
       "; --toets --kansen toetst een plaats alleen aan een station binnen 25 km"},
      // Just past the reach: a decimal says that it is past.
      {{"--toets", "--kansen", "--versie", "nmb", "--plaats", "52.514,4.60"},
       "plaats 52.514,4.60: het dichtstbijzijnde KNMI-station dat alles meet wat de versies nodig "
       "hebben, Schiphol (240), ligt 25,3 km weg (meer dan 25 km)"
       "; --toets --kansen toetst een plaats alleen aan een station binnen 25 km"},
      {{"--kansen"}, "--kansen heeft --station, --plaats of --raster nodig"},
      {{"--kansen", "--station", "260", "--tot", "2026-12-22"},
       "--tot ligt buiten de dagen van de kansen (2026-12-15 t/m 2026-12-21); met --dagen 8 komt die dag erbij (nu 7, "
       "hoogstens 10)"},
      {{"--verwachting", "--station", "260", "--dagen", "17"}, "--dagen is 1 t/m 16, niet '17'"},
      {{kFile, "--plaats", "52.1,5.2"},
       "--plaats en --dagen horen bij --verwachting, --kansen of --toets"},
      {{kFile, "--dagen", "3"}, "--plaats en --dagen horen bij --verwachting, --kansen of --toets"},
      {{"--ophalen", "--station", "260", "--dagen", "3"},
       "--plaats en --dagen horen bij --verwachting, --kansen of --toets"},
      {{"--ophalen", "--station", "260", kFile},
       "--ophalen leest geen bestanden; laat 'uurgeg_260_2021-2030.zip' weg"},
      {{"--versie", "zon"},
       "geef één of meer invoerbestanden (of -), of --ophalen, --verwachting, --kansen of --toets"},
      {{"-", "-"}, "standaardinvoer (-) kan maar één keer worden gelezen"},
      {{kFile, "--vernieuw"}, "--vernieuw hoort bij --ophalen, --verwachting, --kansen of --toets"},
      {{kFile, "--akkoord"}, "--akkoord hoort bij --ophalen, --verwachting, --kansen of --toets"},
      // Values that cannot be used.
      {{kFile, "--van", "2024-02-02", "--tot", "2024-02-01"}, "--van ligt na --tot"},
      {{"--ophalen"}, "--ophalen heeft --station nodig"},
      {{"--ophalen", "--station", "260", "--van", "1950-12-31"},
       "de uurgegevens van het KNMI beginnen op 1951-01-01; kies een latere --van"},
      {{"--ophalen", "--station", "260", "--van", "2026-12-15"},
       "bij --ophalen ligt --van na gisteren (UT): 2026-12-15 na 2026-12-14"},
      {{"--toets", "--station", "260", "--van", "2026-12-20"},
       "--van (2026-12-20) ligt na --tot, standaard gisteren (2026-12-14)"},
      {{"--toets"}, "--toets heeft --station nodig"},
      {{"--toets", "--station", "260", "--tot", "2026-12-15"},
       "--tot ligt na gisteren (UT): van latere dagen is nog niets waargenomen"},
      {{"--toets", "--station", "260", "--van", "1951-01-02"},
       "de uurgegevens van het KNMI beginnen op 1951-01-01; kies bij --dagen 7 een --van op of na "
       "1951-01-08"},
      {{"--verwachting"}, "--verwachting heeft --station, --plaats of --raster nodig"},
      // The grid: within limits that keep the service's weight in bounds.
      {{"--verwachting", "--raster", "4"}, "--raster is bij --verwachting 5 t/m 50 km, niet '4'"},
      {{"--verwachting", "--raster", "10km"}, "--raster is bij --verwachting 5 t/m 50 km, niet '10km'"},
      {{"--kansen", "--raster", "19"},
       "--raster is bij --kansen 20 t/m 50 km, niet '19' (elk lid van het ensemble telt bij "
       "Open-Meteo als een vraag)"},
      {{"--toets", "--station", "260", "--raster", "10"}, "--raster hoort bij --verwachting of --kansen"},
      {{kFile, "--raster", "10"}, "--raster hoort bij --verwachting of --kansen"},
      {{"--verwachting", "--station", "260", "--tot", "2026-12-22"},
       "--tot ligt buiten de dagen van de verwachting (2026-12-15 t/m 2026-12-21); met --dagen 8 komt die dag "
       "erbij (nu 7, hoogstens 16)"},
      {{kFile, "--uitleg", "--rekenblad"}, "--uitleg schrijft tekst, geen CSV: het gaat niet samen met --rekenblad"},
      {{"--toets", "--station", "260", "--uitleg", "--per-dag"},
       "--uitleg zegt de cijfers van --toets in woorden, niet de dagen zelf: laat --per-dag weg"},
      {{kFile, "--overzicht", "week"},
       "onbekende periode 'week' bij --overzicht (jaar, seizoen of maand)"},
      {{kFile, "--station", "260", "--station", "280", "--plaatje", "k.png"},
       "een plaatje toont één station; kies er één met --station, of teken een kaart met --kaart"},
      // Maps.
      {{kFile, "--kaart"},
       "--kaart tekent kaarten in het plaatje; geef het bestand met --plaatje (bv. --plaatje "
       "kaart.png)"},
      {{"--toets", "--station", "260", "--kaart", "--plaatje", "k.png"},
       "--toets gaat niet samen met --kaart: de cijfers van de toets horen bij één station"},
      {{kFile, "--overzicht", "maand", "--van", "2024-01-31", "--tot", "2025-01-01", "--kaart",
        "--plaatje", "k.png"},
       "--kaart tekent hoogstens 12 periodes, en --van 2024-01-31 t/m --tot 2025-01-01 raakt er "
       "13; kies een kortere tijd, bv. één jaar (--van 2024-01-01 --tot 2024-12-31)"},
      // December belongs to the next year's winter: five seasons.
      {{kFile, "--overzicht", "seizoen", "--van", "2021-01-01", "--tot", "2023-12-01", "--kaart",
        "--plaatje", "k.png"},
       "--kaart tekent hoogstens 12 periodes, en --van 2021-01-01 t/m --tot 2023-12-01 raakt er "
       "13; kies een kortere tijd, bv. één jaar (--van 2024-01-01 --tot 2024-12-31)"},
      {{"--ophalen", "--station", "260", "--van", "2010-01-01", "--overzicht", "jaar", "--kaart",
        "--plaatje", "k.png"},
       "--kaart tekent hoogstens 12 periodes, en --van 2010-01-01 t/m --tot 2026-12-14 raakt er "
       "17; kies een kortere tijd, bv. één jaar (--van 2024-01-01 --tot 2024-12-31)"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& word : c.line) line += word + " ";
    try {
      (void)Plan(c.line);
      ADD_FAILURE() << "no usage error: " << line;
    } catch (const plan::UsageProblem& problem) {
      EXPECT_EQ(problem.what(), c.message) << line;
    }
  }
}

// Maps take every station, and as many periods as fit: twelve months,
// the four seasons from a December, twelve years.
TEST(Plan, maps_take_many_stations_and_twelve_periods) {
  for (const std::vector<std::string>& line : std::vector<std::vector<std::string>>{
           {kFile, "--station", "alle", "--kaart", "--plaatje", "k.png"},
           {"--verwachting", "--station", "alle", "--kaart", "--plaatje", "k.png"},
           {"--kansen", "--station", "260", "--plaats", "52.37,4.90", "--kaart", "--plaatje", "k.png"},
           {kFile, "--overzicht", "maand", "--van", "2024-01-01", "--tot", "2024-12-31", "--kaart",
            "--plaatje", "k.png"},
           {kFile, "--overzicht", "seizoen", "--van", "2021-12-01", "--tot", "2024-11-30", "--kaart",
            "--plaatje", "k.png"},
           {kFile, "--overzicht", "jaar", "--van", "2013-06-01", "--tot", "2024-06-01", "--kaart",
            "--plaatje", "k.png"}}) {
    EXPECT_TRUE(Plan(line).map) << line[1] << line.back();
  }
}

// The grid's places come after the stations and places asked, numbered
// from 1001 on, each at its degrees; --kansen finds each its observer.
TEST(Plan, a_grid_adds_its_places_after_those_asked) {
  for (const auto& [mode, km] : {std::pair{"--verwachting", 5}, std::pair{"--verwachting", 50},
                                 std::pair{"--kansen", 20}}) {
    const plan::RunPlan plan =
        Plan({mode, "--station", "260", "--plaats", "52.37,4.53", "--raster", std::to_string(km)});
    EXPECT_EQ(plan.gridKm, km);
    ASSERT_GT(plan.places.size(), 2U);
    EXPECT_EQ(plan.places[0].number, 1);
    EXPECT_EQ(plan.places[1].number, 260);
    EXPECT_FALSE(plan.places[0].grid || plan.places[1].grid);
    const std::size_t cells = plan.places.size() - 2;
    // The land is some 35 000 km², the coast's cells partly water.
    EXPECT_GT(static_cast<double>(cells * static_cast<std::size_t>(km * km)), 33000.0) << km;
    EXPECT_LT(static_cast<double>(cells * static_cast<std::size_t>(km * km)), 75000.0) << km;
    for (std::size_t i = 2; i < plan.places.size(); ++i) {
      const plan::PlaceAsked& place = plan.places[i];
      EXPECT_TRUE(place.grid && !place.listed);
      EXPECT_EQ(place.number, plan::kGridFirstNumber + static_cast<int>(i - 2));
      EXPECT_EQ(plan.options.filter.stations[i], place.number);
      EXPECT_EQ(place.name, "rasterplek " + place.asked);
      EXPECT_TRUE(place.latitude > 50.7 && place.latitude < 53.6 && place.longitude > 3.3 &&
                  place.longitude < 7.3)
          << place.name;
    }
    if (std::string(mode) == "--kansen") {
      for (const plan::PlaceAsked& place : plan.places) EXPECT_EQ(plan.observers.count(place.number), 1U);
    }
  }
}

// --toets needs the leads' days before --van observed too: the first --van
// allowed moves with --dagen, to the day.
TEST(Plan, a_check_starts_no_earlier_than_its_leads_allow) {
  for (const int leads : {1, 7, 10}) {
    const sys_days first = records::kFirstHourlyDay + days{leads};
    for (const bool odds : {false, true}) {
      std::vector<std::string> line{"--toets", "--station", "260", "--dagen", std::to_string(leads),
                                    "--van", "", "--tot", "1951-03-01"};
      if (odds) line.push_back("--kansen");
      line[6] = plan::ShownDate(first);
      EXPECT_EQ(Plan(line).check.from, first) << leads;
      line[6] = plan::ShownDate(first - days{1});
      EXPECT_THROW((void)Plan(line), plan::UsageProblem) << leads;
    }
  }
}

// --ophalen without --van fetches one day: --tot's, or yesterday when --tot
// lies after it.
TEST(Plan, fetching_without_van_takes_one_day) {
  const auto from = [](const std::string& to) {
    return *Plan({"--ophalen", "--station", "260", "--tot", to}).options.filter.from;
  };
  EXPECT_EQ(from("2026-12-01"), sys_days{2026y / December / 1});
  EXPECT_EQ(from("2026-12-20"), kYesterday);
  EXPECT_EQ(*Plan({"--ophalen", "--station", "260"}).options.filter.from, kYesterday);
}

// The days asked of the service: as many as --dagen says (7 without it)
// however few --van and --tot show, so that runs of the same places share
// the cache; beyond the 14 the service weighs alike, only as far as --tot.
TEST(Plan, forecast_days_asked_are_those_of_dagen_up_to_fourteen) {
  const sys_days today = kYesterday + days{1};
  const struct {
    std::vector<std::string> arguments;
    int asked;
  } kCases[] = {
      {{"--tot", records::ShownDate(today + days{1})}, 7},
      {{"--weekend"}, 7},
      {{"--dagen", "3", "--tot", records::ShownDate(today)}, 3},
      {{"--dagen", "16", "--tot", records::ShownDate(today + days{1})}, 14},
      {{"--dagen", "16", "--tot", records::ShownDate(today + days{14})}, 15},
      {{"--dagen", "16"}, 16},
  };
  for (const auto& [arguments, asked] : kCases) {
    std::vector<std::string> line{"--verwachting", "--station", "260"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(Plan(line).forecastDays, asked) << line.back();
  }
}

// What a plan holds: its source, product, days and stations, decided.
TEST(Plan, holds_everything_the_run_needs) {
  const plan::RunPlan files = Plan({kFile, "-", "--station", "alle"});
  EXPECT_EQ(files.source, plan::Mode::kFiles);
  EXPECT_EQ(files.product, plan::ProductKind::kDayRows);
  EXPECT_EQ(files.files, (std::vector<std::string>{kFile, "-"}));
  EXPECT_TRUE(files.allStations);
  EXPECT_TRUE(files.options.filter.stations.empty());  // every station of the input
  EXPECT_EQ(files.options.variants, std::vector{scoring::TScoreVariant::svNMB});

  const plan::RunPlan overview = Plan({kFile, "--overzicht", "seizoen", "--versie", "alle"});
  EXPECT_EQ(overview.product, plan::ProductKind::kOverview);
  EXPECT_EQ(overview.period, summaries::PeriodKind::kSeason);
  EXPECT_EQ(overview.options.variants.size(), 3U);

  const plan::RunPlan fetch = Plan({"--ophalen", "--station", "De Bilt", "--station", "260", "--akkoord"});
  EXPECT_EQ(fetch.source, plan::Mode::kFetch);
  EXPECT_EQ(fetch.options.filter.stations, std::vector{260});
  EXPECT_EQ(fetch.options.filter.from, kYesterday);
  EXPECT_EQ(fetch.options.filter.to, kYesterday);
  EXPECT_TRUE(fetch.options.wholeSpan);
  EXPECT_EQ(fetch.options.noDataYetFrom, kYesterday + days{1});
  EXPECT_TRUE(fetch.confirmed);

  const plan::RunPlan everywhere = Plan({"--ophalen", "--station", "ALLE", "--van", "2026-12-01"});
  EXPECT_EQ(everywhere.options.filter.stations.size(), records::KnmiStations().size());

  const plan::RunPlan forecast = Plan({"--verwachting", "--plaats", "52.37,4.90", "--dagen", "3"});
  EXPECT_EQ(forecast.source, plan::Mode::kForecast);
  ASSERT_EQ(forecast.places.size(), 1U);
  EXPECT_EQ(forecast.places.front().number, 1);
  EXPECT_EQ(forecast.forecastDays, 3);
  EXPECT_EQ(forecast.options.filter.from, kYesterday + days{1});
  EXPECT_EQ(forecast.options.filter.to, kYesterday + days{3});

  const plan::RunPlan check = Plan({"--toets", "--station", "260", "--per-dag", "--dagen", "4", "--vernieuw"});
  EXPECT_EQ(check.source, plan::Mode::kCheck);
  EXPECT_EQ(check.product, plan::ProductKind::kCheckDays);
  EXPECT_EQ(check.check.to, kYesterday);
  EXPECT_EQ(check.check.from, kYesterday - days{29});
  EXPECT_EQ(check.check.leads, 4);
  EXPECT_TRUE(check.refresh);
  EXPECT_EQ(Plan({"--toets", "--station", "260"}).product, plan::ProductKind::kCheckSummary);

  const plan::RunPlan odds =
      Plan({"--kansen", "--station", "260", "--plaats", "52.37,4.90", "--dagen", "10"});
  EXPECT_EQ(odds.source, plan::Mode::kOdds);
  EXPECT_EQ(odds.product, plan::ProductKind::kOdds);
  ASSERT_EQ(odds.places.size(), 2U);
  EXPECT_EQ(odds.forecastDays, 10);
  EXPECT_EQ(odds.options.filter.to, kYesterday + days{10});
  EXPECT_EQ(odds.now, floor<minutes>(kNow));

  const plan::RunPlan oddsCheck = Plan({"--toets", "--kansen", "--station", "260"});
  EXPECT_EQ(oddsCheck.source, plan::Mode::kCheck);
  EXPECT_TRUE(oddsCheck.odds);
  EXPECT_EQ(oddsCheck.product, plan::ProductKind::kOddsCheckSummary);
  EXPECT_EQ(oddsCheck.check.leads, 7);
  EXPECT_EQ(oddsCheck.check.from, kYesterday - days{29});
  EXPECT_EQ(Plan({"--toets", "--kansen", "--station", "260", "--per-dag"}).product,
            plan::ProductKind::kOddsCheckDays);
}

// Names, dates, variants and places as people type them.
TEST(Plan, takes_names_and_dates_as_typed) {
  const struct {
    std::vector<std::string> line;
    std::vector<int> stations;   // what the plan holds; empty when refused
    std::string said;            // the note or the usage error
  } cases[] = {
      {{"--station", "de-bilt"}, {260}, ""},
      {{"--station", "DE BILT"}, {260}, ""},
      {{"--station", "Nieuw-Beerta"}, {286}, ""},
      {{"--station", "Níeuw beerta"}, {286}, ""},
      {{"--station", "bilt"}, {260}, "station 'bilt' opgevat als De Bilt (260)"},
      {{"--station", "twente"}, {290}, "station 'twente' opgevat als Twenthe (290)"},
      // A long name with two letters off is still the one station.
      {{"--station", "Lewarden"}, {270}, "station 'Lewarden' opgevat als Leeuwarden (270)"},
      {{"--station", "Texelhors"}, {229}, ""},
      {{"--station", "Vli"}, {},
       "onbekend station 'Vli'; bedoel je Vlieland (242), Vlissingen (310)?; dagwaarde-reeks "
       "--stations toont de hele lijst"},
      {{"--van", "20240601", "--tot", "2024-06-02"}, {}, ""},
      {{"--van", "2024-02-30"}, {}, "ongeldige datum '2024-02-30' bij --van: 30 februari 2024 bestaat niet"},
      {{"--tot", "20230229"}, {}, "ongeldige datum '20230229' bij --tot: 29 februari 2023 bestaat niet"},
      {{"--van", "2024-13-01"}, {}, "ongeldige datum '2024-13-01' bij --van: er is geen maand 13"},
      {{"--van", "1-6-2024"}, {}, "ongeldige datum '1-6-2024' bij --van (verwacht JJJJ-MM-DD of JJJJMMDD)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> line = c.line;
    line.emplace_back(kFile);
    std::string shown;
    for (const std::string& word : line) shown += word + " ";
    try {
      const plan::RunPlan plan = Plan(line);
      EXPECT_EQ(plan.options.filter.stations, c.stations) << shown;
      EXPECT_EQ(plan.notes.empty() ? "" : plan.notes.front(), c.said) << shown;
    } catch (const plan::UsageProblem& problem) {
      EXPECT_TRUE(c.stations.empty()) << shown;
      EXPECT_EQ(problem.what(), c.said) << shown;
    }
  }
  EXPECT_EQ(Plan({kFile, "--van", "20240601"}).options.filter.from, sys_days{2024y / June / 1});
  for (const char* name : {"NMB", "Weer Online", "weer-online-versie", "Zonneschijn", "ALLE"}) {
    EXPECT_NO_THROW((void)Plan({kFile, "--versie", name})) << name;
  }
  EXPECT_EQ(Plan({kFile, "--versie", "weeronline"}).options.variants,
            std::vector{scoring::TScoreVariant::svWOL});
  const struct {
    std::string place;
    std::string message;
  } places[] = {
      {"4.90,52.37", "plaats 4.90,52.37 ligt buiten het gebied van het weermodel van het KNMI "
                     "(Europa); bedoel je 52.37,4.90? (eerst de breedte, dan de lengte)"},
      {"-33.9,18.4", "plaats -33.9,18.4 ligt buiten het gebied van het weermodel van het KNMI (Europa)"},
      {"52,37,4,90", "ongeldige plaats '52,37,4,90': schrijf getallen met een punt, bv. 52.37,4.90"},
      // One number with a decimal comma, read as whole degrees in Russia.
      {"52,37", "plaats 52,37 ligt ver buiten Nederland; bedoel je 52.37? schrijf getallen met "
                "een punt, bv. 52.37,4.90 (en 52.0,37.0 voor die plaats)"},
  };
  for (const char* mode : {"--verwachting", "--kansen"}) {
    for (const auto& p : places) {
      try {
        (void)Plan({mode, "--plaats", p.place});
        ADD_FAILURE() << mode << " " << p.place;
      } catch (const plan::UsageProblem& problem) {
        EXPECT_EQ(problem.what(), p.message) << mode;
      }
    }
  }
  // Whole degrees in the Netherlands, or written with a point, are meant.
  for (const char* place : {"52,5", "52.0,37.0"}) {
    EXPECT_NO_THROW((void)Plan({"--kansen", "--plaats", place})) << place;
  }
}

// --stations says per variant whether a station's recent records can give
// a grade; for a station whose quantities are not known, that it is not
// known.
TEST(Stations, say_what_is_not_known_as_unknown) {
  const struct {
    int station;
    std::optional<bool> can;
  } cases[] = {{260, true}, {209, false}, {265, std::nullopt}};
  for (const auto& c : cases) {
    for (const records::ListedStation& station : records::KnmiStations()) {
      if (station.number != c.station) continue;
      EXPECT_EQ(records::CanGrade(station, scoring::TScoreVariant::svNMB), c.can) << c.station;
    }
  }
}

}  // namespace

// A --plaats by its name or postcode is looked up; degrees, also wrong
// ones, are read as degrees.
TEST(Plan, a_place_by_its_name_is_looked_up) {
  for (const auto& [text, name] : {std::pair{"Zandvoort", true}, std::pair{"2042", true},
                                   std::pair{"2042 AB", true}, std::pair{"Bergen, Limburg", true},
                                   std::pair{"Bergen,Limburg", true}, std::pair{"\xE2\x80\x99s-Hertogenbosch", true},
                                   std::pair{"52.37,4.53", false}, std::pair{"nan,5", false},
                                   std::pair{"52,37", false}, std::pair{"12345", false}}) {
    EXPECT_EQ(plan::IsPlaceName(text), name) << text;
  }
  std::vector<std::string> asked;
  const plan::PlaceLookup lookup = [&asked](const std::string& typed) {
    asked.push_back(typed);
    if (typed == "Bergen") plan::UsageError("past bij meer dan één plaats");
    return plan::NamedPlace{"Zandvoort", 52.37125, 4.53333};
  };
  const auto line = [](std::vector<std::string> words) {
    return cli::ParseCommandLine(cli::ReeksOptions(), words);
  };
  const plan::RunPlan named =
      plan::MakePlan(line({"--verwachting", "--plaats", "52.1,5.2", "--plaats", "Zandvoort"}), kNow, lookup);
  EXPECT_EQ(asked, std::vector<std::string>{"Zandvoort"});
  ASSERT_EQ(named.places.size(), 2u);
  const plan::PlaceAsked& place = named.places[1];
  EXPECT_EQ(place.number, 2);
  EXPECT_EQ(place.name, "plaats Zandvoort");
  EXPECT_EQ(place.asked, "Zandvoort");
  EXPECT_DOUBLE_EQ(place.latitude, 52.37125);
  EXPECT_FALSE(place.listed);
  EXPECT_FALSE(place.numbered);
  EXPECT_THROW((void)plan::MakePlan(line({"--verwachting", "--plaats", "Bergen"}), kNow, lookup),
               plan::UsageProblem);
}
