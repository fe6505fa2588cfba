#include "odds_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace records {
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

// Each run adds its lines, the counts as they were, and reads back the
// same odds; nothing is ever taken out.
TEST_F(OddsLogTest, keeps_every_run_and_reads_it_back) {
  const std::vector<DayOdds> first{
      Odds(kDay, TScoreVariant::svNMB, {0, 0, 1, 2, 5, 6, 3, 1, 0, 0}),
      Odds(kDay, TScoreVariant::svZon, {0, 0, 0, 0, 0, 0, 0, 9, 9, 0})};
  const std::vector<DayOdds> second{
      Odds(kDay + days{1}, TScoreVariant::svWOL, {18, 0, 0, 0, 0, 0, 0, 0, 0, 0})};
  const auto made = floor<minutes>(sys_days{kDay} + hours{6} + minutes{30});
  AddToOddsLog(folder_, OddsLogName(260), OddsLogLines(first, made));
  AddToOddsLog(folder_, OddsLogName(260), OddsLogLines(second, made + hours{1}));
  EXPECT_EQ(Text("station-260.csv"),
            std::string(kOddsLogHeader) +
                "\n2026-06-10 06:30,260,2026-06-10,nmb,18,0,0,1,2,5,6,3,1,0,0\n"
                "2026-06-10 06:30,260,2026-06-10,zon,18,0,0,0,0,0,0,0,9,9,0\n"
                "2026-06-10 07:30,260,2026-06-11,wol,18,18,0,0,0,0,0,0,0,0,0\n");
  const std::vector<LoggedOdds> read = Read("station-260.csv");
  ASSERT_EQ(read.size(), 3U);
  EXPECT_EQ(read[0].made, made);
  EXPECT_EQ(read[0].odds.grades.of, first[0].grades.of);
  EXPECT_EQ(read[1].odds.variant, TScoreVariant::svZon);
  EXPECT_EQ(read[2].odds.date, kDay + days{1});
  EXPECT_TRUE(notices_.empty());
  // The folders from "dagwaarde" on are the user's alone.
  struct stat status {};
  ASSERT_EQ(::stat(folder_.path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700U);
}

// Lines that are not the log's are passed over and said once; a log that
// is no regular file is neither read nor replaced.
TEST_F(OddsLogTest, passes_over_what_it_cannot_read_and_never_replaces_it) {
  std::filesystem::create_directories(folder_.path);
  std::ofstream(folder_.path + "/station-260.csv")
      << kOddsLogHeader << "\n"
      << "2026-06-10 06:30,260,2026-06-10,nmb,18,0,0,1,2,5,6,3,1,0,0\n"
      << "2026-06-10 06:30,260,2026-06-10,nmb,2,0,0,1,2,5,6,3,1,0,0\n"  // more graded than members
      << "2026-06-31 06:30,260,2026-06-10,nmb,18,0,0,1,2,5,6,3,1,0,0\n"
      << "2026-06-10 06:30,260,2026-06-10,xyz,18,0,0,1,2,5,6,3,1,0,0\n"
      << "2026-06-10 06:30,260,2026-06-10,nmb,18,0,0,1\n";
  EXPECT_EQ(Read("station-260.csv").size(), 1U);
  EXPECT_EQ(notices_,
            std::vector<std::string>{folder_.path +
                                     "/station-260.csv: 4 regels onleesbaar (de eerste: regel 3); "
                                     "overgeslagen"});
  const std::string elsewhere = anchor_ + "/elders.csv";
  std::ofstream(elsewhere) << "van iemand anders\n";
  ::symlink(elsewhere.c_str(), (folder_.path + "/station-280.csv").c_str());
  EXPECT_TRUE(Read("station-280.csv").empty());
  EXPECT_NE(notices_.back().find("koppeling"), std::string::npos);
  EXPECT_THROW(AddToOddsLog(folder_, "station-280.csv", "x\n"), std::runtime_error);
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
}  // namespace records
