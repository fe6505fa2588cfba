#include "series.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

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
  EXPECT_EQ(Assemble({{}, kJan1 + kDay, kJan1 + kDay}, records),
            (std::vector<AssembledDay>{{260, kJan1 + kDay, 1}, {380, kJan1 + kDay, 1}}));
  EXPECT_EQ(Assemble({{380}, std::nullopt, std::nullopt}, records),
            (std::vector<AssembledDay>{{380, kJan1 + kDay, 1}}));
  EXPECT_EQ(Assemble({{380, 260}, kJan1 + kDay, std::nullopt}, records),
            (std::vector<AssembledDay>{
                {260, kJan1 + kDay, 1}, {260, kJan1 + 2 * kDay, 1}, {380, kJan1 + kDay, 1}}));
}

// One rule for which days get rows, wherever the window's edges fall: a
// record of days 1 to 3 and 8 to 10 (a gap of 4 to 7) gives every day of
// the window, and without a window its own first to last day.
TEST(DayAssembler, gives_every_day_of_the_window_wherever_its_edges_fall) {
  std::vector<HourRecord> records;
  for (int day : {1, 2, 3, 8, 9, 10}) records.push_back(Hour(260, kJan1 + (day - 1) * kDay, 12));
  const auto dayOf = [](int day) { return kJan1 + (day - 1) * kDay; };
  const struct {
    const char* name;
    std::optional<int> from, to;
    int first, last;
  } kWindows[] = {
      {"whole record", std::nullopt, std::nullopt, 1, 10},
      {"inside the gap", 5, 6, 5, 6},
      {"from before the gap into it", 2, 5, 2, 5},
      {"from the gap on", 6, std::nullopt, 6, 10},
      {"up to inside the gap", std::nullopt, 5, 1, 5},
      {"beyond both ends", -1, 12, -1, 12},
  };
  for (const auto& window : kWindows) {
    DayFilter filter;
    if (window.from) filter.from = dayOf(*window.from);
    if (window.to) filter.to = dayOf(*window.to);
    const auto days = Assemble(filter, records);
    std::vector<sys_days> dates;
    for (const AssembledDay& day : days) {
      dates.push_back(day.date);
      const int n = static_cast<int>((day.date - kJan1).count()) + 1;
      const bool hasRecord = n == 1 || n == 2 || n == 3 || n == 8 || n == 9 || n == 10;
      EXPECT_EQ(day.hoursPresent, hasRecord ? 1 : 0) << window.name << ", day " << n;
    }
    std::vector<sys_days> expected;
    for (int n = window.first; n <= window.last; ++n) expected.push_back(dayOf(n));
    EXPECT_EQ(dates, expected) << window.name;
  }
}

TEST(CsvWriter, writes_dutch_header_dates_and_quotes_only_where_needed) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = ::open_memstream(&text, &size);
  {
    CsvWriter csv(out);
    csv.Write({260, kJan1, svWOL, {"1", "2", "720", "0"}, "5", "", scoring::FieldCosts{1, 0, 4, 0}});
    csv.Write({260, kJan1 + kDay, svZon, {"", "2", "3", "0"}, "", "coördinaten, \"x\""});
    csv.Flush();
  }
  std::fclose(out);
  EXPECT_EQ(std::string(text, size),
            "station,datum,versie,nbw,wind,neerslag,mist,dagwaarde,ontbreekt,"
            "aftrek_nbw,aftrek_wind,aftrek_neerslag,aftrek_mist\n"
            "260,2024-01-01,wol,1,2,720,0,5,,1,0,4,0\n"
            "260,2024-01-02,zon,,2,3,0,,\"coördinaten, \"\"x\"\"\",,,,\n");
  std::free(text);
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
      // Line 60013 is hour 12 of day 2500, whose wind needs it: days 0 to
      // 2499 are handed on.
      {"unreadable_number_late", 60013, 0, ":60013: kolom FH: onleesbaar getal \"x\"", 2500},
      // Line 30013 is hour 12 of day 1250.
      {"unreadable_number_middle", 30013, 0, ":30013: kolom FH: onleesbaar getal \"x\"", 1250},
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

// Several files, made in a scratch folder removed with the test.
class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dagwaarde-files-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A record of `days` whole days of one station from `first` on, every
  // value present and changing from hour to hour; `columns` after HH.
  std::string Record(const std::string& name, int station, sys_days first, int days,
                     const std::string& header = "",
                     const std::string& columns = "FH,   DR,   RH,    N,    M,   SQ") const {
    std::ostringstream text;
    text << header << "# STN,YYYYMMDD,   HH,   " << columns << "\n";
    std::vector<std::string> names;
    {
      std::stringstream in(columns);
      for (std::string column; std::getline(in, column, ',');) {
        names.push_back(column.substr(column.find_first_not_of(' ')));
      }
    }
    for (sys_days date = first; date < first + std::chrono::days{days}; date += std::chrono::days{1}) {
      const year_month_day ymd{date};
      const int day = static_cast<int>(unsigned{ymd.day()});
      for (int hour = 1; hour <= 24; ++hour) {
        char line[64];
        std::snprintf(line, sizeof line, "  %d,%04d%02u%02u,%5d", station, static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), hour);
        text << line;
        const std::map<std::string, int> values{
            {"FH", 20 + (day * 7 + hour * 3) % 90},         {"DR", (day + hour) % 5 == 0 ? 4 : 0},
            {"RH", (day + hour) % 5 == 0 ? 6 : 0},          {"N", (day * 3 + hour) % 9},
            {"M", (day + hour) % 11 == 0 ? 1 : 0},
            {"SQ", hour > 7 && hour < 17 ? (day + hour) % 11 : 0}};
        for (const std::string& column : names) text << "," << std::setw(5) << values.at(column);
        text << "\n";
      }
    }
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << text.str();
    return path;
  }

  // One record of the data lines of several (made by Record), in order.
  std::string Join(const std::string& name, const std::vector<std::string>& parts) const {
    std::string text;
    for (const std::string& part : parts) {
      std::stringstream in;
      in << std::ifstream(part).rdbuf();
      const std::string bytes = in.str();
      text += text.empty() ? bytes : bytes.substr(bytes.find('\n') + 1);
    }
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }

  static std::vector<std::string> Rows(const std::vector<std::string>& paths,
                                       SeriesOptions options = {{svNMB, svWOL, svZon}, {}}) {
    std::vector<std::string> rows;
    ScoreSeries(paths, options, [&](const DayScore& row) {
      std::string text = std::to_string(row.station) + "," +
                         std::to_string(static_cast<unsigned>(year_month_day{row.date}.day())) + "," +
                         std::string(VariantCode(row.variant)) + ":";
      for (const std::string& field : row.texts) text += field + ",";
      rows.push_back(text + row.score + "," + row.missing);
    });
    return rows;
  }

  std::string folder_;
};

TEST_F(FilesTest, files_in_any_order_give_the_rows_of_one_record) {
  const sys_days first = sys_days{2020y / December / 30};
  const std::string whole = Record("whole.txt", 260, first, 6);
  const std::vector<std::string> parts{Record("c.txt", 260, first + std::chrono::days{4}, 2),
                                       Record("a.txt", 260, first, 2),
                                       Record("b.txt", 260, first + std::chrono::days{2}, 2)};
  const std::vector<std::string> expected = Rows({whole});
  ASSERT_EQ(expected.size(), 18U);
  EXPECT_EQ(Rows(parts), expected);
  // Batches of a few lines: lines split and parsed on both threads.
  SeriesOptions small{{svNMB, svWOL, svZon}, {}};
  small.batchBytes = 200;
  EXPECT_EQ(Rows(parts, small), expected);
  // Each station's days in date order, whatever station the files start with.
  const std::vector<std::string> twoStations =
      Rows({Record("380.txt", 380, first, 1), Record("260b.txt", 260, first + std::chrono::days{1}, 1),
            Record("260a.txt", 260, first, 1)});
  ASSERT_EQ(twoStations.size(), 9U);
  EXPECT_EQ(twoStations[0].substr(0, 7), "260,30,");
  EXPECT_EQ(twoStations[3].substr(0, 7), "260,31,");
  EXPECT_EQ(twoStations[6].substr(0, 7), "380,30,");
}

// Several files: rows by station and date whatever the files hold, and
// files whose days of a station overlap or interleave an error naming both,
// raised before any row is handed on.
TEST_F(FilesTest, files_that_overlap_are_an_error_before_any_row) {
  const sys_days first = sys_days{2021y / January / 1};
  const auto day = [&](int n) { return first + std::chrono::days{n - 1}; };
  const std::string early = Record("2011-2021.txt", 260, first, 3);
  const std::string late = Record("2021-2030.txt", 260, day(3), 3);
  const std::string days1and3 =
      Join("a.txt", {Record("a1", 260, day(1), 1), Record("a3", 260, day(3), 1)});
  const std::string day2 = Record("b.txt", 260, day(2), 1);
  const struct {
    std::vector<std::string> files;
    std::string error;
  } kCases[] = {
      {{late, early}, late + ": overlapt met " + early + ": station 260, vanaf 2021-01-03"},
      {{days1and3, day2}, day2 + ": overlapt met " + days1and3 + ": station 260, vanaf 2021-01-02"},
      {{early, early}, early + ": overlapt met " + early + ": station 260, vanaf 2021-01-01"},
  };
  for (const auto& each : kCases) {
    std::size_t rows = 0;
    try {
      ScoreSeries(each.files, {}, [&rows](const DayScore&) { ++rows; });
      ADD_FAILURE() << "no error: " << each.error;
    } catch (const InputError& error) {
      EXPECT_EQ(error.what(), each.error);
    }
    EXPECT_EQ(rows, 0U) << each.error;
  }
}

TEST_F(FilesTest, stations_split_over_files_come_in_station_order_with_gaps_filled) {
  const sys_days first = sys_days{2021y / January / 1};
  const std::string outer =
      Join("260-280.txt", {Record("a", 260, first, 1), Record("b", 280, first, 1)});
  const std::string inner = Record("270.txt", 270, first, 1);
  const std::string later = Record("260-later.txt", 260, first + std::chrono::days{3}, 1);
  std::vector<std::string> order;
  for (const std::string& row : Rows({outer, inner, later}, {{svNMB}, {}})) {
    order.push_back(row.substr(0, row.find(':')));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"260,1,nmb", "260,2,nmb", "260,3,nmb", "260,4,nmb",
                                             "270,1,nmb", "280,1,nmb"}));
}
TEST_F(FilesTest, several_files_give_every_day_of_the_window_saying_which_have_no_data) {
  const sys_days first = sys_days{2021y / January / 3};
  const std::vector<std::string> files{Record("b.txt", 260, first + std::chrono::days{3}, 1),
                                       Record("a.txt", 260, first, 1)};
  SeriesOptions options{{svNMB}, {}};
  options.filter.from = sys_days{2021y / January / 1};
  options.filter.to = sys_days{2021y / January / 8};
  std::vector<std::string> days;
  for (const std::string& row : Rows(files, options)) {
    const std::string day = row.substr(4, row.find(',', 4) - 4);
    days.push_back(row.ends_with(kNoData) ? day + " geen" : day);
  }
  EXPECT_EQ(days, (std::vector<std::string>{"1 geen", "2 geen", "3", "4 geen", "5 geen", "6",
                                            "7 geen", "8 geen"}));
  // A window between the files' days still has its rows.
  options.filter.from = sys_days{2021y / January / 4};
  options.filter.to = sys_days{2021y / January / 5};
  EXPECT_EQ(Rows(files, options).size(), 2U);
  // The last line the day before --tot: --tot still has its row.
  options.filter.from = sys_days{2021y / January / 6};
  options.filter.to = sys_days{2021y / January / 7};
  const std::vector<std::string> edge = Rows(files, options);
  ASSERT_EQ(edge.size(), 2U);
  EXPECT_TRUE(edge.back().starts_with("260,7,") && edge.back().ends_with(kNoData)) << edge.back();
}

TEST_F(FilesTest, a_file_without_dr_is_scored_from_rh_except_weer_onlines_minutes) {
  const std::string path = Record("zonder_dr.txt", 260, sys_days{2024y / June / 21}, 1, "",
                                  "FH,   RH,    N,    M,   SQ");
  const std::string withDr = Record("met_dr.txt", 260, sys_days{2024y / June / 21}, 1, "");
  const std::vector<std::string> rows = Rows({path});
  const std::vector<std::string> reference = Rows({withDr});
  // The made-up record's RH is not 0 exactly where its DR is not: the rain
  // blocks, and so NMB's and sunshine's rows, are those of the file with DR.
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0], reference[0]);
  EXPECT_EQ(rows[2], reference[2]);
  // Weer Online's minutes need DR: "260,21,wol:nbw,wind,,mist,,DR uur 7-18".
  const auto fields = [](const std::string& row) {
    std::vector<std::string> parts;
    std::stringstream in(row.substr(row.find(':') + 1));
    for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
    return parts;
  };
  const std::vector<std::string> wol = fields(rows[1]);
  const std::vector<std::string> wolWithDr = fields(reference[1]);
  ASSERT_EQ(wol.size(), 6U);
  EXPECT_EQ(wol[0], wolWithDr[0]);
  EXPECT_EQ(wol[1], wolWithDr[1]);
  EXPECT_EQ(wol[2], "");
  EXPECT_EQ(wol[3], wolWithDr[3]);
  EXPECT_EQ(wol[4], "");
  EXPECT_EQ(wol[5], "DR uur 7-18");
}

TEST_F(FilesTest, knmis_station_list_stands_in_for_a_missing_station_table) {
  const sys_days day = sys_days{2024y / June / 21};
  const std::vector<std::string> listed = Rows({Record("260.txt", 260, day, 1)}, {{svZon}, {}});
  const std::vector<std::string> own = Rows(
      {Record("260eigen.txt", 260, day, 1, "# 260:   5.180   52.100   1.90  De Bilt\n")}, {{svZon}, {}});
  EXPECT_EQ(listed, own);
  EXPECT_EQ(listed[0].find("coördinaten"), std::string::npos);
  // The file's own table wins: far north, the same sunshine is a smaller share.
  const std::vector<std::string> north = Rows(
      {Record("260noord.txt", 260, day, 1, "# 260   5.180   70.000   1.90  Ergens\n")}, {{svZon}, {}});
  EXPECT_NE(north, listed);
  // A station in neither is said so.
  const std::vector<std::string> unknown = Rows({Record("999.txt", 999, day, 1)}, {{svZon}, {}});
  EXPECT_NE(unknown[0].find("coördinaten van station 999"), std::string::npos);
}

TEST_F(FilesTest, only_unusable_values_a_field_reads_are_counted_and_stop_strict_mode) {
  std::string path = Record("fouten.txt", 260, sys_days{2024y / June / 20}, 3);
  std::string text;
  {
    std::ifstream in(path);
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  // N of line 2 (20 June, hour 1), lines 30 and 40 (21 June), and FH of
  // line 70 (22 June), then N of 22 June hour 23.
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  const auto set = [&](std::size_t line, std::size_t field, const std::string& value) {
    std::string& l = lines[line - 1];
    std::size_t at = 0;
    for (std::size_t i = 0; i < field; ++i) at = l.find(',', at) + 1;
    l.replace(at, l.find(',', at) - at, value);
  };
  set(2, 6, "   88");
  set(30, 6, "   10");
  set(40, 6, "   10");
  set(70, 3, "   x1");
  set(72, 6, "   -1");
  {
    std::ofstream out(path);
    for (const std::string& line : lines) out << line << '\n';
  }
  // Counted, and stopping --streng, are only the values a field of a day
  // asked for reads: none of these (N at hours 6, 10, 14 and 18, FH at 9 to
  // 18; 20 June is outside the period).
  SeriesOptions options{{svNMB}, {}};
  options.filter.from = sys_days{2024y / June / 21};
  std::size_t rows = 0;
  const SeriesResult result = ScoreSeries({path}, options, [&rows](const DayScore&) { ++rows; });
  EXPECT_EQ(rows, 2U);
  EXPECT_EQ(result.flawCount, 0U);
  SeriesOptions strict = options;
  strict.strict = true;
  EXPECT_NO_THROW(ScoreSeries({path}, strict, [](const DayScore&) {}));
  // N of 21 June, hour 10, is read: counted, and the error of --streng.
  set(35, 6, "   10");
  {
    std::ofstream out(path);
    for (const std::string& line : lines) out << line << '\n';
  }
  const SeriesResult read = ScoreSeries({path}, options, [](const DayScore&) {});
  EXPECT_EQ(read.flawCount, 1U);
  EXPECT_EQ(read.firstFlaws,
            std::vector<std::string>{path + ":35: kolom N: waarde 10 ligt buiten 0 t/m 9"});
  try {
    ScoreSeries({path}, strict, [](const DayScore&) {});
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(error.what(), path + ":35: kolom N: waarde 10 ligt buiten 0 t/m 9");
  }
}

}  // namespace
}  // namespace records
