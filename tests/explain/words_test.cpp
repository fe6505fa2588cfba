/*
 * Checks the building blocks of the Dutch output: dates, figures and lists, and the layout of
 * tables and wrapped lines. Widths are counted in characters shown, not bytes, since names and
 * signs may take several bytes in UTF-8. Tables and wrapped text share the limit kLineWidth.
 */
#include "words.h"

#include <gtest/gtest.h>

#include "text_table.h"

namespace explain {
namespace {

using namespace std::chrono;

// The flag of DayName adds the year. A span of one day collapses to a single date, and a list has
// "en" before its last item without a comma.
TEST(Words, dates_and_figures_as_dutch_readers_write_them) {
  EXPECT_EQ(DayName(sys_days{2027y / January / 9}, false), "za 9 jan");
  EXPECT_EQ(DayName(sys_days{2024y / June / 24}, true), "ma 24 jun 2024");
  EXPECT_EQ(DayName(sys_days{2026y / December / 27}, false), "zo 27 dec");
  EXPECT_EQ(SpanName(sys_days{2026y / June / 12}, sys_days{2026y / June / 14}), "12 jun 2026 t/m 14 jun 2026");
  EXPECT_EQ(SpanName(sys_days{2026y / June / 12}, sys_days{2026y / June / 12}), "12 jun 2026");
  EXPECT_EQ(DecimalComma("6.45"), "6,45");
  EXPECT_EQ(Ordinal(12), "de 12e");
  EXPECT_EQ(Listed({"bewolking"}), "bewolking");
  EXPECT_EQ(Listed({"bewolking", "wind", "zicht"}), "bewolking, wind en zicht");
}

TEST(Words, whole_percents_round_the_csv_figure_halves_up) {
  const struct {
    const char* csv;
    const char* shown;
  } cases[] = {{"44.4", "44 %"}, {"44.5", "45 %"}, {"0.0", "0 %"}, {"100.0", "100 %"}, {"99.5", "100 %"},
               {"66.7", "67 %"}};
  for (const auto& c : cases) EXPECT_EQ(WholePercent(c.csv), c.shown) << c.csv;
}

TEST(TextTable, aligns_columns_by_the_characters_a_terminal_shows) {
  // Each column has a flag for right alignment and the separator before it.
  TextTable table({{false, ""}, {true, "  "}, {false, " · "}, {false, " · "}});
  table.Add({"Hûns", "6", "bewolking 7/8 \u22123", "wind 4 Bft"});
  table.Add({"De Bilt", "10", "bewolking 0/8", "wind 12 Bft \u22123"});
  // The last cell runs on across the remaining columns and does not widen them.
  table.AddRunningOn({"Ell", "geen dagwaarde: bewolking en wind ontbreken"});
  EXPECT_EQ(table.Lines(),
            "Hûns      6 · bewolking 7/8 \u22123 · wind 4 Bft\n"
            "De Bilt  10 · bewolking 0/8    · wind 12 Bft \u22123\n"
            "Ell      geen dagwaarde: bewolking en wind ontbreken\n");
}

// The column that gives way is cut so that no line passes the width; the
// others keep their cells whole.
TEST(TextTable, the_column_that_gives_way_keeps_lines_within_the_width) {
  const std::string rest(80, 'x');
  // With 80 characters of rest and a separator of 2, a name of 18 just fills the width of 100; one
  // of 19 has to be cut.
  const struct {
    std::size_t name;
    bool whole;
  } cases[] = {{5, true}, {18, true}, {19, false}, {30, false}};
  for (const auto& c : cases) {
    TextTable table({{false, ""}, {false, "  "}}, 0);
    const std::string name(c.name, 'n');
    table.Add({name, rest});
    const std::string line = table.Lines();
    // The 1 taken off is the newline at the end.
    EXPECT_EQ(Shown(line) - 1, std::min<std::size_t>(c.name + 2 + rest.size(), kLineWidth)) << c.name;
    EXPECT_EQ(line.starts_with(name + "  "), c.whole) << line;
    EXPECT_EQ(line.find("…  " + rest) != std::string::npos, !c.whole) << line;
  }
  // The ellipsis counts towards the width: eight characters and the sign make nine.
  EXPECT_EQ(CutTo("Hoek van Holland", 9), "Hoek van…");
  EXPECT_EQ(CutTo("Hûns", 4), "Hûns");
}

TEST(Wrapped, breaks_between_words_within_the_width) {
  // Three words and two spaces take 92 characters; a fourth would make 123, so it moves to the
  // next line and the break replaces its space.
  const std::string word(30, 'w');
  const std::string text = word + ' ' + word + ' ' + word + ' ' + word;
  EXPECT_EQ(Wrapped(text), word + ' ' + word + ' ' + word + '\n' + word + '\n');
  EXPECT_EQ(Wrapped("Bron: KNMI"), "Bron: KNMI\n");
}

}  // namespace
}  // namespace explain
