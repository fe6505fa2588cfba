// The rows dagwaarde-reeks hands its drawer, dagwaarde-tekenaar, on the
// drawer's standard input: a header line of the fields' names, then a line
// per row with the fields in the same order, separated by commas. Each kind
// of picture's fields are named here once; the writer (run/) and the reader
// (pictures/drawer_input) both take names and order from here.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace summaries {

template <std::size_t N>
struct DrawerRow {
  std::array<std::string_view, N> names;

  // The header line without its line end: "station,datum,versie,dagwaarde".
  [[nodiscard]] std::string Header() const {
    std::string header;
    for (const std::string_view name : names) {
      if (!header.empty()) header += ',';
      header.append(name);
    }
    return header;
  }

  // Where the field `name` stands; a name the row lacks does not compile.
  [[nodiscard]] consteval std::size_t operator[](std::string_view name) const {
    for (std::size_t i = 0; i < N; ++i) {
      if (names[i] == name) return i;
    }
    throw "no such field";
  }

  // One row's line, line end included, from its fields in this order.
  [[nodiscard]] static std::string Line(const std::array<std::string, N>& fields) {
    std::string line;
    for (std::size_t i = 0; i < N; ++i) {
      if (i > 0) line += ',';
      line += fields[i];
    }
    line += '\n';
    return line;
  }
};

// A calendar's day: "260,2024-06-21,nmb,7,2,1,0,0"; an empty grade: a value
// was missing, "?": a value out of its range, "-": no hours of the day at
// all. Then what each field cost, empty for a day without a grade.
inline constexpr DrawerRow<8> kDayRow{{"station", "datum", "versie", "dagwaarde", "aftrek_nbw", "aftrek_wind",
                                       "aftrek_neerslag", "aftrek_mist"}};
inline constexpr std::array<std::string_view, 4> kCostFields{"aftrek_nbw", "aftrek_wind", "aftrek_neerslag",
                                                             "aftrek_mist"};

// An overview's period, drawn as a bar: the mean as the CSV shows it and to
// two decimals, its rank among how many: "nmb,2024-zomer,6.6,6.62,2,4".
inline constexpr DrawerRow<6> kBarRow{{"versie", "periode", "gemiddelde", "precies", "rang", "van"}};

// A figure of --toets: "nmb,0,verwachting,30,43.3,86.7".
inline constexpr DrawerRow<6> kCheckRow{{"versie", "vooruit", "bron", "dagen", "gelijk", "binnen_1"}};

// A day's odds: the members, how many gave each grade, the month's
// normal's counts (all ten, or all empty) and the years of 1991 t/m 2020 it
// holds (empty without a normal).
inline constexpr DrawerRow<24> kOddsRow{
    {"versie",    "datum",     "leden",     "aantal_1",  "aantal_2",  "aantal_3",  "aantal_4",  "aantal_5",
     "aantal_6",  "aantal_7",  "aantal_8",  "aantal_9",  "aantal_10", "normaal_1", "normaal_2", "normaal_3",
     "normaal_4", "normaal_5", "normaal_6", "normaal_7", "normaal_8", "normaal_9", "normaal_10",
     "normaal_jaren"}};

// A figure of --toets --kansen: "nmb,0,kansen,30,0.083,0.120,41".
inline constexpr DrawerRow<7> kOddsCheckRow{
    {"versie", "vooruit", "bron", "dagen", "rps", "brier_7", "beter_dan_klimaat"}};

// A map's place: the map's day, period or window ("2024-06-01/2024-08-31"),
// the grade, mean or chance in % (empty, or "?"), whether a mean is of
// enough days, the days with a grade, the month's normal chance, the size
// in km of its cell when it is a place of the grid (empty: a station or
// place of its own), a note said after the name ("za 6 · zo 8": a
// weekend's days); the name, which may hold commas, last (of a grid's
// place: the station or place it lies nearest), after the inhabitants of
// the town it is named after (empty: none), which ranks ties, and the town
// a station whose name is no town's lies near ("Lopik" for Cabauw Mast;
// empty: none), which the best places say.
inline constexpr DrawerRow<14> kMapRow{{"versie", "kaart", "station", "breedte", "lengte", "waarde", "volledig",
                                        "dagen", "normaal", "cel", "notitie", "inwoners", "bij", "naam"}};

}  // namespace summaries
