// The country under the grid: the projection there and back, and the
// grid's places on the land of the Netherlands, islands included, water
// and the neighbours left out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "country.h"
#include "land_grid.h"

namespace {

const geo::Country& Netherlands() {
  static const geo::Country country = geo::ReadCountry(DAGWAARDE_SOURCE_DIR "/geo/nederland.txt");
  return country;
}

TEST(Projection, there_and_back_is_the_same_place) {
  const geo::Degrees places[] = {
      {52.15517, 5.38721}, {53.45, 6.8}, {50.76, 6.02}, {51.37, 3.37}, {53.6, 4.2}, {52.1, 5.18}};
  for (const geo::Degrees& place : places) {
    const geo::Degrees back = geo::Unproject(geo::Project(place.latitude, place.longitude));
    EXPECT_NEAR(back.latitude, place.latitude, 1e-9);
    EXPECT_NEAR(back.longitude, place.longitude, 1e-9);
  }
  // A kilometre on the map is one on the earth: De Bilt to Amersfoort.
  const geo::Km deBilt = geo::Project(52.1, 5.18);
  EXPECT_NEAR(std::hypot(deBilt.x, deBilt.y), geo::DistanceKm({52.1, 5.18}, {52.15517, 5.38721}), 0.01);
}

TEST(LandGrid, every_place_lies_on_land_in_its_own_cell) {
  ASSERT_EQ(Netherlands().problem, "");
  for (const double km : {5.0, 10.0, 25.0}) {
    const std::vector<geo::GridPlace> grid = geo::LandGrid(Netherlands(), km);
    std::set<std::pair<int, int>> cells;
    for (const geo::GridPlace& place : grid) {
      const geo::Km at = geo::Project(place.at.latitude, place.at.longitude);
      EXPECT_TRUE(geo::OnLand(Netherlands().netherlands, at)) << place.at.latitude << "," << place.at.longitude;
      EXPECT_EQ(geo::CellOf(at, km), (geo::Cell{place.column, place.row}));
      EXPECT_TRUE(cells.insert({place.column, place.row}).second);
    }
    // The Netherlands' land is some 35 000 km², the coast's cells partly water.
    EXPECT_GT(static_cast<double>(grid.size()) * km * km, 33000.0) << km;
    EXPECT_LT(static_cast<double>(grid.size()) * km * km, 60000.0) << km;
  }
}

TEST(LandGrid, islands_are_land_and_water_and_neighbours_are_not) {
  const double km = 10;
  const std::vector<geo::GridPlace> grid = geo::LandGrid(Netherlands(), km);
  const auto has = [&](double latitude, double longitude) {
    const geo::Cell cell = geo::CellOf(geo::Project(latitude, longitude), km);
    for (const geo::GridPlace& place : grid) {
      if (place.column == cell.column && place.row == cell.row) return true;
    }
    return false;
  };
  const struct {
    const char* name;
    double latitude;
    double longitude;
    bool inGrid;
  } cases[] = {
      {"De Bilt", 52.10, 5.18, true},          {"Texel", 53.08, 4.83, true},
      {"Schiermonnikoog", 53.48, 6.20, true},   {"Vaals", 50.77, 6.02, true},
      {"Vlissingen", 51.44, 3.60, true},        {"Flevoland", 52.52, 5.60, true},
      {"IJsselmeer", 52.78, 5.45, false},       {"Noordzee", 52.50, 3.60, false},
      {"Waddenzee", 53.20, 5.20, false},        {"Brussel", 50.85, 4.35, false},
      {"Ruhrgebied", 51.50, 7.00, false},
  };
  for (const auto& c : cases) EXPECT_EQ(has(c.latitude, c.longitude), c.inGrid) << c.name;
}

TEST(LandGrid, a_coast_cell_whose_middle_is_water_is_asked_on_its_land) {
  // Cells whose middle lies at sea, yet hold land: asked off their middle.
  const double km = 10;
  int offMiddle = 0;
  for (const geo::GridPlace& place : geo::LandGrid(Netherlands(), km)) {
    const geo::Km at = geo::Project(place.at.latitude, place.at.longitude);
    const geo::Km middle{place.column * km, place.row * km};
    if (std::hypot(at.x - middle.x, at.y - middle.y) > 0.01) {
      ++offMiddle;
      EXPECT_FALSE(geo::OnLand(Netherlands().netherlands, middle));
    }
  }
  EXPECT_GT(offMiddle, 10);
}

TEST(LandGrid, no_country_no_grid) {
  EXPECT_TRUE(geo::LandGrid(geo::ReadCountry("/nonexistent/nederland.txt"), 10).empty());
  EXPECT_TRUE(geo::LandGrid(Netherlands(), 0).empty());
}

// The map's data is read only as what it must be: a regular file of at
// most 16 MiB, naming its source with a version, every point within the
// maps' area. Anything else is said, and no country is read.
TEST(Country, is_read_only_from_a_whole_file_of_its_kind) {
  const std::string folder = ::testing::TempDir() + "/kaart";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string ring = "> NL\n5.0 52.0\n5.1 52.0\n5.1 52.1\n";
  const auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(folder + "/" + name, std::ios::binary) << text;
    return folder + "/" + name;
  };
  // A comment that fills the file to exactly the largest size, or a byte past it.
  const auto sized = [&](const std::string& name, std::size_t bytes) {
    const std::string head = "# DCW-GMT 2.1.1\n" + ring + "#";
    return write(name, head + std::string(bytes - head.size() - 1, 'x') + "\n");
  };
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* what;
    std::string path;
    const char* said;  // empty: read
  } cases[] = {
      {"whole", write("heel", "# DCW-GMT 2.1.1\n" + ring), ""},
      {"CRLF", write("crlf", "# DCW-GMT 2.1.1\r\n> NL\r\n5.0 52.0\r\n5.1 52.0\r\n5.1 52.1\r\n"), ""},
      {"the largest size", sized("grootst", std::size_t{16} << 20), ""},
      {"a byte more", sized("te-groot", (std::size_t{16} << 20) + 1), "is te groot"},
      {"a source without its version", write("bron", "# DCW-GMT\n" + ring),
       "is beschadigd (geen Nederland of geen bron)"},
      {"a point off the maps", write("wereld", "# DCW-GMT 2.1.1\n" + ring + "> NL\n-179 -80\n179 80\n"),
       "is beschadigd (regel 7)"},
      // Just past each side of the maps' area.
      {"north", write("noord", "# DCW-GMT 2.1.1\n" + ring + "> BE\n5.0 54.6\n"), "is beschadigd (regel 7)"},
      {"south", write("zuid", "# DCW-GMT 2.1.1\n" + ring + "> BE\n5.0 49.4\n"), "is beschadigd (regel 7)"},
      {"west", write("west", "# DCW-GMT 2.1.1\n" + ring + "> BE\n1.9 52.0\n"), "is beschadigd (regel 7)"},
      {"east", write("oost", "# DCW-GMT 2.1.1\n" + ring + "> BE\n9.1 52.0\n"), "is beschadigd (regel 7)"},
      {"on the edges", write("randen", "# DCW-GMT 2.1.1\n" + ring + "> BE\n2.0 49.5\n9.0 54.5\n"), ""},
      {"a FIFO", fifo, "is geen gewoon bestand"},
      {"a folder", folder, "is geen gewoon bestand"},
      {"missing", folder + "/weg", "ontbreekt of is niet te lezen"},
  };
  for (const auto& c : cases) {
    const geo::Country read = geo::ReadCountry(c.path);
    if (*c.said == '\0') {
      EXPECT_EQ(read.problem, "") << c.what;
      EXPECT_EQ(read.dataset, "DCW-GMT 2.1.1") << c.what;
      EXPECT_EQ(read.netherlands.size(), 1U) << c.what;
    } else {
      EXPECT_EQ(read.problem, "de kaart van Nederland (" + c.path + ") " + c.said + "; installeer het programma opnieuw")
          << c.what;
      EXPECT_TRUE(read.netherlands.empty()) << c.what;
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
