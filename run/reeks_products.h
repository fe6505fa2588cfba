// What a run makes of its scored days: the day rows, an overview of
// periods, the check of past forecasts (its summary or its days), the odds,
// or how good the odds were. Each
// product takes scored days and writes its CSV and its picture.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output_file.h"
#include "reeks_sources.h"
#include "run_plan.h"

namespace run {

class Product {
 public:
  virtual ~Product() = default;
  virtual void Add(const records::DayScore& row, const DayOrigin& origin) = 0;
  // Readies what the run keeps besides its outputs, before any input is
  // read, so that what cannot be kept stops the run before it writes
  // anything. Throws std::runtime_error.
  virtual void Prepare() {}
  // Odds from the log, for a product that checks them.
  virtual void AddOdds(const summaries::LoggedOdds&) {}
  // Writes what is not written yet of the CSV.
  virtual void WriteCsv() = 0;
  // Writes, instead of the CSV, the answer in plain Dutch (--uitleg), its
  // places named and its sources said as `source` gives them.
  virtual void WriteText(const SourceEnd& source) = 0;
  // Has the drawer make the picture into `picture`'s temporary file.
  virtual void Draw(const care::OutputFile& picture, const SourceEnd& source) = 0;
  // Keeps what the run keeps besides its outputs (the odds' log), once its
  // CSV and picture are in place: a run that fails before keeps nothing.
  // Returns lines to say. Throws std::runtime_error.
  virtual std::vector<std::string> Keep(const SourceEnd&) { return {}; }
  // Takes the turn on what Keep() adds to, before the outputs are put in
  // place.
  virtual void Hold() {}
  // Lines said once the outputs are in place.
  [[nodiscard]] virtual std::vector<std::string> Afterwords() const { return {}; }
};

// The plan's product, writing its CSV to `out` (named `outName` in
// messages).
[[nodiscard]] std::unique_ptr<Product> MakeProduct(const plan::RunPlan& plan, std::FILE* out,
                                                         const std::string& outName);

}  // namespace run
