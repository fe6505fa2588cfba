// Places in the Netherlands by the names Dutch people type: "Zandvoort",
// "Den Haag", "'s-Hertogenbosch", "Bergen, Limburg" (a province to choose
// among places of one name) or a postcode, "2042". Found with Open-Meteo's
// geocoding API (GeoNames' data, CC BY 4.0), asked once per name and kept
// for good: names do not move.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forecast_source.h"

namespace fetch {

// The geocoding API's search.
inline constexpr const char* kPlaceSearchUrl = "https://geocoding-api.open-meteo.com/v1/search";

// What was typed, split: the name asked of the service, and the province
// after a comma ("Bergen, Limburg"), empty when none.
struct TypedPlace {
  std::string name;
  std::string province;
};
[[nodiscard]] TypedPlace SplitTypedPlace(std::string_view typed);

// Whether `typed` is a postcode: four digits, with or without the two
// letters after them ("2042", "2042 AB").
[[nodiscard]] bool IsPostcode(std::string_view name);

// The search's query for `name`: at most kPlacesPerName places in the
// Netherlands, named in Dutch.
inline constexpr int kPlacesPerName = 10;
[[nodiscard]] std::string PlaceQuery(const std::string& name);

// A place of the service's answer.
struct FoundPlace {
  std::string name;
  double latitude = 0;
  double longitude = 0;
  std::string province;  // admin1: "Noord-Holland"; may be empty
  std::string country;   // "NL"
  std::vector<std::string> postcodes;
};

// The service's answer read: its places in its own order (none: no place
// has the name). Throws ServiceRefusal for its error answer, FetchError for
// anything else that is not an answer.
[[nodiscard]] std::vector<FoundPlace> ReadPlaceAnswer(std::string_view body);

// The place `typed` means among `found`, or why there is none, said so that
// the user knows what to type instead: no place in the Netherlands by that
// name; several (named with their provinces, and how to choose one).
struct PlaceChoice {
  std::optional<FoundPlace> place;
  std::string refusal;
};
[[nodiscard]] PlaceChoice ChoosePlace(std::string_view typed, const std::vector<FoundPlace>& found);

// A place the program knows itself (its list of towns), and whether it is
// a town people know, whose name no smaller place would be meant by.
struct KnownPlace {
  FoundPlace place;
  bool wellKnown = false;
};

// Looks `typed` up: first among `known`, whose places of the typed name
// settle it when they are all well known and give one place, or, without
// a province typed, several to choose from; else the service's answer for
// its name from the cache, kept for good, or asked (within Open-Meteo's
// limits, retried as every request is). Throws FetchError when no answer
// came.
[[nodiscard]] PlaceChoice LookUpPlace(std::string_view typed, const ServiceUse& use, const Get& get,
                                      const std::vector<KnownPlace>& known = {});

}  // namespace fetch
