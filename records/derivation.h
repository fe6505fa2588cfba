// From one day's hours to the four field texts of a variant, written as a
// user would type them (plain digits), and the day's score through the same
// pass the window runs after an edit.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hour_record.h"
#include "station_day.h"
#include "variant.h"

namespace records {

struct DayFields {
  std::array<std::string, 4> texts;  // by slot; empty where a value is missing
  std::string missing;               // what is missing, e.g. "N uur 6 10; FH uur 7-9"
  std::vector<std::pair<Column, int>> unusable;  // the unusable values read: column and hour
};

// `station` is null when the file's station table lacks the station; only
// the sunshine variant needs it (for the day length).
[[nodiscard]] DayFields DeriveFields(scoring::TScoreVariant variant, const StationDay& day,
                                     const StationInfo* station);

// The result text the window would show for the four texts typed in the
// variant: "?" or "1" to "10"; empty when a text is empty. With it, where
// the day has a grade (1 to 10), what each field cost, from the values the
// same pass converted.
struct DayGrade {
  std::string score;
  std::optional<scoring::FieldCosts> costs;
};
[[nodiscard]] DayGrade GradeOf(scoring::TScoreVariant variant, const std::array<std::string, 4>& texts);
[[nodiscard]] inline std::string ScoreText(scoring::TScoreVariant variant,
                                           const std::array<std::string, 4>& texts) {
  return GradeOf(variant, texts).score;
}

// What a day's `missing` text lacks, as a reader names it, each once in
// the order met: "N uur 6; DR en RH uur 7; M uur 1-24" gives bewolking,
// neerslag, zicht. A note ("daglengte (de zon komt niet op)") stays as it
// is.
[[nodiscard]] std::vector<std::string> LackedQuantities(std::string_view missing);

// "zonneschijn (SQ)", "neerslag (DR en RH)": one of KNMI's columns (or the
// pair of them) by what it gives the window, for messages.
[[nodiscard]] std::string QuantityNamed(std::string_view column);

// Beaufort force of a wind speed in 0.1 m/s.
[[nodiscard]] int Beaufort(std::int64_t tenthsMetrePerSecond);

// a / b rounded to the nearest whole number, halves up (b > 0).
[[nodiscard]] std::int64_t RoundHalfUp(std::int64_t a, std::int64_t b);

}  // namespace records
