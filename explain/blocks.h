// What every text of --uitleg shares: its items grouped per variant in the
// order asked, then by place and date, each group headed by its variant
// when there are more.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "day_lines.h"

namespace explain {

// "Zonneschijnversie": the variant as a heading.
[[nodiscard]] std::string VariantHeading(scoring::TScoreVariant variant);

// The items of `items` by variant (in the order asked), station and then
// `order`; each variant's run handed to `block`, after its heading when
// more variants were asked.
template <typename Item, typename Later>
std::string ByVariant(const std::vector<Item>& items, const Naming& naming, Later later,
                      const std::function<std::string(const std::vector<const Item*>&)>& block) {
  std::vector<const Item*> sorted;
  for (const Item& item : items) sorted.push_back(&item);
  const auto variantIndex = [&naming](scoring::TScoreVariant variant) {
    return std::find(naming.variants.begin(), naming.variants.end(), variant) - naming.variants.begin();
  };
  std::stable_sort(sorted.begin(), sorted.end(), [&](const Item* a, const Item* b) {
    return std::tuple(variantIndex(a->variant), a->station) < std::tuple(variantIndex(b->variant), b->station) ||
           (a->variant == b->variant && a->station == b->station && later(*a, *b));
  });
  std::string text;
  for (std::size_t begin = 0; begin < sorted.size();) {
    std::size_t end = begin;
    while (end < sorted.size() && sorted[end]->variant == sorted[begin]->variant) ++end;
    if (naming.variants.size() > 1) text += '\n' + VariantHeading(sorted[begin]->variant) + '\n';
    text += block(std::vector<const Item*>(sorted.begin() + static_cast<std::ptrdiff_t>(begin),
                                           sorted.begin() + static_cast<std::ptrdiff_t>(end)));
    begin = end;
  }
  return text;
}

// The start of a title: "Het weekend: " for the weekend, else nothing.
[[nodiscard]] std::string TitleLead(const Naming& naming);

// The closing line of sources, after a blank line; nothing without one.
[[nodiscard]] std::string SourceLine(const Naming& naming);

}  // namespace explain
