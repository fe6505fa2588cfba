#include "model_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace fetch {
namespace {

// The models the program asks: their grids as Open-Meteo serves them, and
// an ensemble's members.
struct Model {
  std::string_view name;
  double spacingKm;
  int members;
};
constexpr Model kModels[] = {
    {"knmi_seamless", 2.5, 1},  // HARMONIE-AROME Netherlands over the country
    {"ukmo_global_ensemble_20km", 20.0, 18},  // MOGREPS-G: the control and 17 members
};

const Model* Find(std::string_view name) {
  for (const Model& model : kModels) {
    if (model.name == name) return &model;
  }
  return nullptr;
}
// A model not in the table: ECMWF's 0.25 degrees, the coarsest grid asked.
constexpr double kCoarsestKm = 28.0;

constexpr double kKmPerDegree = 6371.0 * std::numbers::pi / 180.0;
// What the answer's single-precision degrees add.
constexpr double kRoundingKm = 0.05;

// "3,8 km": one decimal, with the Dutch comma.
std::string Km(double km) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f km", km);
  std::string shown = text;
  if (const std::size_t point = shown.find('.'); point != std::string::npos) shown[point] = ',';
  return shown;
}

}  // namespace

double GridSpacingKm(std::string_view query) {
  const std::size_t at = query.find("models=");
  if (at == std::string_view::npos) return kCoarsestKm;
  std::string_view first = query.substr(at + 7);
  first = first.substr(0, first.find_first_of(",&"));
  const Model* model = Find(first);
  return model != nullptr ? model->spacingKm : kCoarsestKm;
}

int MembersOf(std::string_view model) {
  const Model* known = Find(model);
  return known != nullptr ? known->members : 1;
}

double ReachKm(double spacingKm) { return 1.5 * spacingKm + kRoundingKm; }

std::string OtherPlace(const GridPoint& grid, double latitude, double longitude, double spacingKm) {
  if (!grid.latitude || !grid.longitude || !std::isfinite(*grid.latitude) ||
      !std::isfinite(*grid.longitude)) {
    return "een antwoord zonder de plaats waarvoor het geldt (latitude en longitude)";
  }
  const double north = std::fabs(*grid.latitude - latitude) * kKmPerDegree;
  const double east = std::fabs(*grid.longitude - longitude) * kKmPerDegree *
                      std::cos(latitude * std::numbers::pi / 180.0);
  const double reach = ReachKm(spacingKm);
  if (north <= reach && east <= reach) return {};
  char where[48];
  std::snprintf(where, sizeof where, "%.3f, %.3f", *grid.latitude, *grid.longitude);
  return std::string("een antwoord voor een andere plaats (") + where + ", " +
         Km(std::max(north, east)) + " van de gevraagde plek; het rooster van het model laat " +
         Km(reach) + " toe)";
}

namespace {

// The distance from a place to a grid point in km, flat over these few km.
double KmBetween(double latitude, double longitude, const GridPoint& point) {
  const double north = (*point.latitude - latitude) * kKmPerDegree;
  const double east = (*point.longitude - longitude) * kKmPerDegree * std::cos(latitude * std::numbers::pi / 180.0);
  return std::hypot(north, east);
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> SwappedAnswers(const std::vector<AnsweredPlace>& places) {
  const auto known = [](const GridPoint& point) {
    return point.latitude && point.longitude && std::isfinite(*point.latitude) && std::isfinite(*point.longitude);
  };
  const auto to = [](const AnsweredPlace& place, const GridPoint& point) {
    return KmBetween(place.latitude, place.longitude, point);
  };
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (!known(places[i].answer)) continue;
    for (std::size_t j = i + 1; j < places.size(); ++j) {
      if (!known(places[j].answer) || (places[i].alone && places[j].alone)) continue;
      const double own = to(places[i], places[i].answer) + to(places[j], places[j].answer);
      const double crossed = to(places[i], places[j].answer) + to(places[j], places[i].answer);
      // Single-precision degrees in the answer: a hair is no swap.
      if (crossed + 2 * kRoundingKm < own) return std::pair{i, j};
    }
  }
  return std::nullopt;
}

}  // namespace fetch
