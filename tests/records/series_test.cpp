#include "series.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "atomic_file.h"
#include "hour_record.h"
#include "csv_writer.h"
#include "day_fixture.h"
#include "sun.h"

namespace records {
namespace {

using namespace std::chrono;
using enum scoring::TScoreVariant;

// Sunrise to sunset as almanacs give them (rounded to the minute).
TEST(DayLength, agrees_with_almanac_sunrise_and_sunset) {
  const struct {
    const char* place;
    double latitude, longitude;
    sys_days date;
    double hours;
  } kDays[] = {
      // De Bilt: 05:19 to 22:06 CEST, 08:45 to 16:30 CET, 06:48 to 19:01 CET.
      {"De Bilt, longest day", 52.100, 5.180, sys_days{2024y / June / 21}, 16 + 47 / 60.0},
      {"De Bilt, shortest day", 52.100, 5.180, sys_days{2024y / December / 21}, 7 + 45 / 60.0},
      {"De Bilt, equinox", 52.100, 5.180, sys_days{2024y / March / 20}, 12 + 13 / 60.0},
      // On the equator refraction adds some 7 minutes to the 12 hours.
      {"Equator, equinox", 0.0, 0.0, sys_days{2024y / March / 20}, 12 + 7 / 60.0},
      {"Longyearbyen, midnight sun", 78.22, 15.65, sys_days{2024y / June / 21}, 24},
      {"Longyearbyen, polar night", 78.22, 15.65, sys_days{2024y / December / 21}, 0},
  };
  for (const auto& day : kDays) {
    EXPECT_NEAR(DayLengthHours(day.latitude, day.longitude, day.date), day.hours, 4 / 60.0)
        << day.place;
  }
}

// Collects what the assembler hands on: date and hours present.
struct AssembledDay {
  int station;
  sys_days date;
  int hoursPresent;
  friend bool operator==(const AssembledDay&, const AssembledDay&) = default;
};

std::vector<AssembledDay> Assemble(const DayFilter& filter, const std::vector<HourRecord>& records) {
  std::vector<AssembledDay> days;
  DayAssembler assembler(filter, [&](const StationDay& day) {
    int present = 0;
    for (const HourValues& hour : day.hours) present += hour[N].has_value() ? 1 : 0;
    days.push_back({day.station, day.date, present});
  });
  for (const HourRecord& record : records) assembler.Add(record);
  assembler.Finish();
  return days;
}

HourRecord Hour(int station, sys_days date, int hour) {
  HourRecord record{station, date, hour, {}};
  record.values[N] = 4;
  return record;
}

constexpr sys_days kJan1{2024y / January / 1};
constexpr days kDay{1};

TEST(DayAssembler, reports_cut_off_days_and_days_without_lines) {
  const auto days = Assemble({}, {Hour(260, kJan1, 20), Hour(260, kJan1 + kDay, 1),
                                  Hour(260, kJan1 + kDay, 24), Hour(260, kJan1 + 4 * kDay, 3),
                                  Hour(380, kJan1, 1)});
  EXPECT_EQ(days, (std::vector<AssembledDay>{{260, kJan1, 1},
                                             {260, kJan1 + kDay, 2},
                                             {260, kJan1 + 2 * kDay, 0},
                                             {260, kJan1 + 3 * kDay, 0},
                                             {260, kJan1 + 4 * kDay, 1},
                                             {380, kJan1, 1}}));
}

TEST(DayAssembler, keeps_the_period_and_the_station_asked_for) {
  const std::vector<HourRecord> records{Hour(260, kJan1, 1), Hour(260, kJan1 + kDay, 1),
                                        Hour(260, kJan1 + 2 * kDay, 1), Hour(380, kJan1 + kDay, 1)};
  EXPECT_EQ(Assemble({std::nullopt, kJan1 + kDay, kJan1 + kDay}, records),
            (std::vector<AssembledDay>{{260, kJan1 + kDay, 1}, {380, kJan1 + kDay, 1}}));
  EXPECT_EQ(Assemble({380, std::nullopt, std::nullopt}, records),
            (std::vector<AssembledDay>{{380, kJan1 + kDay, 1}}));
}

TEST(CsvWriter, writes_dutch_header_dates_and_quotes_only_where_needed) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = ::open_memstream(&text, &size);
  {
    CsvWriter csv(out);
    csv.Write({260, kJan1, svWOL, {"1", "2", "720", "0"}, "5", ""});
    csv.Write({260, kJan1 + kDay, svZon, {"", "2", "3", "0"}, "", "coördinaten, \"x\""});
    csv.Flush();
  }
  std::fclose(out);
  EXPECT_EQ(std::string(text, size),
            "station,datum,versie,nbw,wind,neerslag,mist,dagwaarde,ontbreekt\n"
            "260,2024-01-01,wol,1,2,720,0,5,\n"
            "260,2024-01-02,zon,,2,3,0,,\"coördinaten, \"\"x\"\"\"\n");
  std::free(text);
}

class AtomicFileTest : public testing::Test {
 protected:
  AtomicFileTest() {
    char pattern[] = "/tmp/dagwaarde-atomic-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    path_ = folder_ + "/dagen.csv";
    std::ofstream(path_) << "earlier\n";
  }
  ~AtomicFileTest() override { std::filesystem::remove_all(folder_); }

  [[nodiscard]] std::string Contents() const {
    std::stringstream text;
    text << std::ifstream(path_).rdbuf();
    return text.str();
  }
  [[nodiscard]] std::size_t FilesInFolder() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder_),
                                                  std::filesystem::directory_iterator()));
  }

  std::string folder_;
  std::string path_;
};

TEST_F(AtomicFileTest, replaces_the_file_only_on_commit) {
  {
    AtomicFile file(path_);
    std::fputs("new\n", file.Stream());
    std::fflush(file.Stream());
    EXPECT_EQ(Contents(), "earlier\n");
    file.Commit();
  }
  EXPECT_EQ(Contents(), "new\n");
  EXPECT_EQ(FilesInFolder(), 1U);
}

TEST_F(AtomicFileTest, an_abandoned_file_leaves_the_earlier_one_and_no_litter) {
  {
    AtomicFile file(path_);
    std::fputs("half", file.Stream());
  }
  EXPECT_EQ(Contents(), "earlier\n");
  EXPECT_EQ(FilesInFolder(), 1U);
}

TEST_F(AtomicFileTest, an_unwritable_folder_is_an_error) {
  EXPECT_THROW(AtomicFile(folder_ + "/absent/dagen.csv"), std::runtime_error);
}

TEST(ScoreSeries, scores_every_day_in_every_variant_asked_for) {
  char pattern[] = "/tmp/dagwaarde-series-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  const std::string path = folder + "/uurgeg.txt";
  {
    std::ofstream file(path);
    file << "# 260:         5.180       52.100       1.90  De Bilt\n"
            "# STN,YYYYMMDD,   HH,   FH,   DR,    N,    M,   SQ\n";
    // 21 June 2024, a full day: cloud 4 at 6 and 10, 8 at 14 and 18; wind 60
    // all day; rain in blocks 13 and 14; fog in block 7; 8 hours of sun.
    for (int hour = 1; hour <= 24; ++hour) {
      const int cloud = hour < 12 ? 4 : 8;
      const int rain = hour == 13 || hour == 14 ? 5 : 0;
      const int fog = hour == 7 ? 1 : 0;
      const int sun = hour >= 8 && hour <= 15 ? 10 : 0;
      char line[128];
      std::snprintf(line, sizeof line, "  260,20240621,%5d,   60,%5d,%5d,%5d,%5d\n", hour, rain,
                    cloud, fog, sun);
      file << line;
    }
    // The next day is cut off after block 8.
    for (int hour = 1; hour <= 8; ++hour) {
      file << "  260,20240622," << hour << ",   60,    0,    4,    0,    0\n";
    }
  }
  std::vector<std::string> rows;
  const auto stations = ScoreSeries({path}, {{svNMB, svWOL, svZon}, {}}, [&](const DayScore& row) {
    std::string text = std::string(VariantCode(row.variant)) + ":";
    for (const std::string& field : row.texts) text += field + ",";
    rows.push_back(text + row.score + "," + row.missing);
  });
  std::filesystem::remove_all(folder);
  EXPECT_EQ(stations.stations.at(260).name, "De Bilt");
  // NMB: cloud (4+4+8+8)/4 = 6, wind 60 = Bft 4, rain 2 blocks, fog 1:
  // 10 - 2 - 2 - 1 - 0 = 5. Weer Online: cloud (4*5 + 8*7)/12 = 6.33 -> 6,
  // rain 10 tenths = 60 minutes, fog 1 (above 0.9): 10 - 2 - 2 - 1 - 1 = 4.
  // Sunshine: 8 h of about 16.8 h = 48%: 10 - 1 - 2 - 1 = 6.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "nmb:6,4,2,1,5,",
                      "wol:6,4,60,1,4,",
                      "zon:48,4,2,1,6,",
                      "nmb:,,,,,N uur 10 14 18; FH uur 9-18; DR en RH uur 9-18; M uur 9-18",
                      "wol:,,,,,N uur 9-18; FH uur 9-18; DR uur 9-18; M uur 9-18",
                      "zon:,,,,,SQ uur 9-24; FH uur 9-18; DR en RH uur 9-18; M uur 9-18",
                  }));
}

// Records long enough for several batches, so that some are parsed on the
// reading thread: the first fault in the file is the one reported, at its
// line, after the rows of the days before it.
TEST(ScoreSeries, reports_the_first_fault_of_a_long_record_at_its_line) {
  constexpr int kDays = 3000;  // 72,000 lines, about 4 MB: several batches
  const struct {
    const char* name;
    int badLine;   // replaced by a faulty one
    int swapLine;  // swapped with the line after it (out of order); 0: none
    std::string error;
    std::size_t rows;  // days handed on before the fault
  } kCases[] = {
      // Line 60002 is hour 1 of day 2500: days 0 to 2498 are complete.
      {"unreadable_number_late", 60002, 0, ":60002: kolom FH: onleesbaar getal \"x\"", 2499},
      // Line 30002 is hour 24 of day 1249.
      {"unreadable_number_middle", 30002, 0, ":30002: kolom FH: onleesbaar getal \"x\"", 1249},
      // Line 1002 is hour 17 of day 41.
      {"unreadable_number_early", 1002, 0, ":1002: kolom FH: onleesbaar getal \"x\"", 41},
      // Hour 24 of day 1249 (3 June 1953) comes after hour 1 of day 1250.
      {"out_of_order_before_a_bad_number", 60002, 30001,
       ":30002: regel niet op volgorde: station 260, datum 19530603, uur 24 na station 260, "
       "datum 19530604, uur 1",
       1250},
  };
  for (const auto& fault : kCases) {
    char pattern[] = "/tmp/dagwaarde-long-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    const std::string path = folder + "/uurgeg.txt";
    std::vector<std::string> lines{"# STN,YYYYMMDD,HH,FH,DR,N,M"};
    for (sys_days date = sys_days{1950y / January / 1}; lines.size() <= kDays * 24; date += kDay) {
      const year_month_day ymd{date};
      for (int hour = 1; hour <= 24; ++hour) {
        char line[64];
        std::snprintf(line, sizeof line, "  260,%04d%02u%02u,%5d,   40,    0,    4,    0",
                      static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                      static_cast<unsigned>(ymd.day()), hour);
        lines.emplace_back(line);
      }
    }
    lines[static_cast<std::size_t>(fault.badLine - 1)].replace(21, 5, "    x");  // FH
    if (fault.swapLine > 0) {
      std::swap(lines[static_cast<std::size_t>(fault.swapLine - 1)],
                lines[static_cast<std::size_t>(fault.swapLine)]);
    }
    {
      std::ofstream file(path);
      for (const std::string& line : lines) file << line << '\n';
    }
    std::size_t rows = 0;
    std::string error;
    try {
      SeriesOptions strict;
      strict.strict = true;
      ScoreSeries({path}, strict, [&rows](const DayScore&) { ++rows; });
    } catch (const InputError& e) {
      error = e.what();
    }
    std::filesystem::remove_all(folder);
    EXPECT_EQ(error, path + fault.error) << fault.name;
    EXPECT_EQ(rows, fault.rows) << fault.name;
  }
}

}  // namespace
}  // namespace records
