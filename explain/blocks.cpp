/*
 * Supplies the small pieces of text around the blocks: the variant's heading, the start of a
 * weekend title and the closing sources.
 */
#include "blocks.h"

#include <cctype>

#include "text_table.h"
#include "thin_result.h"

namespace explain {

std::string VariantHeading(scoring::TScoreVariant variant) {
  std::string heading = summaries::VariantName(variant);
  // toupper is undefined for a negative char, hence the cast.
  heading[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(heading[0])));
  return heading;
}

std::string TitleLead(const Naming& naming) { return naming.weekend ? "Het weekend: " : ""; }

std::string SourceLine(const Naming& naming) {
  return naming.source.empty() ? std::string() : '\n' + Wrapped(naming.source);
}

}  // namespace explain
