// The day rows in words (--uitleg): per place and day its weekday and
// date, the grade, and per field its value with its unit and the points it
// cost ("za 9 jan  Zandvoort  6 · bewolking 7/8 −3 · wind 4 Bft −2 ·
// neerslag 0 uur · mist 0 uur"); a day without a grade says what it lacks.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "series.h"

namespace explain {

// What the words of a run are made of besides its rows.
struct Naming {
  std::map<int, std::string> places;  // by station number: "De Bilt (260)", "Zandvoort"
  std::vector<scoring::TScoreVariant> variants;  // in the order asked
  std::string source;                  // "Bron: ...", the closing line
  bool weekend = false;                // the days are the coming weekend: the title says so
};

// The place's name, else "station N".
[[nodiscard]] std::string PlaceOf(const Naming& naming, int station);

// "bewolking 7/8 −3", "neerslag 60 min", "zonneschijn 48 % −1": a field's
// words in the variant, its cost said where it cost a point or more.
[[nodiscard]] std::string FieldWords(scoring::TScoreVariant variant, scoring::Slot slot,
                                     const std::string& text, int cost);

// What a day without a grade says instead: "geen gegevens", "? (een
// waarde buiten haar bereik)", "geen dagwaarde: bewolking en wind
// ontbreken".
[[nodiscard]] std::string WithoutGrade(const records::DayScore& row);

// The whole text: a title (the place, when there is one, and the days), per
// variant asked a block of lines (headed by the variant when there are
// more), and the source. Rows come in any order; each block holds them by
// place and date.
[[nodiscard]] std::string DayLines(const std::vector<records::DayScore>& rows, const Naming& naming);

}  // namespace explain
