// What a run makes of its scored days: the day rows, an overview of
// periods, or the check of past forecasts (its summary or its days). Each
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

class Product {
 public:
  virtual ~Product() = default;
  virtual void Add(const records::DayScore& row, std::optional<int> lead) = 0;
  // Writes what is not written yet of the CSV.
  virtual void WriteCsv() = 0;
  // Has the drawer make the picture into `picture`'s temporary file.
  virtual void Draw(const records::OutputFile& picture, const SourceEnd& source) = 0;
  // Lines said once the outputs are in place.
  [[nodiscard]] virtual std::vector<std::string> Afterwords() const { return {}; }
};

// The plan's product, writing its CSV to `out` (named `outName` in
// messages).
[[nodiscard]] std::unique_ptr<Product> MakeProduct(const RunPlan& plan, std::FILE* out,
                                                         const std::string& outName);
