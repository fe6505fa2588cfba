// The list of towns: read only whole and sound, said when it is not; and
// the town a place is named after.
#include "gazetteer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace towns {
namespace {

class GazetteerTest : public testing::Test {
 protected:
  GazetteerTest() {
    char pattern[] = "/tmp/dagwaarde-towns-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  ~GazetteerTest() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& text) {
    const std::string path = folder_ + "/plaatsen.txt";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string folder_;
};

const std::string kHeader = "# Plaatsen: GeoNames (CC BY 4.0)\n# naam, provincie, breedte, lengte, inwoners\n";

TEST_F(GazetteerTest, reads_each_place_with_its_province_and_inhabitants) {
  const Gazetteer read = ReadGazetteer(
      Write(kHeader + "Zandvoort\tNoord-Holland\t52.37125\t4.53306\t16868\r\n's-Hertogenbosch\tNoord-Brabant\t"
                      "51.69917\t5.30417\t134520\n\nH\xC3\xBBns\tFriesland\t53.07\t5.72\t0\n"));
  ASSERT_EQ(read.problem, "");
  ASSERT_EQ(read.towns.size(), 3U);
  EXPECT_EQ(read.towns[0].name, "Zandvoort");
  EXPECT_EQ(read.towns[0].province, "Noord-Holland");
  EXPECT_DOUBLE_EQ(read.towns[0].longitude, 4.53306);
  EXPECT_EQ(read.towns[1].inhabitants, 134520);
  EXPECT_EQ(read.towns[2].name, "H\xC3\xBBns");
}

// Whatever is wrong with the file, it gives no towns and says why, naming
// the file: never a wait, never an abort.
TEST_F(GazetteerTest, a_file_that_cannot_be_the_list_is_said) {
  const std::string good = "Zandvoort\tNoord-Holland\t52.37125\t4.53306\t16868\n";
  const struct {
    const char* what;
    std::string text;
    const char* said;
  } cases[] = {
      {"empty", kHeader, "is leeg"},
      {"four fields", kHeader + "Zandvoort\tNoord-Holland\t52.37\t4.53\n", "is beschadigd: regel 3 is geen plaats"},
      {"six fields", kHeader + good.substr(0, good.size() - 1) + "\t1\n", "is beschadigd: regel 3 is geen plaats"},
      {"no province", good + "Aken\tNordrhein-Westfalen\t50.78\t6.08\t250000\n",
       "is beschadigd: regel 2 is geen plaats"},
      {"abroad", good + "Parijs\tZeeland\t48.85\t2.35\t2000000\n", "is beschadigd: regel 2 is geen plaats"},
      {"no number", good + "Goes\tZeeland\t51.5\tzes\t27000\n", "is beschadigd: regel 2 is geen plaats"},
      {"negative", good + "Goes\tZeeland\t51.5\t3.89\t-1\n", "is beschadigd: regel 2 is geen plaats"},
      {"a control character", good + "Go\x1b" "es\tZeeland\t51.5\t3.89\t27000\n",
       "is beschadigd: regel 2 is geen plaats"},
      {"a long name", good + std::string(101, 'a') + "\tZeeland\t51.5\t3.89\t1\n",
       "is beschadigd: regel 2 is geen plaats"},
      {"no name", good + "\tZeeland\t51.5\t3.89\t1\n", "is beschadigd: regel 2 is geen plaats"},
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.text);
    const Gazetteer read = ReadGazetteer(path);
    EXPECT_TRUE(read.towns.empty()) << c.what;
    EXPECT_EQ(read.problem, "de lijst van plaatsen (" + path + ") " + c.said) << c.what;
  }
  EXPECT_EQ(ReadGazetteer(folder_ + "/geen.txt").problem,
            "de lijst van plaatsen (" + folder_ + "/geen.txt) ontbreekt of is niet te lezen");
  EXPECT_EQ(ReadGazetteer(folder_).problem, "de lijst van plaatsen (" + folder_ + ") is geen gewoon bestand");
  const std::string fifo = folder_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadGazetteer(fifo).problem, "de lijst van plaatsen (" + fifo + ") is geen gewoon bestand");
  std::string huge = kHeader;
  while (huge.size() <= (std::size_t{4} << 20)) huge += good;
  EXPECT_EQ(ReadGazetteer(Write(huge)).problem, "de lijst van plaatsen (" + folder_ + "/plaatsen.txt) is te groot");
}

// A place is named after the nearest town people know, within 20 km; else
// after the nearest of all.
TEST(TownNear, is_the_nearest_town_people_know) {
  const Gazetteer gazetteer{{{"Zandvoort", "Noord-Holland", 52.37125, 4.53306, 16868},
                             {"Bentveld", "Noord-Holland", 52.35, 4.55, 1200},
                             {"Haarlem", "Noord-Holland", 52.38084, 4.63683, 147590},
                             {"Hollum", "Friesland", 53.43917, 5.63889, 1200}},
                            ""};
  EXPECT_EQ(TownNear(gazetteer, 52.37, 4.52)->name, "Zandvoort");   // on the beach
  EXPECT_EQ(TownNear(gazetteer, 52.35, 4.551)->name, "Zandvoort");  // Bentveld is nearer, but small
  EXPECT_EQ(TownNear(gazetteer, 52.38, 4.64)->name, "Haarlem");
  EXPECT_EQ(TownNear(gazetteer, 53.44, 5.64)->name, "Hollum");      // no known town within 20 km
  EXPECT_EQ(TownNear(Gazetteer{}, 52.0, 5.0), nullptr);
}

// The list that comes with the program is whole: every province, and its
// towns people know.
TEST(Gazetteer, the_installed_list_is_whole) {
  const Gazetteer& installed = InstalledGazetteer();
  ASSERT_EQ(installed.problem, "");
  EXPECT_GT(installed.towns.size(), 1500U);
  std::set<std::string> provinces;
  for (const Town& town : installed.towns) provinces.insert(town.province);
  EXPECT_EQ(provinces.size(), 12U);
}

}  // namespace
}  // namespace towns
