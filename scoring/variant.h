// The three scoring variants: what each of the four fields means, its allowed
// range, its input limit and the rows that deduct points, plus the score rule.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace scoring {

enum class TScoreVariant : std::uint8_t { svNMB, svWOL, svZon };

// The four input fields, always handled in this order: F1 `Nbw`, F2 `Wind`,
// F3 `Neerslag`, F4 `Mist`.
enum Slot : std::uint8_t { F1, F2, F3, F4 };
inline constexpr std::array<Slot, 4> kSlots{F1, F2, F3, F4};

using FieldValues = std::array<float, kSlots.size()>;

// One point off when the value is strictly above (or strictly below) the
// threshold. The comparison is made in double precision on the field's
// single-precision value, so a typed "2.9" (as a float slightly above 2.9)
// passes the 2.9 row while "0.9" (slightly below) does not pass 0.9.
struct Deduction {
  enum Direction : std::uint8_t { Above, Below };
  Direction direction;
  double threshold;

  [[nodiscard]] constexpr bool Applies(float value) const {
    const double v = value;
    return direction == Above ? v > threshold : v < threshold;
  }
};

struct SlotRule {
  std::string_view description;  // shown beside the field
  int upper;                      // allowed range is 0 to upper, both included
  int inputLimit;                 // most characters the user may type
  std::string_view clearedText;   // what "Invoer wissen" writes; scores 10
  std::span<const Deduction> deductions;
};

struct VariantRules {
  bool integerOnly;  // fields must hold digits only
  std::array<SlotRule, kSlots.size()> bySlot;
};

[[nodiscard]] const VariantRules& RulesOf(TScoreVariant variant);

inline constexpr int kMaxScore = 10;
inline constexpr int kMinScore = 1;

// What each field costs: one point per row of its that applies.
using FieldCosts = std::array<std::int32_t, kSlots.size()>;
[[nodiscard]] FieldCosts Costs(TScoreVariant variant, const FieldValues& values);

// Starts at 10, one point off per row that applies, never below 1: 10 minus
// the fields' costs.
[[nodiscard]] std::int32_t Score(TScoreVariant variant, const FieldValues& values);

// "?" when a field was out of range, otherwise the score in plain digits.
[[nodiscard]] std::string ResultText(bool outOfRange, std::int32_t score);

}  // namespace scoring
