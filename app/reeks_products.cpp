/*
 * Turns the stream of scored days into the output the plan asks for: the day rows, an overview by
 * period, or a forecast check. MakeProduct picks the class. Rows then go in through Add, WriteCsv
 * writes the table, and Draw makes the picture. WriteCsv must come before Draw and Afterwords,
 * because the overview and the check compute there the rows that those later steps use.
 */
#include "reeks_products.h"

#include <algorithm>

#include "csv_writer.h"
#include "forecast_check.h"
#include "overview.h"
#include "reeks_helpers.h"

namespace {

// A row per station, day and variant, streamed as it comes; the scores a
// picture needs kept compact meanwhile.
class DayRows : public Product {
 public:
  DayRows(const RunPlan& plan, std::FILE* out, const std::string& outName)
      : csv_(out, outName), keepForPicture_(plan.picture != nullptr) {}

  void Add(const records::DayScore& row, std::optional<int>) override {
    csv_.Write(row);
    // Without a picture nothing is kept, so memory here does not grow with the number of days.
    if (keepForPicture_) pictureRows_.push_back({row.station, row.date, row.variant, row.score});
  }
  void WriteCsv() override { csv_.Flush(); }
  void Draw(const records::OutputFile& picture, const SourceEnd& source) override {
    DrawPicture(picture, pictureRows_, source.stations, source.pictureSource);
  }

 private:
  records::CsvWriter csv_;
  bool keepForPicture_;
  std::vector<PictureRow> pictureRows_;
};

// A row per station, variant and period.
class Overview : public Product {
 public:
  // The period must be set in the plan: it is dereferenced without a test.
  Overview(const RunPlan& plan, std::FILE* out) : periods_(*plan.period), out_(out) {}

  void Add(const records::DayScore& row, std::optional<int>) override { periods_.Add(row); }
  void WriteCsv() override {
    // Kept in the object because Draw uses the same rows for its bars.
    rows_ = periods_.Rows();
    std::fprintf(out_, "%s\n", std::string(records::PeriodOverview::kHeader).c_str());
    for (const records::PeriodRow& row : rows_) std::fputs(records::PeriodOverview::Csv(row).c_str(), out_);
  }
  void Draw(const records::OutputFile& picture, const SourceEnd& source) override {
    DrawBars(picture, rows_, source.stations, source.pictureSource);
  }

 private:
  records::PeriodOverview periods_;
  std::FILE* out_;
  std::vector<records::PeriodRow> rows_;
};

// The forecast's days paired with the observed ones: the summary by lead,
// or the days themselves.
class Check : public Product {
 public:
  Check(const RunPlan& plan, std::FILE* out)
      : plan_(plan), check_(plan.check.from, plan.check.to, plan.check.leads), out_(out) {}

  void Add(const records::DayScore& row, std::optional<int> lead) override {
    // This tests whether a lead is present, not its value: lead 0 is still a forecast, and only a
    // row without a lead is an observation.
    if (lead) {
      check_.AddForecast(row, *lead);
    } else {
      check_.AddObserved(row);
    }
  }
  void WriteCsv() override {
    // Computed even when the days themselves are written, since Draw and Afterwords read the
    // summary in both cases.
    summary_ = check_.Summary();
    if (plan_.product == ProductKind::kCheckDays) {
      std::fprintf(out_, "%s\n", std::string(records::ForecastCheck::kDaysHeader).c_str());
      for (const records::CheckDay& day : check_.DayRows()) {
        std::fputs(records::ForecastCheck::Csv(day).c_str(), out_);
      }
    } else {
      std::fprintf(out_, "%s\n", std::string(records::ForecastCheck::kSummaryHeader).c_str());
      for (const records::CheckSummary& row : summary_) std::fputs(records::ForecastCheck::Csv(row).c_str(), out_);
    }
  }
  void Draw(const records::OutputFile& picture, const SourceEnd& source) override {
    // The title names the first place, so the plan must hold at least one.
    DrawCheck(picture, summary_, plan_.places.front().name, plan_.check.from, plan_.check.to,
              source.pictureSource);
  }
  [[nodiscard]] std::vector<std::string> Afterwords() const override {
    // Before WriteCsv the summary is empty, and the message below would be returned whatever was
    // added.
    if (std::any_of(summary_.begin(), summary_.end(),
                    [](const records::CheckSummary& row) { return !row.reference && row.days > 0; })) {
      return {};
    }
    return {"geen enkele dag met zowel een verwachte als een waargenomen dagwaarde; de cijfers "
            "blijven leeg"};
  }

 private:
  // A reference, not a copy: the plan must outlive this product.
  const RunPlan& plan_;
  records::ForecastCheck check_;
  std::FILE* out_;
  std::vector<records::CheckSummary> summary_;
};

}  // namespace

std::unique_ptr<Product> MakeProduct(const RunPlan& plan, std::FILE* out,
                                           const std::string& outName) {
  switch (plan.product) {
    case ProductKind::kDayRows:
      return std::make_unique<DayRows>(plan, out, outName);
    case ProductKind::kOverview:
      return std::make_unique<Overview>(plan, out);
    // Both kinds collect the same pairs; WriteCsv chooses between them.
    case ProductKind::kCheckSummary:
    case ProductKind::kCheckDays:
      return std::make_unique<Check>(plan, out);
  }
  // Reached only if the value matches none of the cases above.
  return nullptr;
}
