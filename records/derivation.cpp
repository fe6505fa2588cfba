#include "derivation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "recalculation.h"
#include "sun.h"

namespace records {
namespace {

using scoring::Slot;
using scoring::TScoreVariant;

constexpr int kFirstDaytimeBlock = 7;  // 06:00 to 07:00 UT
constexpr int kLastDaytimeBlock = 18;  // 17:00 to 18:00 UT
constexpr std::array<int, 4> kSynopticBlocks{6, 10, 14, 18};  // observations at 06, 10, 14, 18 UT
constexpr int kMaxPercentage = 99;

// Upper ends of Beaufort 0 to 11 in 0.1 m/s; above the last is 12.
constexpr std::array<std::int64_t, 12> kBeaufortUpper{2,   15,  33,  54,  79,  107,
                                                      138, 171, 207, 244, 284, 326};

// Collects, per quantity, the hours whose value a field needed but lacked,
// and apart from them those whose value the file has but is unusable.
class MissingHours {
 public:
  void Add(std::string_view what, int hour, bool unusable = false) {
    auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
      return e.what == what && e.unusable == unusable;
    });
    if (entry == entries_.end()) entry = entries_.insert(entries_.end(), Entry{what, unusable, 0});
    entry->hours |= std::uint32_t{1} << hour;
  }
  void AddNote(std::string_view note) { notes_.emplace_back(note); }

  // "N uur 6 10; FH uur 7-9; N uur 14 ongeldig": hours in order, runs of
  // three or more joined.
  [[nodiscard]] std::string Text() const {
    std::string text;
    const auto separate = [&text] { if (!text.empty()) text += "; "; };
    for (const Entry& entry : entries_) {
      separate();
      text.append(entry.what).append(" uur");
      for (int hour = 1; hour <= 24; ++hour) {
        if (!Has(entry, hour)) continue;
        int last = hour;
        while (last < 24 && Has(entry, last + 1)) ++last;
        text += ' ' + std::to_string(hour);
        if (last - hour >= 2) {
          text += '-' + std::to_string(last);
          hour = last;
        }
      }
      if (entry.unusable) text += " ongeldig";
    }
    for (const std::string& note : notes_) {
      separate();
      text += note;
    }
    return text;
  }

 private:
  struct Entry {
    std::string_view what;
    bool unusable;
    std::uint32_t hours;
  };
  static bool Has(const Entry& entry, int hour) { return (entry.hours >> hour & 1U) != 0; }

  std::vector<Entry> entries_;
  std::vector<std::string> notes_;
};

// Reads the values a field needs; any missing or unusable one is recorded
// and makes the field missing.
class DayView {
 public:
  DayView(const StationDay& day, const StationInfo* station, MissingHours& missing,
          std::vector<std::pair<Column, int>>& unusable)
      : day_(day), station_(station), missing_(missing), unusable_(unusable) {}

  [[nodiscard]] const StationDay& Day() const { return day_; }
  [[nodiscard]] const StationInfo* Station() const { return station_; }
  void Lacks(std::string_view note) {
    missing_.AddNote(note);
    complete_ = false;
  }

  std::optional<std::int64_t> Get(Column column, int hour) {
    const std::optional<std::int32_t>& value = day_.Value(column, hour);
    if (!value || *value == kUnusable) {
      LacksValue(kColumnNames[column], column, hour, value.has_value());
      return std::nullopt;
    }
    return *value;
  }
  // Cloud cover in eighths: 9 (sky invisible) counts as 8.
  std::optional<std::int64_t> CloudCover(int hour) {
    const auto value = Get(N, hour);
    return value ? std::optional(std::min<std::int64_t>(*value, 8)) : std::nullopt;
  }
  // Precipitation in the block: DR above 0, or, where DR is missing, RH not
  // 0. An unusable DR is not replaced: the block stays unknown.
  std::optional<bool> Precipitation(int hour) {
    if (day_.Value(DR, hour)) {
      const auto duration = Get(DR, hour);
      return duration ? std::optional(*duration > 0) : std::nullopt;
    }
    const std::optional<std::int32_t>& amount = day_.Value(RH, hour);
    if (amount && *amount != kUnusable) return *amount != 0;
    LacksValue(amount ? "RH" : "DR en RH", RH, hour, amount.has_value());
    return std::nullopt;
  }
  // Starts a field: true from here while every value it read was present.
  void StartField() { complete_ = true; }
  [[nodiscard]] bool Complete() const { return complete_; }

 private:
  void LacksValue(std::string_view what, Column column, int hour, bool unusable) {
    missing_.Add(what, hour, unusable);
    if (unusable) unusable_.emplace_back(column, hour);
    complete_ = false;
  }

  const StationDay& day_;
  const StationInfo* station_;
  MissingHours& missing_;
  std::vector<std::pair<Column, int>>& unusable_;
  bool complete_ = true;
};

template <class Value>
std::string Text(DayView& view, Value value) {
  return view.Complete() ? std::to_string(value) : std::string();
}

template <std::size_t Count>
std::string MeanCloudCover(DayView& view, const std::array<int, Count>& hours) {
  view.StartField();
  std::int64_t sum = 0;
  for (int hour : hours) sum += view.CloudCover(hour).value_or(0);
  return Text(view, RoundHalfUp(sum, std::int64_t{Count}));
}

// NMB: the observations at 06, 10, 14 and 18 UT.
std::string CloudCoverAtSynopticHours(DayView& view) { return MeanCloudCover(view, kSynopticBlocks); }

std::string CloudCoverOverDaytime(DayView& view) {
  constexpr std::array<int, 12> kDaytime{7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  return MeanCloudCover(view, kDaytime);
}

// The highest mean of FH over three consecutive daytime blocks, in Beaufort.
std::string WindOfThreeBlockMeans(DayView& view) {
  view.StartField();
  std::array<std::int64_t, 25> speed{};
  for (int hour = kFirstDaytimeBlock; hour <= kLastDaytimeBlock; ++hour) {
    speed[static_cast<std::size_t>(hour)] = view.Get(FH, hour).value_or(0);
  }
  std::int64_t highest = 0;
  for (int first = kFirstDaytimeBlock; first + 2 <= kLastDaytimeBlock; ++first) {
    const auto at = [&](int hour) { return speed[static_cast<std::size_t>(hour)]; };
    highest = std::max(highest, RoundHalfUp(at(first) + at(first + 1) + at(first + 2), 3));
  }
  return Text(view, Beaufort(highest));
}

// The highest hourly FH of the daytime blocks, in Beaufort.
std::string WindOfHourlyMeans(DayView& view) {
  view.StartField();
  std::int64_t highest = 0;
  for (int hour = kFirstDaytimeBlock; hour <= kLastDaytimeBlock; ++hour) {
    highest = std::max(highest, view.Get(FH, hour).value_or(0));
  }
  return Text(view, Beaufort(highest));
}

std::string BlocksWithPrecipitation(DayView& view) {
  view.StartField();
  int blocks = 0;
  for (int hour = kFirstDaytimeBlock; hour <= kLastDaytimeBlock; ++hour) {
    blocks += view.Precipitation(hour).value_or(false) ? 1 : 0;
  }
  return Text(view, blocks);
}

// DR is in 0.1 hour: 6 minutes.
std::string PrecipitationMinutes(DayView& view) {
  view.StartField();
  std::int64_t tenths = 0;
  for (int hour = kFirstDaytimeBlock; hour <= kLastDaytimeBlock; ++hour) {
    tenths += view.Get(DR, hour).value_or(0);
  }
  return Text(view, tenths * 6);
}

std::string BlocksWithFog(DayView& view) {
  view.StartField();
  int blocks = 0;
  for (int hour = kFirstDaytimeBlock; hour <= kLastDaytimeBlock; ++hour) {
    blocks += view.Get(M, hour).value_or(0) == 1 ? 1 : 0;
  }
  return Text(view, blocks);
}

// The day's sunshine (SQ over all 24 blocks, -1 as 0) as a percentage of the
// astronomical day length, at most 99.
std::string SunshinePercentage(DayView& view) {
  view.StartField();
  std::int64_t tenths = 0;
  for (int hour = 1; hour <= 24; ++hour) {
    tenths += std::max<std::int64_t>(view.Get(SQ, hour).value_or(0), 0);
  }
  const StationInfo* station = view.Station();
  // A station without a place, or whose table gives degrees no place has.
  if (station == nullptr || !std::isfinite(station->latitude) || !std::isfinite(station->longitude)) {
    view.Lacks("coördinaten van station " + std::to_string(view.Day().station));
    return {};
  }
  const double dayLength = DayLengthHours(station->latitude, station->longitude, view.Day().date);
  if (dayLength <= 0) view.Lacks("daglengte (de zon komt niet op)");
  if (!view.Complete()) return {};
  const double percentage = std::floor(static_cast<double>(tenths) * 10 / dayLength + 0.5);
  return std::to_string(static_cast<int>(std::min(percentage, double{kMaxPercentage})));
}

// How each variant derives its four fields, by slot.
using FieldRule = std::string (*)(DayView&);
constexpr std::array<std::array<FieldRule, 4>, 3> kFieldRules{{
    // svNMB
    {CloudCoverAtSynopticHours, WindOfThreeBlockMeans, BlocksWithPrecipitation, BlocksWithFog},
    // svWOL
    {CloudCoverOverDaytime, WindOfHourlyMeans, PrecipitationMinutes, BlocksWithFog},
    // svZon
    {SunshinePercentage, WindOfThreeBlockMeans, BlocksWithPrecipitation, BlocksWithFog},
}};

// A panel over four fixed texts, so that the day is scored by the very pass
// the window runs after an edit.
class DerivedPanel final : public scoring::TScorePanel {
 public:
  explicit DerivedPanel(const std::array<std::string, 4>& texts) : texts_(texts) {}
  [[nodiscard]] std::string FieldText(Slot slot) const override { return texts_[slot]; }
  void SetFieldText(Slot, std::string_view) override {}  // plain digits pass unchanged
  void SetResultText(std::string_view text) override { result = text; }
  void ShowInfo(std::string_view) override {}  // out of range: the result says "?"

  std::string result;

 private:
  const std::array<std::string, 4>& texts_;
};

}  // namespace

namespace {

// KNMI's columns as the window names what they feed.
struct Named {
  std::string_view what;
  std::string_view name;
};
constexpr std::array kNames{Named{"N", "bewolking"},   Named{"FH", "wind"},
                            Named{"DR", "neerslag"},   Named{"RH", "neerslag"},
                            Named{"DR en RH", "neerslag"}, Named{"M", "zicht"},
                            Named{"SQ", "zonneschijn"}};

}  // namespace

std::string QuantityNamed(std::string_view column) {
  const auto* named = std::find_if(kNames.begin(), kNames.end(),
                                   [column](const Named& n) { return n.what == column; });
  return named == kNames.end() ? std::string(column)
                               : std::string(named->name) + " (" + std::string(column) + ")";
}

std::vector<std::string> LackedQuantities(std::string_view missing) {
  std::vector<std::string> lacked;
  while (!missing.empty()) {
    const std::size_t end = missing.find("; ");
    std::string_view part = missing.substr(0, end);
    missing.remove_prefix(end == std::string_view::npos ? missing.size() : end + 2);
    std::string name(part);
    if (const std::size_t hours = part.find(" uur"); hours != std::string_view::npos) {
      const std::string_view what = part.substr(0, hours);
      const auto* named = std::find_if(kNames.begin(), kNames.end(),
                                       [what](const Named& n) { return n.what == what; });
      if (named != kNames.end()) name = named->name;
    }
    if (std::find(lacked.begin(), lacked.end(), name) == lacked.end()) lacked.push_back(name);
  }
  return lacked;
}

std::int64_t RoundHalfUp(std::int64_t a, std::int64_t b) {
  const std::int64_t twice = 2 * a + b;
  const std::int64_t divisor = 2 * b;
  return twice / divisor - ((twice % divisor != 0 && twice < 0) ? 1 : 0);
}

int Beaufort(std::int64_t tenthsMetrePerSecond) {
  return static_cast<int>(std::lower_bound(kBeaufortUpper.begin(), kBeaufortUpper.end(),
                                           tenthsMetrePerSecond) -
                          kBeaufortUpper.begin());
}

DayFields DeriveFields(TScoreVariant variant, const StationDay& day, const StationInfo* station) {
  MissingHours missing;
  DayFields fields;
  DayView view(day, station, missing, fields.unusable);
  for (Slot slot : scoring::kSlots) {
    fields.texts[slot] = kFieldRules[static_cast<std::size_t>(variant)][slot](view);
  }
  fields.missing = missing.Text();
  return fields;
}

DayGrade GradeOf(TScoreVariant variant, const std::array<std::string, 4>& texts) {
  if (std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t.empty(); })) {
    return {};
  }
  scoring::TScoreState state;
  state.variant = variant;
  DerivedPanel panel(texts);
  scoring::BerekenClick(state, panel, scoring::NumberFormat{});
  DayGrade grade{std::move(panel.result), std::nullopt};
  if (!state.error && !grade.score.empty()) grade.costs = scoring::Costs(variant, state.values);
  return grade;
}

}  // namespace records
