/*
 * Compares the Dutch sentences and tables made for day scores, ensemble odds, ranked periods and
 * forecast checks with literal text, so a changed space, separator or minus sign fails a test.
 * Small helpers build the rows by hand, and each test changes only the fields it is about. The
 * table functions also take a Naming, which gives the names of the places, the variants and a
 * closing source line. Several tests change a row between expectations, so the order of their
 * statements matters.
 */
#include <gtest/gtest.h>

#include "check_lines.h"
#include "day_lines.h"
#include "odds_lines.h"
#include "period_lines.h"
#include "words.h"

namespace explain {
namespace {

using namespace std::chrono;
using scoring::TScoreVariant;
using enum scoring::Slot;

// A field's words in each variant: its name, value and unit, and its cost
// only where it cost a point.
TEST(FieldWords, name_the_field_its_unit_and_its_cost_per_variant) {
  // The unit hangs on the variant as well as the slot: F3 is in hours for svNMB and svZon but in
  // minutes for svWOL, and F1 is cloud in eighths or sunshine in percent. A decimal point becomes
  // a comma, and a cost of 0 leaves out the last part. The minus is U+2212, not a hyphen.
  const struct {
    TScoreVariant variant;
    scoring::Slot slot;
    const char* text;
    int cost;
    const char* words;
  } cases[] = {
      {TScoreVariant::svNMB, F1, "7", 2, "bewolking 7/8 \u22122"},
      {TScoreVariant::svNMB, F2, "4", 2, "wind 4 Bft \u22122"},
      {TScoreVariant::svNMB, F3, "0", 0, "neerslag 0 uur"},
      {TScoreVariant::svNMB, F4, "6", 2, "mist 6 uur \u22122"},
      {TScoreVariant::svWOL, F1, "6.3", 2, "bewolking 6,3/8 \u22122"},
      {TScoreVariant::svWOL, F3, "156", 2, "neerslag 156 min \u22122"},
      {TScoreVariant::svZon, F1, "48", 1, "zonneschijn 48 % \u22121"},
      {TScoreVariant::svZon, F3, "12", 4, "neerslag 12 uur \u22124"},
  };
  for (const auto& c : cases) EXPECT_EQ(FieldWords(c.variant, c.slot, c.text, c.cost), c.words) << c.words;
}

// Makes a row for station 260 on Friday 21 June 2024, with one text per slot from F1 to F4. The
// variant keeps its default, and the tests below expect such rows under the NMB heading. Without
// costs the optional stays empty.
records::DayScore Day(std::string score, std::string missing, std::optional<scoring::FieldCosts> costs = {}) {
  records::DayScore row;
  row.station = 260;
  row.date = sys_days{2024y / June / 21};
  row.texts = {"8", "2", "3", "0"};
  row.score = std::move(score);
  row.missing = std::move(missing);
  row.costs = costs;
  return row;
}

// The codes in missing become field names, N cloud and FH wind, and their hours are dropped. Two
// fields, parted by a semicolon, turn the verb into the plural "ontbreken", and "ongeldig" adds
// that the value may be invalid. Texts that already are a sentence pass unchanged. With score "?"
// and nothing missing, the words speak of a value out of range.
TEST(WithoutGrade, says_what_the_day_lacks) {
  const struct {
    records::DayScore row;
    const char* said;
  } cases[] = {
      {Day("", "geen gegevens"), "geen gegevens"},
      {Day("", "nog geen gegevens"), "nog geen gegevens"},
      {Day("?", ""), "? (een waarde buiten haar bereik)"},
      {Day("", "N uur 10 14 18"), "geen dagwaarde: bewolking ontbreekt"},
      {Day("", "N uur 10; FH uur 9-18"), "geen dagwaarde: bewolking en wind ontbreken"},
      {Day("", "N uur 8 ongeldig"), "geen dagwaarde: bewolking ontbreekt of is ongeldig"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutGrade(c.row), c.said) << c.row.missing;
}

// A title with the place and the days, the lines by variant as asked, a
// heading per variant when there are more, and the sources last.
TEST(DayLines, read_as_a_short_answer_per_day) {
  std::vector<records::DayScore> rows{Day("5", "", scoring::FieldCosts{3, 0, 2, 0}),
                                      Day("", "geen gegevens")};
  // One day later, so the title has to span two days. This row has no grade, and its line gives
  // the reason where the fields would stand.
  rows[1].date += days{1};
  // The same day in the other variant, where the first text is a sunshine percentage instead of
  // eighths of cloud. It is added last but expected first, because naming lists svZon before
  // svNMB.
  records::DayScore sunny = Day("5", "", scoring::FieldCosts{3, 0, 2, 0});
  sunny.variant = TScoreVariant::svZon;
  sunny.texts = {"4", "2", "3", "0"};
  rows.push_back(sunny);
  const Naming naming{{{260, "De Bilt"}}, {TScoreVariant::svZon, TScoreVariant::svNMB}, "Bron: KNMI (CC0)"};
  EXPECT_EQ(DayLines(rows, naming),
            "De Bilt, 21 jun 2024 t/m 22 jun 2024\n"
            "\n"
            "Zonneschijnversie\n"
            "vr 21 jun  5 · zonneschijn 4 % \u22123 · wind 2 Bft · neerslag 3 uur \u22122 · mist 0 uur\n"
            "\n"
            "NMB-versie\n"
            "vr 21 jun  5 · bewolking 8/8 \u22123 · wind 2 Bft · neerslag 3 uur \u22122 · mist 0 uur\n"
            "za 22 jun  geen gegevens\n"
            "\n"
            "Bron: KNMI (CC0)\n");
  // More places: each line names its place; days of more years their year.
  rows[1].station = 1;
  // The dates now lie in two years. Zandvoort is expected first although its row is passed second
  // and its date is later; its station number, 1, is the lower one. With a single variant there is
  // no heading, and an empty source leaves out both the last line and the blank line before it.
  rows[1].date = sys_days{2025y / January / 1};
  const Naming two{{{260, "De Bilt"}, {1, "Zandvoort"}}, {TScoreVariant::svNMB}, ""};
  EXPECT_EQ(DayLines({rows[0], rows[1]}, two),
            "21 jun 2024 t/m 1 jan 2025\n"
            "wo 1 jan 2025   Zandvoort  geen gegevens\n"
            "vr 21 jun 2024  De Bilt    5 · bewolking 8/8 \u22123 · wind 2 Bft · neerslag 3 uur \u22122 · mist 0 uur\n");
}

// Index 0 holds the count for grade 1, so index 5 is grade 6. The members are the sum of the
// counts; a test that wants members without a grade has to set the total itself afterwards.
summaries::GradeCounts Grades(std::array<int, 10> of) {
  summaries::GradeCounts grades;
  grades.of = of;
  for (const int count : of) grades.members += count;
  return grades;
}

// The grade most members gave; of equals the one nearest the median.
TEST(MostLikely, is_the_grade_most_members_gave) {
  EXPECT_EQ(MostLikely(Grades({0, 0, 1, 2, 5, 6, 3, 1, 0, 0})), 6);
  // Grades 5 and 8 tie with four members each. Of the eight members in order the fourth has 5 and
  // the fifth 8; the lower middle one counts as the median, so 5 wins.
  EXPECT_EQ(MostLikely(Grades({0, 0, 0, 0, 4, 0, 0, 4, 0, 0})), 5);  // median 5
  // One member fewer at 5 ends the tie, and the larger count decides without the median.
  EXPECT_EQ(MostLikely(Grades({0, 0, 0, 0, 3, 0, 0, 4, 0, 0})), 8);
  EXPECT_EQ(MostLikely(Grades({})), std::nullopt);
}

TEST(OddsWords, say_the_likely_grade_its_range_and_the_chance_beside_the_normal) {
  // Of 18 members four give a 7 and four an 8; the median is 6, so 7 is the nearer. A 7 or higher
  // comes from 8 of 18, 44.4 %, shown as 44 %. The normal has 40 + 20 + 4 of 100, so 64 %.
  summaries::DayOdds odds{260, sys_days{2026y / June / 13}, TScoreVariant::svNMB,
                          Grades({0, 2, 1, 2, 3, 2, 4, 4, 0, 0})};
  const summaries::GradeCounts normal = Grades({0, 0, 0, 10, 10, 16, 40, 20, 4, 0});
  EXPECT_EQ(OddsWords(odds, &normal),
            "meest waarschijnlijk 7 (2 t/m 8) · kans op 7 of hoger 44 %, normaal 64 %");
  EXPECT_EQ(OddsWords(odds, nullptr), "meest waarschijnlijk 7 (2 t/m 8) · kans op 7 of hoger 44 %, geen normaal");
  // All members agree on one grade, so the range in brackets drops out.
  odds.grades = Grades({0, 0, 0, 0, 18, 0, 0, 0, 0, 0});
  EXPECT_EQ(OddsWords(odds, nullptr), "meest waarschijnlijk 5 · kans op 7 of hoger 0 %, geen normaal");
  odds.grades = Grades({});
  // Eighteen members but no grade among them: the sentence must follow from the empty counts, not
  // from the number of members.
  odds.grades.members = 18;
  EXPECT_EQ(OddsWords(odds, nullptr), "geen lid van het ensemble gaf een dagwaarde");
}

// With more places each line names its place, the names in a column.
TEST(OddsLines, name_each_place_when_there_are_more) {
  const summaries::DayOdds bilt{260, sys_days{2026y / June / 13}, TScoreVariant::svNMB,
                                Grades({0, 0, 0, 0, 0, 18, 0, 0, 0, 0})};
  summaries::DayOdds zandvoort = bilt;
  zandvoort.station = 1;
  // Nine members each at 7 and 8: the lower middle one has 7, which settles the tie, and all 18
  // reach 7 or higher.
  zandvoort.grades = Grades({0, 0, 0, 0, 0, 0, 9, 9, 0, 0});
  const Naming naming{{{260, "De Bilt"}, {1, "Zandvoort"}}, {TScoreVariant::svNMB}, "Bron: Open-Meteo"};
  // The function passed in looks up the normal for a row; here it finds none, hence "geen normaal"
  // on both lines.
  EXPECT_EQ(OddsLines({bilt, zandvoort}, [](const summaries::DayOdds&) { return nullptr; }, naming),
            "Kansen, 13 jun 2026\n"
            "za 13 jun  Zandvoort  meest waarschijnlijk 7 (7 t/m 8) \u00b7 kans op 7 of hoger 100 %, geen normaal\n"
            "za 13 jun  De Bilt    meest waarschijnlijk 6 \u00b7 kans op 7 of hoger 0 %, geen normaal\n"
            "\n"
            "Bron: Open-Meteo\n");
}

// An empty rank marks a period that is not complete. The default of 90 scored days does not matter
// to rows with a rank, so even a whole year can keep it.
summaries::PeriodRow Period(std::string period, std::string mean, std::optional<int> rank,
                            std::optional<int> ranked, int scored = 90) {
  summaries::PeriodRow row;
  row.period = std::move(period);
  row.mean = std::move(mean);
  row.rank = rank;
  row.ranked = ranked;
  row.scored = scored;
  return row;
}

// A winter is named for the year in which it ends: 2025-winter is December 2024 to February 2025,
// written 2024/25.
TEST(PeriodWords, name_periods_and_their_rank_among_their_kind) {
  EXPECT_EQ(PeriodWords("2024"), "2024");
  EXPECT_EQ(PeriodWords("2024-zomer"), "zomer 2024");
  EXPECT_EQ(PeriodWords("2025-winter"), "winter 2024/25");
  EXPECT_EQ(PeriodWords("2024-06"), "juni 2024");
  // Rank 1 is the best, a rank equal to ranked the worst, and a single ranked period "enige", with
  // article and pronoun fitting the noun. Without a rank the period's length is counted from the
  // calendar: the winter of 2021 has 31 + 31 + 28 = 90 days, that of 2024 has 91 through its leap
  // day.
  const struct {
    summaries::PeriodRow row;
    const char* said;
  } cases[] = {
      {Period("2024-zomer", "6.4", 12, 74), "de 12e van de 74 zomers"},
      {Period("2022-zomer", "7.1", 1, 74), "de beste van de 74 zomers"},
      {Period("2023-herfst", "5.4", 4, 4), "de slechtste van de 4 herfsten"},
      {Period("2024-06", "6.8", 2, 5), "de 2e van de 5 junimaanden"},
      {Period("2024", "6.0", 3, 4), "de 3e van de 4 jaren"},
      {Period("2024", "6.0", 1, 1), "het enige jaar dat volledig is"},
      {Period("2024-zomer", "6.0", 1, 1), "de enige zomer die volledig is"},
      {Period("2024-06", "6.0", 1, 1), "de enige junimaand die volledig is"},
      {Period("2021-winter", "5.7", std::nullopt, std::nullopt, 59),
       "niet volledig: 59 van de 90 dagen hebben een dagwaarde; zonder rang"},
      {Period("2024-winter", "5.7", std::nullopt, std::nullopt, 59),
       "niet volledig: 59 van de 91 dagen hebben een dagwaarde; zonder rang"},
      {Period("2025-05", "6.8", std::nullopt, std::nullopt, 26),
       "niet volledig: 26 van de 31 dagen hebben een dagwaarde; zonder rang"},
      {Period("2024", "6.8", std::nullopt, std::nullopt, 200),
       "niet volledig: 200 van de 366 dagen hebben een dagwaarde; zonder rang"},
      {Period("2024", "", std::nullopt, std::nullopt, 0), "geen dag met een dagwaarde"},
  };
  for (const auto& c : cases) EXPECT_EQ(RankWords(c.row), c.said) << c.row.period;
}

TEST(CheckWords, say_the_hit_rate_per_lead_beside_gisteren) {
  EXPECT_EQ(LeadWords(0), "0 dagen vooruit");
  EXPECT_EQ(LeadWords(1), "1 dag vooruit");
  summaries::CheckSummary forecast{260, TScoreVariant::svNMB, 1, false, 30, "41.2", "82.5", "0.93", "0.10"};
  // The flag true marks the row for "gisteren". It gets no line of its own but stands in brackets
  // behind the forecast with the same lead.
  summaries::CheckSummary yesterday{260, TScoreVariant::svNMB, 1, true, 1, "0.0", "100.0", "1.00", "1.00"};
  const Naming naming{{{260, "De Bilt"}}, {TScoreVariant::svNMB}, ""};
  EXPECT_EQ(CheckLines({forecast, yesterday}, sys_days{2026y / May / 16}, sys_days{2026y / June / 14}, naming),
            "Hoe vaak de verwachte dagwaarde klopte, De Bilt, 16 mei 2026 t/m 14 jun 2026\n"
            "1 dag vooruit  41 % gelijk, 83 % hoogstens 1 ernaast (gisteren: 0 % en 100 %), 30 dagen\n");
  EXPECT_EQ(HitWords(forecast), "41 % gelijk, 83 % hoogstens 1 ernaast, 30 dagen");
  // A comparison without days has nothing to say, so the brackets vanish although its percentages
  // are still filled in.
  yesterday.days = 0;
  EXPECT_EQ(HitWords(forecast, &yesterday), "41 % gelijk, 83 % hoogstens 1 ernaast, 30 dagen");
  forecast.days = 0;
  EXPECT_EQ(HitWords(forecast), "geen dagen");
}

// Of more places, the title names none and each line its place.
TEST(CheckLines, name_each_place_when_there_are_more) {
  const summaries::CheckSummary bilt{260, TScoreVariant::svNMB, 1, false, 30, "50.0", "90.0", "0.60", "0.10"};
  // Only the station and the share of equal grades differ, so a mix-up of the two rows would show
  // in the text.
  summaries::CheckSummary eelde = bilt;
  eelde.station = 280;
  eelde.equal = "40.0";
  const Naming naming{{{260, "De Bilt"}, {280, "Eelde"}}, {TScoreVariant::svNMB}, ""};
  EXPECT_EQ(CheckLines({bilt, eelde}, sys_days{2026y / May / 16}, sys_days{2026y / June / 14}, naming),
            "Hoe vaak de verwachte dagwaarde klopte, 16 mei 2026 t/m 14 jun 2026\n"
            "De Bilt  1 dag vooruit  50 % gelijk, 90 % hoogstens 1 ernaast, 30 dagen\n"
            "Eelde    1 dag vooruit  40 % gelijk, 90 % hoogstens 1 ernaast, 30 dagen\n");
  const summaries::OddsSummary odds{260, TScoreVariant::svNMB, 1, summaries::OddsSource::kOdds, 30, 0.1, 0.1, 20};
  summaries::OddsSummary eeldeOdds = odds;
  eeldeOdds.station = 280;
  EXPECT_EQ(OddsCheckLines({odds, eeldeOdds}, sys_days{2026y / May / 16}, sys_days{2026y / June / 14}, naming),
            "Hoe goed de kansen waren, 16 mei 2026 t/m 14 jun 2026\n"
            "De Bilt  1 dag vooruit  rps 0,100, 20 % beter dan het klimaat (30 dagen)\n"
            "Eelde    1 dag vooruit  rps 0,100, 20 % beter dan het klimaat (30 dagen)\n");
}

TEST(SkillWords, say_the_rps_and_how_much_better_than_the_climate) {
  summaries::OddsSummary row{260, TScoreVariant::svNMB, 2, summaries::OddsSource::kOdds, 28, 0.0604, 0.1, 26};
  EXPECT_EQ(SkillWords(row), "rps 0,060, 26 % beter dan het klimaat (28 dagen)");
  // A negative figure changes "beter" into "slechter" and loses its sign; an empty one, below,
  // drops the whole comparison.
  row.betterThanClimate = -5;
  EXPECT_EQ(SkillWords(row), "rps 0,060, 5 % slechter dan het klimaat (28 dagen)");
  row.betterThanClimate.reset();
  EXPECT_EQ(SkillWords(row), "rps 0,060 (28 dagen)");
  row.days = 0;
  EXPECT_EQ(SkillWords(row), "geen dagen");
}

}  // namespace
}  // namespace explain
