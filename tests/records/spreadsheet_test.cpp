#include "spreadsheet_csv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "temporary_file.h"

namespace records {
namespace {

// Decimal points become commas only in numbers; fields are quoted where
// they hold ";", a quote or a line break; quoted commas stay in their field.
TEST(Spreadsheet, writes_each_field_as_a_dutch_spreadsheet_reads_it) {
  std::FILE* from = care::UnnamedTemporaryFile();
  std::FILE* to = care::UnnamedTemporaryFile();
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  std::fputs("station,naam,gemiddelde,datum,ontbreekt\n"
             "260,\"Bilt, De\",6.6,2024-06-01,N uur 6; M uur 7-18\n"
             "261,\"zegt \"\"ja\"\"\",-0.25,1.2.3,\"twee\nregels\"\n"
             "262,,10,,", from);
  CopyForSpreadsheet(from, to);
  std::rewind(to);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), to));
  EXPECT_EQ(text,
            "station;naam;gemiddelde;datum;ontbreekt\n"
            "260;Bilt, De;6,6;2024-06-01;\"N uur 6; M uur 7-18\"\n"
            "261;\"zegt \"\"ja\"\"\";-0,25;1.2.3;\"twee\nregels\"\n"
            "262;;10;;");
  std::fclose(from);
  std::fclose(to);
}

}  // namespace
}  // namespace records
