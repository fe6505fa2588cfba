#include "odds_log.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <set>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace summaries {
namespace {

using namespace std::chrono;
using scoring::TScoreVariant;

class OddsLogTest : public testing::Test {
 protected:
  OddsLogTest() {
    char pattern[] = "/tmp/dagwaarde-log-XXXXXX";
    anchor_ = ::mkdtemp(pattern);
    folder_ = {anchor_ + "/data/dagwaarde/kansen", anchor_};
  }
  ~OddsLogTest() override { std::filesystem::remove_all(anchor_); }

  [[nodiscard]] std::string Text(const std::string& name) const {
    std::ifstream file(folder_.path + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::vector<LoggedOdds> Read(const std::string& name) {
    return ReadOddsLog(folder_, name,
                       [this](const std::string& text) { notices_.push_back(text); });
  }

  std::string anchor_;
  OddsLogFolder folder_;
  std::vector<std::string> notices_;
};

DayOdds Odds(sys_days date, TScoreVariant variant, std::array<int, 10> of) {
  DayOdds odds{260, date, variant, {}};
  odds.grades.members = 18;
  odds.grades.of = of;
  return odds;
}

constexpr sys_days kDay{2026y / June / 10};
const sys_time<minutes> kRun = floor<minutes>(sys_days{kDay} + hours{0});
const sys_time<minutes> kAsked = floor<minutes>(sys_days{kDay} + hours{6} + minutes{30});

const std::vector<DayOdds> kFirst{Odds(kDay, TScoreVariant::svNMB, {0, 0, 1, 2, 5, 6, 3, 1, 0, 0}),
                                  Odds(kDay, TScoreVariant::svZon, {0, 0, 0, 0, 0, 0, 0, 9, 9, 0})};

// Each run adds its lines, the counts as they were, and reads back the
// same odds; nothing is ever taken out.
TEST_F(OddsLogTest, keeps_every_run_and_reads_it_back) {
  const std::vector<DayOdds> second{
      Odds(kDay + days{1}, TScoreVariant::svWOL, {18, 0, 0, 0, 0, 0, 0, 0, 0, 0})};
  EXPECT_EQ(AddToOddsLog(folder_, OddsLogName(260), kFirst, {kRun, kAsked}).added, 2U);
  AddToOddsLog(folder_, OddsLogName(260), second, {std::nullopt, kAsked + hours{1}});
  EXPECT_EQ(Text("station-260.csv"),
            std::string(kOddsLogHeader) +
                "\n2026-06-10 00:00,2026-06-10 06:30,260,2026-06-10,nmb,18,0,0,1,2,5,6,3,1,0,0\n"
                "2026-06-10 00:00,2026-06-10 06:30,260,2026-06-10,zon,18,0,0,0,0,0,0,0,9,9,0\n"
                "onbekend,2026-06-10 07:30,260,2026-06-11,wol,18,18,0,0,0,0,0,0,0,0,0\n");
  const std::vector<LoggedOdds> read = Read("station-260.csv");
  ASSERT_EQ(read.size(), 3U);
  EXPECT_EQ(read[0].run, kRun);
  EXPECT_EQ(read[0].made, kAsked);
  EXPECT_EQ(read[0].odds.grades.of, kFirst[0].grades.of);
  EXPECT_EQ(read[1].odds.variant, TScoreVariant::svZon);
  EXPECT_EQ(read[2].run, std::nullopt);
  EXPECT_EQ(read[2].odds.date, kDay + days{1});
  EXPECT_TRUE(notices_.empty());
  // The folders from "dagwaarde" on are the user's alone.
  struct stat status {};
  ASSERT_EQ(::stat(folder_.path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700U);
}

// Within one model run a station's day and variant is logged once, however
// often the program runs and in whatever order the model runs come; what
// the run lacks is added, and a new model run adds everything again.
// Without a known run, runs asked in the same minute are one.
TEST_F(OddsLogTest, logs_each_day_and_variant_once_per_model_run) {
  const std::string name = OddsLogName(260);
  std::vector<DayOdds> more = kFirst;
  more.push_back(Odds(kDay + days{1}, TScoreVariant::svNMB, {0, 0, 0, 0, 0, 0, 18, 0, 0, 0}));
  struct Step {
    std::vector<DayOdds> odds;
    OddsIssue issue;
    std::size_t added;
    std::size_t held;
  };
  const std::vector<Step> steps{
      {kFirst, {kRun, kAsked}, 2, 0},
      {kFirst, {kRun, kAsked + hours{1}}, 0, 2},
      {more, {kRun, kAsked + hours{2}}, 1, 2},
      {kFirst, {kRun + hours{12}, kAsked + hours{13}}, 2, 0},
      {kFirst, {kRun + hours{12}, kAsked + hours{14}}, 0, 2},
      {kFirst, {std::nullopt, kAsked + hours{15}}, 2, 0},
      {kFirst, {std::nullopt, kAsked + hours{15}}, 0, 2},
      {kFirst, {std::nullopt, kAsked + hours{16}}, 2, 0},
      // Out of order: the run before the first, then the first again.
      {kFirst, {kRun - hours{6}, kAsked + hours{17}}, 2, 0},
      {more, {kRun, kAsked + hours{18}}, 0, 3},
      {kFirst, {kRun - hours{6}, kAsked + hours{19}}, 0, 2},
  };
  std::size_t lines = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const OddsLogAdded added = AddToOddsLog(folder_, name, steps[i].odds, steps[i].issue);
    EXPECT_EQ(added.added, steps[i].added) << "step " << i;
    EXPECT_EQ(added.held, steps[i].held) << "step " << i;
    lines += steps[i].added;
  }
  EXPECT_EQ(Read(name).size(), lines);
}

// Odds logged without their run (the metadata failed) are that run's when
// they were asked while the service served it: a later run that knows the
// run adds nothing. Asked before it was served, they came from another run.
TEST_F(OddsLogTest, odds_logged_without_their_run_count_as_the_run_they_were_served_from) {
  const sys_time<minutes> served = kAsked - minutes{30};
  const struct {
    sys_time<minutes> unknownAsked;  // the first run's, without a run
    OddsIssue known;                 // the second run's
    std::size_t added;
  } cases[] = {
      {kAsked, {kRun, kAsked + hours{1}, served}, 0},
      {served, {kRun, kAsked + hours{1}, served}, 0},
      {served - minutes{1}, {kRun, kAsked + hours{1}, served}, 2},
      {kAsked, {kRun, kAsked, served}, 0},
      {kAsked + minutes{1}, {kRun, kAsked, served}, 2},  // asked after the second run
      {kAsked, {kRun, kAsked + hours{1}}, 2},            // not said since when
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = OddsLogName(300 + static_cast<int>(i));
    AddToOddsLog(folder_, name, kFirst, {std::nullopt, cases[i].unknownAsked});
    const OddsLogAdded added = AddToOddsLog(folder_, name, kFirst, cases[i].known);
    EXPECT_EQ(added.added, cases[i].added) << "case " << i;
    EXPECT_EQ(added.held, 2 - cases[i].added) << "case " << i;
  }
}

// A run's lines found behind more than a block of later lines: each line
// read whole where it crosses a block's edge, so that the run is not
// logged twice.
TEST_F(OddsLogTest, a_run_behind_more_than_a_block_of_lines_is_found) {
  const std::string name = OddsLogName(260);
  ASSERT_EQ(AddToOddsLog(folder_, name, kFirst, {kRun, kAsked}).added, 2U);
  std::vector<DayOdds> later;
  for (int day = 1; day <= 1500; ++day) {
    later.push_back(Odds(kDay + days{day}, TScoreVariant::svNMB, {0, 0, 0, 0, 0, 0, 18, 0, 0, 0}));
  }
  ASSERT_EQ(AddToOddsLog(folder_, name, later, {kRun + hours{6}, kAsked + hours{6}}).added, later.size());
  ASSERT_GT(Text("station-260.csv").size(), std::size_t{1} << 16);
  const OddsLogAdded again = AddToOddsLog(folder_, name, kFirst, {kRun, kAsked + hours{7}});
  EXPECT_EQ(again.added, 0U);
  EXPECT_EQ(again.held, 2U);
  EXPECT_EQ(Read(name).size(), 2 + later.size());
}

// A place's file is the place: the number it had on an earlier command
// line does not make its days new, and its lines carry none of their own.
TEST_F(OddsLogTest, a_place_is_logged_once_whatever_its_number) {
  const std::string name = OddsLogName(52.37, 4.90);
  std::vector<DayOdds> first = kFirst;
  for (DayOdds& day : first) day.station = 1;
  EXPECT_EQ(AddToOddsLog(folder_, name, first, {kRun, kAsked}).added, 2U);
  for (DayOdds& day : first) day.station = 2;
  const OddsLogAdded again = AddToOddsLog(folder_, name, first, {kRun, kAsked + minutes{5}});
  EXPECT_EQ(again.added, 0U);
  EXPECT_EQ(again.held, 2U);
  const std::vector<LoggedOdds> read = Read(name);
  ASSERT_EQ(read.size(), 2U);
  EXPECT_EQ(read[0].odds.station, 0);
  // A log of a place written with its number is read and held as before.
  std::ofstream(folder_.path + "/" + name, std::ios::app)
      << "2026-06-10 12:00,2026-06-10 18:30,3,2026-06-11,nmb,18,0,0,1,2,5,6,3,1,0,0\n";
  std::vector<DayOdds> later{Odds(kDay + days{1}, TScoreVariant::svNMB, {})};
  later[0].station = 1;
  EXPECT_EQ(AddToOddsLog(folder_, name, later, {kRun + hours{12}, kAsked + hours{13}}).held, 1U);
  EXPECT_EQ(Read(name).size(), 3U);
}

// What a log can look like after a Windows editor or a power cut: lines
// ending in CRLF are lines, a stretch of NUL bytes (with or without line
// ends) is passed over, and the lines around it count. Reading back for
// what a model run holds ends at damage of a megabyte and more: what lies
// before it no longer holds a day back.
TEST_F(OddsLogTest, reads_crlf_lines_and_passes_over_a_stretch_of_nul_bytes) {
  const std::string name = OddsLogName(260);
  const std::string line = "2026-06-10 00:00,2026-06-10 06:30,260,2026-06-10,nmb,18,0,0,1,2,5,6,3,1,0,0";
  const struct {
    const char* what;
    std::string text;
    std::size_t read;  // lines read
    std::size_t held;  // of them, held back from the same model run
  } cases[] = {
      {"crlf", std::string(kOddsLogHeader) + "\r\n" + line + "\r\n", 1, 1},
      {"nul before", std::string(kOddsLogHeader) + "\n" + std::string(300000, '\0') + "\n" + line + "\n", 1, 1},
      {"nul after", std::string(kOddsLogHeader) + "\n" + line + "\n" + std::string(300000, '\0'), 1, 1},
      {"nul, no line end at all", std::string(200000, '\0'), 0, 0},
      {"nul within", std::string(kOddsLogHeader) + "\n" + line + "\n" + std::string(70000, '\0') +
                         "\n" + std::string(100, '\0') + "\n",
       1, 1},
      {"damage", std::string(kOddsLogHeader) + "\n" + line + "\n" + std::string(std::size_t{3} << 20, '\0'),
       1, 0},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directories(folder_.path);
    std::ofstream(folder_.path + "/" + name, std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(Read(name).size(), c.read) << c.what;
    const OddsLogAdded added = AddToOddsLog(folder_, name, {kFirst[0]}, {kRun, kAsked});
    EXPECT_EQ(added.held, c.held) << c.what;
    EXPECT_EQ(Read(name).size(), c.read + 1 - c.held) << c.what;
    notices_.clear();
  }
}

// A log of the first shape (no model run) is read as it is, and turned
// into the present shape, owner and mode kept, when a run adds to it. A
// last line without its newline (a hand edit) stays a line of its own.
TEST_F(OddsLogTest, reads_and_keeps_a_log_of_the_first_shape) {
  std::filesystem::create_directories(folder_.path);
  const std::string path = folder_.path + "/station-260.csv";
  std::ofstream(path) << kOddsLogFirstHeader << "\n"
                      << "2026-06-09 06:30,260,2026-06-09,nmb,18,0,0,1,2,5,6,3,1,0,0";
  ::chmod(path.c_str(), 0644);
  const std::vector<LoggedOdds> before = Read("station-260.csv");
  ASSERT_EQ(before.size(), 1U);
  EXPECT_EQ(before[0].run, std::nullopt);
  EXPECT_EQ(before[0].made, floor<minutes>(sys_days{kDay - days{1}} + hours{6} + minutes{30}));
  AddToOddsLog(folder_, "station-260.csv", {kFirst[0]}, {kRun, kAsked});
  EXPECT_EQ(Text("station-260.csv"),
            std::string(kOddsLogHeader) +
                "\nonbekend,2026-06-09 06:30,260,2026-06-09,nmb,18,0,0,1,2,5,6,3,1,0,0\n"
                "2026-06-10 00:00,2026-06-10 06:30,260,2026-06-10,nmb,18,0,0,1,2,5,6,3,1,0,0\n");
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644U);
  EXPECT_EQ(Read("station-260.csv").size(), 2U);
  EXPECT_TRUE(notices_.empty());
  // A scrap shorter than any header is no log of the first shape: kept as
  // it is, the run's lines after it.
  std::ofstream(folder_.path + "/station-280.csv") << "x";
  AddToOddsLog(folder_, "station-280.csv", {kFirst[0]}, {kRun, kAsked});
  EXPECT_EQ(Text("station-280.csv"),
            "x\n2026-06-10 00:00,2026-06-10 06:30,260,2026-06-10,nmb,18,0,0,1,2,5,6,3,1,0,0\n");
  // A hand edit of the present shape: the next run's first line is whole.
  std::ofstream(path, std::ios::app) << "# opmerking zonder einde";
  AddToOddsLog(folder_, "station-260.csv", {kFirst[1]}, {kRun, kAsked});
  EXPECT_EQ(Read("station-260.csv").size(), 3U);
  EXPECT_EQ(notices_.size(), 1U);
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644U);
}

// An append that fails halfway (here: the file size limit) cuts the file
// back to what it held; temporary files a killed run left are removed.
TEST_F(OddsLogTest, a_failed_append_leaves_the_file_as_it_was) {
  const std::string name = OddsLogName(260);
  AddToOddsLog(folder_, name, {kFirst[0]}, {kRun, kAsked});
  const std::string before = Text(name);
  std::ofstream(folder_.path + "/.tijdelijk.AbC123") << "resten";
  std::ofstream(folder_.path + "/." + name + ".tijdelijk.XyZ789") << "resten";
  std::ofstream(folder_.path + "/.tijdelijk-niet-van-ons") << "blijft";
  // In a process of its own, as the program is: the limit's signal must not
  // end it before the append is cut back.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit small{};
    ::getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = before.size() + 20;
    ::setrlimit(RLIMIT_FSIZE, &small);
    try {
      AddToOddsLog(folder_, name, {kFirst[1]}, {kRun + hours{6}, kAsked});
    } catch (const std::runtime_error&) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(Text(name), before);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path)) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".tijdelijk-niet-van-ons", name}));
}

// A log at its most (512 MB; here a sparse file) takes no more, says so,
// and stays as it was.
TEST_F(OddsLogTest, a_full_log_says_so_and_stays_as_it_was) {
  const std::string name = OddsLogName(260);
  AddToOddsLog(folder_, name, {kFirst[0]}, {kRun, kAsked});
  const std::string path = folder_.path + "/" + name;
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMaxOddsLogBytes) - 10), 0);
  try {
    AddToOddsLog(folder_, name, {kFirst[1]}, {kRun + hours{6}, kAsked});
    ADD_FAILURE() << "a full log took more";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              path + ": het logboek is vol (512 MB); bewaar het elders en begin een nieuw");
  }
  EXPECT_EQ(std::filesystem::file_size(path), kMaxOddsLogBytes - 10);
}

// Runs that add to one file at the same moment, as processes: every run's
// lines are there, once each, also while the first of them turns a log of
// the first shape into the present one (the others then wait on a file
// that is replaced, and must add to its successor).
TEST_F(OddsLogTest, concurrent_processes_keep_every_run) {
  constexpr int kRuns = 12;
  constexpr int kOld = 20000;
  std::filesystem::create_directories(folder_.path);
  {
    std::ofstream old(folder_.path + "/" + OddsLogName(260));
    old << kOddsLogFirstHeader << "\n";
    for (int i = 0; i < kOld; ++i) old << "2020-06-10 06:30,260,2020-06-10,nmb,18,0,0,1,2,5,6,3,1,0,0\n";
  }
  std::vector<pid_t> children;
  for (int run = 0; run < kRuns; ++run) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::vector<DayOdds> odds;
      for (int d = 0; d < 5; ++d) odds.push_back(Odds(kDay + days{d}, TScoreVariant::svNMB, {}));
      try {
        AddToOddsLog(folder_, OddsLogName(260), odds, {kRun + hours{run}, kAsked});
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::pair<sys_time<minutes>, sys_days>> seen;
  const std::vector<LoggedOdds> read = Read(OddsLogName(260));
  std::size_t fresh = 0;
  for (const LoggedOdds& logged : read) {
    if (!logged.run) continue;
    seen.insert({*logged.run, logged.odds.date});
    ++fresh;
  }
  EXPECT_EQ(read.size(), std::size_t{kRuns} * 5 + kOld);
  EXPECT_EQ(fresh, std::size_t{kRuns} * 5);
  EXPECT_EQ(seen.size(), fresh);
  EXPECT_TRUE(notices_.empty());
}

// Lines that are not the log's are passed over and said once; a log that
// is no regular file is neither read nor replaced.
TEST_F(OddsLogTest, passes_over_what_it_cannot_read_and_never_replaces_it) {
  std::filesystem::create_directories(folder_.path);
  std::ofstream(folder_.path + "/station-260.csv")
      << kOddsLogHeader << "\n"
      << "onbekend,2026-06-10 06:30,260,2026-06-10,nmb,18,0,0,1,2,5,6,3,1,0,0\n"
      << "onbekend,2026-06-10 06:30,260,2026-06-10,nmb,2,0,0,1,2,5,6,3,1,0,0\n"  // more graded than members
      << "2026-06-31 06:30,260,2026-06-10,nmb,18,0,0,1,2,5,6,3,1,0,0\n"
      << "gisteren,2026-06-10 06:30,260,2026-06-10,nmb,18,0,0,1,2,5,6,3,1,0,0\n"
      << "2026-06-10 06:30,260,2026-06-10,xyz,18,0,0,1,2,5,6,3,1,0,0\n"
      << "2026-06-10 06:30,260,2026-06-10,nmb,18,0,0,1\n";
  EXPECT_EQ(Read("station-260.csv").size(), 1U);
  EXPECT_EQ(notices_,
            std::vector<std::string>{folder_.path +
                                     "/station-260.csv: 5 regels onleesbaar (de eerste: regel 3); "
                                     "overgeslagen"});
  // A file without its header (made by hand): its first line is odds too,
  // and holds its model run's day.
  std::ofstream(folder_.path + "/station-270.csv")
      << "2026-06-10 00:00,2026-06-10 06:30,270,2026-06-10,nmb,18,0,0,1,2,5,6,3,1,0,0\n";
  EXPECT_EQ(Read("station-270.csv").size(), 1U);
  DayOdds again = kFirst[0];
  again.station = 270;
  EXPECT_EQ(AddToOddsLog(folder_, "station-270.csv", {again}, {kRun, kAsked}).held, 1U);
  const std::string elsewhere = anchor_ + "/elders.csv";
  std::ofstream(elsewhere) << "van iemand anders\n";
  ::symlink(elsewhere.c_str(), (folder_.path + "/station-280.csv").c_str());
  EXPECT_TRUE(Read("station-280.csv").empty());
  EXPECT_NE(notices_.back().find("koppeling"), std::string::npos);
  EXPECT_THROW(AddToOddsLog(folder_, "station-280.csv", kFirst, {kRun, kAsked}),
               std::runtime_error);
  std::ifstream kept(elsewhere);
  std::string line;
  std::getline(kept, line);
  EXPECT_EQ(line, "van iemand anders");
}

TEST_F(OddsLogTest, lives_in_the_users_data_folder) {
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::string saved = data != nullptr ? data : "";
  const char* home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  ::setenv("XDG_DATA_HOME", "/home/iemand/gegevens/", 1);
  EXPECT_EQ(DefaultOddsLogFolder().path, "/home/iemand/gegevens/dagwaarde/kansen");
  EXPECT_EQ(DefaultOddsLogFolder().anchor, "/home/iemand");
  ::setenv("XDG_DATA_HOME", "relatief", 1);  // not absolute: not used
  ::setenv("HOME", "/home/iemand", 1);
  EXPECT_EQ(DefaultOddsLogFolder().path, "/home/iemand/.local/share/dagwaarde/kansen");
  for (const auto& [name, was, value] : {std::tuple{"XDG_DATA_HOME", data != nullptr, saved},
                                         std::tuple{"HOME", home != nullptr, savedHome}}) {
    if (was) {
      ::setenv(name, value.c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  EXPECT_EQ(OddsLogName(52.1, 5.18), "plaats-52.1000-5.1800.csv");
}

}  // namespace
}  // namespace summaries
