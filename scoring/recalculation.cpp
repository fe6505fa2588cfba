#include "recalculation.h"

namespace scoring {

void BerekenClick(TScoreState& state, TScorePanel& panel, const NumberFormat& format) {
  // A pass finishes in the variant it started in, even if a nested pass runs.
  const TScoreVariant variant = state.variant;
  const VariantRules& rules = RulesOf(variant);
  const auto showInfo = [&panel](std::string_view text) { panel.ShowInfo(text); };

  state.error = false;
  for (Slot slot : kSlots) {
    const std::string fieldText = panel.FieldText(slot);
    std::string_view text = fieldText;
    if (rules.integerOnly) {
      text = GeheelGetal(text, showInfo);
      panel.SetFieldText(slot, text);
    }
    if (IsEmptyText(text)) return;

    const float value = static_cast<float>(ConvertNumber(text, format));
    state.values[slot] = value;
    if (!InRange(variant, slot, value)) {
      panel.ShowInfo(kMsgOutOfRange);
      state.error = true;
    }
  }
  state.counter = Score(variant, state.values);
  panel.SetResultText(ResultText(state.error, state.counter));
}

}  // namespace scoring
