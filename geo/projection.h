// The maps' projection: stereographic around Amersfoort, as the Dutch
// national grid is, so that the country keeps its shape. Positions in
// kilometres east and north of Amersfoort, and back to degrees.
#pragma once

namespace geo {

struct Km {
  double x = 0;  // east of Amersfoort
  double y = 0;  // north of Amersfoort
};

struct Degrees {
  double latitude = 0;
  double longitude = 0;
};

[[nodiscard]] Km Project(double latitude, double longitude);
[[nodiscard]] Degrees Unproject(Km at);

// The distance between two places on the earth, in km (great circle).
[[nodiscard]] double DistanceKm(Degrees a, Degrees b);

}  // namespace geo
