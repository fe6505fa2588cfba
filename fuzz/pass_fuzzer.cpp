// Feeds arbitrary bytes through the number conversion and through full
// passes in every variant, and checks what must always hold:
// - nothing crashes and nothing undefined happens (ASan, UBSan);
// - the conversion accepts exactly the texts an independent reading of the
//   grammar accepts, and reads them as the library does;
// - a pass leaves "?", "1" to "10", or the result as it was; in the NMB
//   variant it only ever empties a field, and finishes on digits only.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "field_checks.h"
#include "recalculation.h"

namespace {

using scoring::NumberFormat;
using scoring::Slot;

[[noreturn]] void Violated(const char* what, const std::string& text) {
  std::fprintf(stderr, "violated: %s for text of %zu bytes\n", what, text.size());
  std::abort();
}

// The conversion's contract, written out plainly: separators, replacement,
// trimming, length, then the grammar as a regular expression.
bool OracleAccepts(const std::string& text, const NumberFormat& format, std::string& prepared) {
  const char decimal = format.decimalSeparator;
  const char thousands = format.thousandsSeparator;
  if (thousands != decimal && text.find(thousands) != std::string::npos) return false;
  if (decimal != '.' && text.find('.') != std::string::npos) return false;
  prepared = text;
  if (const std::size_t at = prepared.find(decimal); at != std::string::npos) prepared[at] = '.';
  const auto kept = [](char c) { return static_cast<unsigned char>(c) >= 33; };
  const auto first = std::find_if(prepared.begin(), prepared.end(), kept);
  const auto last = std::find_if(prepared.rbegin(), prepared.rend(), kept).base();
  prepared = first < last ? std::string(first, last) : std::string();
  if (prepared.size() > 255) return false;
  static const std::regex grammar(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
  return std::regex_match(prepared, grammar);
}

void CheckConversion(const std::string& text, const NumberFormat& format) {
  std::string prepared;
  const bool expected = OracleAccepts(text, format, prepared);
  double value = 0;
  bool accepted = true;
  try {
    value = scoring::ConvertNumber(text, format);
  } catch (const scoring::ConversionError& error) {
    accepted = false;
    if (error.message() != "\"" + text + "\" is an invalid float") Violated("message", text);
  }
  if (accepted != expected) Violated(accepted ? "accepted a non-number" : "refused a number", text);
  if (!accepted) return;
  if (std::isnan(value)) Violated("not a number", text);
  const std::string_view number =
      prepared.front() == '+' ? std::string_view(prepared).substr(1) : prepared;
  double library = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), library);
  if (error == std::errc{} && library != value) Violated("value differs from the library", text);
}

// The window as the pass sees it: a real change of a field's text runs a
// nested pass, and an error escaping a pass is caught around that event.
class FuzzPanel final : public scoring::TScorePanel {
 public:
  FuzzPanel(scoring::TScoreState& state, NumberFormat format) : state_(state), format_(format) {}

  std::string FieldText(Slot slot) const override { return fields[slot]; }
  void SetFieldText(Slot slot, std::string_view text) override {
    if (fields[slot] == text) return;
    fields[slot] = text;
    RunPass();
  }
  void SetResultText(std::string_view text) override { result = text; }
  void ShowInfo(std::string_view) override {}

  void RunPass() {
    try {
      scoring::BerekenClick(state_, *this, format_);
    } catch (const scoring::ConversionError&) {
    }
  }

  std::array<std::string, 4> fields;
  std::string result = "unchanged";

 private:
  scoring::TScoreState& state_;
  NumberFormat format_;
};

bool IsResult(const std::string& text) {
  static const std::array<std::string, 12> kResults = {"?", "1", "2", "3", "4",  "5",
                                                       "6", "7", "8", "9", "10", "unchanged"};
  return std::find(kResults.begin(), kResults.end(), text) != kResults.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const NumberFormat format = input.ConsumeBool()
                                  ? NumberFormat{}
                                  : NumberFormat{input.ConsumeIntegral<char>(),
                                                 input.ConsumeIntegral<char>()};
  std::array<std::string, 4> fields;
  for (std::string& field : fields) field = input.ConsumeRandomLengthString(300);

  for (const std::string& field : fields) CheckConversion(field, format);

  for (auto variant : {scoring::TScoreVariant::svNMB, scoring::TScoreVariant::svWOL,
                       scoring::TScoreVariant::svZon}) {
    scoring::TScoreState state;
    state.variant = variant;
    FuzzPanel panel(state, format);
    panel.fields = fields;
    panel.RunPass();
    if (!IsResult(panel.result)) Violated("result text", panel.result);
    if (variant != scoring::TScoreVariant::svNMB) continue;
    for (Slot slot : scoring::kSlots) {
      const std::string& field = panel.fields[slot];
      // The filter only ever empties a field, and a finished pass read digits only.
      if (field != fields[slot] && !field.empty()) Violated("NMB write-back", field);
      if (panel.result != "unchanged" && (field.empty() || !scoring::IsAllDigits(field))) {
        Violated("NMB pass finished on a non-digit field", field);
      }
    }
  }
  return 0;
}
