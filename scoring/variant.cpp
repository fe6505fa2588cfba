#include "variant.h"

#include <algorithm>

namespace scoring {
namespace {

using enum Deduction::Direction;

// Rows shared as data: the NMB and sunshine variants score F2 to F4 alike,
// and all three variants score the wind alike.
constexpr Deduction kWindBft[] = {{Above, 2.1}, {Above, 3.1}, {Above, 5.1}};
constexpr Deduction kRainHours[] = {{Above, 0.9}, {Above, 2.9}, {Above, 6.9}, {Above, 10.9}};
constexpr Deduction kFogHours[] = {{Above, 1.9}, {Above, 5.9}};

constexpr Deduction kNmbCloud[] = {{Above, 0.5}, {Above, 4.5}, {Above, 7.5}};

// Weer Online: its own cloud and fog thresholds, and rain in minutes.
constexpr Deduction kWolCloud[] = {{Above, 0.4}, {Above, 5.4}, {Above, 7.4}};
constexpr Deduction kWolRainMinutes[] = {{Above, 9.9}, {Above, 89.9}, {Above, 299.9}, {Above, 499.9}};
constexpr Deduction kWolFogHours[] = {{Above, 0.9}, {Above, 2.9}};

// Sunshine: the only field where more is better.
constexpr Deduction kSunshinePercent[] = {{Below, 87}, {Below, 43}, {Below, 9}};

constexpr std::string_view kWindText = "Maximale (3 uursgemiddelde) windsnelheid overdag in Bft.";
constexpr std::string_view kRainHoursText = "Aantal uurvakken met neerslag, overdag.";
constexpr std::string_view kFogText = "Aantal uurvakken overdag met mist.";

// Per slot F1 to F4: description, upper limit, input limit, cleared text,
// deduction rows.
constexpr VariantRules kNmb{
    .integerOnly = true,
    .bySlot = {{
        {"Gemiddelde bewolking (06, 10, 14, 18 UTC) in achtsten.", 8, 1, "0", kNmbCloud},
        {kWindText, 12, 2, "0", kWindBft},
        {kRainHoursText, 12, 2, "0", kRainHours},
        {kFogText, 12, 2, "0", kFogHours},
    }},
};

constexpr VariantRules kWol{
    .integerOnly = false,
    .bySlot = {{
        {"Gemiddelde bewolking (in achtsten) overdag.", 8, 1, "0", kWolCloud},
        {"Maximale windsnelheid overdag in Bft.", 12, 2, "0", kWindBft},
        {"Neerslagduur in minuten, overdag.", 720, 3, "0", kWolRainMinutes},
        {kFogText, 12, 2, "0", kWolFogHours},
    }},
};

constexpr VariantRules kZon{
    .integerOnly = false,
    .bySlot = {{
        {"Zonneschijnduur in procenten (0-99)", 99, 2, "99", kSunshinePercent},
        {kWindText, 12, 2, "0", kWindBft},
        {kRainHoursText, 12, 2, "0", kRainHours},
        {kFogText, 12, 2, "0", kFogHours},
    }},
};

}  // namespace

const VariantRules& RulesOf(TScoreVariant variant) {
  switch (variant) {
    case TScoreVariant::svNMB: return kNmb;
    case TScoreVariant::svWOL: return kWol;
    case TScoreVariant::svZon: return kZon;
  }
  return kNmb;
}

FieldCosts Costs(TScoreVariant variant, const FieldValues& values) {
  const VariantRules& rules = RulesOf(variant);
  FieldCosts costs{};
  for (Slot slot : kSlots) {
    for (const Deduction& row : rules.bySlot[slot].deductions) {
      if (row.Applies(values[slot])) ++costs[slot];
    }
  }
  return costs;
}

std::int32_t Score(TScoreVariant variant, const FieldValues& values) {
  std::int32_t counter = kMaxScore;
  for (const std::int32_t cost : Costs(variant, values)) counter -= cost;
  return std::max(counter, std::int32_t{kMinScore});
}

std::string ResultText(bool outOfRange, std::int32_t score) {
  return outOfRange ? "?" : std::to_string(score);
}

}  // namespace scoring
