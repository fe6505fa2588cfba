// `BerekenClick`, the pass that turns the four field texts into the shown
// result. It runs after every edit and reaches the window only through
// `TScorePanel`, so it can be driven without any toolkit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "field_checks.h"
#include "variant.h"

namespace scoring {

// What the pass needs from the window.
class TScorePanel {
 public:
  [[nodiscard]] virtual std::string FieldText(Slot slot) const = 0;
  // Replaces the field's text. When the text really changes, the field's
  // change event runs (and with it a nested pass) before this returns.
  virtual void SetFieldText(Slot slot, std::string_view text) = 0;
  // Replaces the read-only result text; runs nothing.
  virtual void SetResultText(std::string_view text) = 0;
  // Shows a modal message with one OK button; returns when it is closed.
  virtual void ShowInfo(std::string_view text) = 0;

 protected:
  TScorePanel() = default;
  TScorePanel(const TScorePanel&) = default;
  TScorePanel& operator=(const TScorePanel&) = default;
  ~TScorePanel() = default;
};

// The scoring state, one record for the whole run.
struct TScoreState {
  TScoreVariant variant = TScoreVariant::svNMB;
  bool error = false;     // a field of the latest pass lay outside its range
  FieldValues values{};   // as last converted
  std::int32_t counter = kMaxScore;
};

// Reads F1 to F4 through the panel and writes "?" or the score, or ends early
// (result untouched) at an empty field. A text that is not a number raises
// ConversionError out of the pass, also with the result untouched.
//
// Re-entrant: in the NMB variant a field that the integer-only filter empties
// is written back, and the nested pass that this write raises runs to its end
// (stopping at that field) before the outer pass stops there too.
void BerekenClick(TScoreState& state, TScorePanel& panel, const NumberFormat& format);

}  // namespace scoring
