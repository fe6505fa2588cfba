#include "place_names.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "knmi_stations.h"
#include "own_file.h"

namespace fetch {
namespace {

// The largest answer kept: ten places are a few kB.
constexpr std::size_t kMaxPlaceAnswerBytes = std::size_t{1} << 20;
// The longest name or province taken, in bytes: Dutch names are far shorter.
constexpr std::size_t kLongestName = 100;

// Entries of one name this close are one place.
constexpr double kSamePlaceKm = 5;

// How far two found places lie apart, in km (flat over such distances).
double KmApart(const FoundPlace& one, const FoundPlace& other) {
  constexpr double kKmPerDegree = 111.19;
  const double north = (one.latitude - other.latitude) * kKmPerDegree;
  const double east = (one.longitude - other.longitude) * kKmPerDegree * std::cos(one.latitude * 3.14159265358979 / 180);
  return std::hypot(north, east);
}

// Degrees as a message writes them: "52.370".
std::string Degrees(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// The parts one after another. (Built by appending: GCC 12 warns falsely
// of overlapping copies in long chains of +.)
std::string Concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text.append(part);
  return text;
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// A name as compared: lower case, accents off the letters of Latin-1,
// hyphens as spaces, one space between words, the curly apostrophe as the
// straight one. "'s-Hertogenbosch" and "’s Hertogenbosch" are one name.
std::string Folded(std::string_view text) {
  // The letters U+00C0 to U+00FF without their accents; '*' for the signs.
  static constexpr std::string_view kBase = "aaaaaaaceeeeiiii*nooooo*ouuuuy**aaaaaaaceeeeiiii*nooooo*ouuuuy*y";
  std::string folded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    char letter = static_cast<char>(std::tolower(byte));
    if (byte == 0xC3 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0xBF && kBase[next - 0x80] != '*') {
        letter = kBase[next - 0x80];
        ++i;
      }
    } else if (text.substr(i, 3) == "\xE2\x80\x99") {  // ’
      letter = '\'';
      i += 2;
    }
    if (letter == '-' || letter == '\t') letter = ' ';
    if (letter == ' ' && (folded.empty() || folded.back() == ' ')) continue;
    folded += letter;
  }
  while (!folded.empty() && folded.back() == ' ') folded.pop_back();
  return folded;
}

// RFC 3986: every byte but the unreserved ones as %XX.
std::string PercentEncoded(std::string_view text) {
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += c;
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      encoded += escape;
    }
  }
  return encoded;
}

// "Bergen (Noord-Holland)".
std::string WithProvince(const FoundPlace& place) {
  return place.province.empty() ? place.name : Concat({place.name, " (", place.province, ")"});
}

// "A, B en C"; alternatives "A, B of C".
std::string Listed(const std::vector<std::string>& names, const char* last = " en ") {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? last : ", ";
    text += names[i];
  }
  return text;
}

constexpr const char* kDegreesInstead = "geef de plek in graden, bv. --plaats 52.10,5.18";

}  // namespace

namespace {

// The twelve provinces by the names the gazetteer gives them, and the
// abbreviations Dutch people write them with, folded ("N-H" is "n h").
struct Province {
  std::string_view name;
  std::array<std::string_view, 4> also;
};
constexpr Province kProvinces[] = {
    {"Groningen", {"gr", "gn", "grn", ""}},        {"Friesland", {"fr", "frl", "fryslan", ""}},
    {"Drenthe", {"dr", "dre", "", ""}},            {"Overijssel", {"ov", "ovl", "", ""}},
    {"Flevoland", {"fl", "flevo", "", ""}},        {"Gelderland", {"gld", "gl", "gelre", ""}},
    {"Utrecht", {"ut", "utr", "", ""}},            {"Noord-Holland", {"nh", "n h", "", ""}},
    {"Zuid-Holland", {"zh", "z h", "", ""}},       {"Zeeland", {"zl", "zld", "z", ""}},
    {"Noord-Brabant", {"nb", "n b", "nbr", "brabant"}}, {"Limburg", {"l", "lb", "lim", "lbg"}},
};

// The province `text` names, by its name or an abbreviation; none.
const Province* ProvinceNamed(std::string_view text) {
  const std::string folded = Folded(text);
  for (const Province& province : kProvinces) {
    if (Folded(province.name) == folded) return &province;
    for (const std::string_view also : province.also) {
      if (!also.empty() && also == folded) return &province;
    }
  }
  return nullptr;
}

// Whether the gazetteer's province `found` is the one typed.
bool SameProvince(std::string_view found, std::string_view typed) {
  const Province* one = ProvinceNamed(found);
  const Province* other = ProvinceNamed(typed);
  return one != nullptr && other != nullptr ? one == other : Folded(found) == Folded(typed);
}

}  // namespace

TypedPlace SplitTypedPlace(std::string_view typed) {
  // "Bergen, Limburg", "Bergen, L"; "Bergen (NH)", "Bergen NH" when what
  // stands in the brackets or last is a province.
  const auto split = [](std::string_view name, std::string_view province) {
    const Province* known = ProvinceNamed(province);
    return TypedPlace{Trimmed(name), known != nullptr ? std::string(known->name) : Trimmed(province)};
  };
  if (const std::size_t comma = typed.rfind(','); comma != std::string_view::npos) {
    return split(typed.substr(0, comma), typed.substr(comma + 1));
  }
  const std::string whole = Trimmed(typed);
  const std::string_view text(whole);
  if (const std::size_t open = text.rfind('('); open != std::string_view::npos && text.ends_with(')')) {
    const std::string_view inside = text.substr(open + 1, text.size() - open - 2);
    if (ProvinceNamed(inside) != nullptr) return split(text.substr(0, open), inside);
  }
  if (const std::size_t space = text.rfind(' '); space != std::string_view::npos) {
    const std::string_view last = text.substr(space + 1);
    if (last.size() >= 2 && ProvinceNamed(last) != nullptr) return split(text.substr(0, space), last);
  }
  return {whole, {}};
}

bool IsPostcode(std::string_view name) {
  const std::string text = Trimmed(name);
  const auto digits = [&](std::size_t from, std::size_t count) {
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                       text.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
  };
  const auto letters = [&](std::size_t from) {
    return std::isalpha(static_cast<unsigned char>(text[from])) != 0 &&
           std::isalpha(static_cast<unsigned char>(text[from + 1])) != 0;
  };
  if (text.size() == 4) return digits(0, 4);
  if (text.size() == 6) return digits(0, 4) && letters(4);
  if (text.size() == 7) return digits(0, 4) && text[4] == ' ' && letters(5);
  return false;
}

std::string PlaceQuery(const std::string& name) {
  // A postcode is asked by its four digits: the letters narrow it to a
  // street, which the gazetteer does not know.
  // A name is asked as one spelling of it: the service ignores case and
  // spaces round it, and so one entry of the cache serves every spelling.
  std::string asked = IsPostcode(name) ? Trimmed(name).substr(0, 4) : std::string();
  if (asked.empty()) {
    for (const char c : Trimmed(name)) {
      if ((c == ' ' || c == '\t') && (asked.empty() || asked.back() == ' ')) continue;
      asked += c == '\t' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return Concat({"name=", PercentEncoded(asked), "&count=", std::to_string(kPlacesPerName),
                 "&language=nl&countryCode=NL&format=json"});
}

std::vector<FoundPlace> ReadPlaceAnswer(std::string_view body) {
  const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
  if (!answer.is_object()) {
    throw FetchError("het antwoord van Open-Meteo op de plaatsnaam is geen (hele) JSON", false);
  }
  if (const auto error = answer.find("error"); error != answer.end() && *error == true) {
    const auto reason = answer.find("reason");
    throw ServiceRefusal(reason != answer.end() && reason->is_string() ? reason->get<std::string>()
                                                                       : std::string("(geen reden)"));
  }
  std::vector<FoundPlace> found;
  const auto results = answer.find("results");
  if (results == answer.end()) return found;  // no place has the name
  if (!results->is_array()) throw FetchError("het antwoord van Open-Meteo op de plaatsnaam heeft geen lijst", false);
  for (const nlohmann::json& result : *results) {
    const auto text = [&](const char* key) {
      const auto at = result.find(key);
      return at != result.end() && at->is_string() ? at->get<std::string>() : std::string();
    };
    const auto latitude = result.find("latitude");
    const auto longitude = result.find("longitude");
    if (!result.is_object() || latitude == result.end() || longitude == result.end() ||
        !latitude->is_number() || !longitude->is_number() || text("name").empty() ||
        std::abs(latitude->get<double>()) > 90 || std::abs(longitude->get<double>()) > 180) {
      throw FetchError("Open-Meteo gaf een plaats zonder naam of plek", false);
    }
    FoundPlace place{text("name"), latitude->get<double>(), longitude->get<double>(), text("admin1"),
                     text("country_code"), {}};
    // Names are shown, written in CSV and handed on a line each: no control
    // characters, and no name longer than a Dutch place's.
    for (const std::string* name : {&place.name, &place.province}) {
      if (name->size() > kLongestName ||
          std::any_of(name->begin(), name->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
        throw FetchError("Open-Meteo gaf een plaats met een naam die geen naam kan zijn", false);
      }
    }
    // A place in the Netherlands lies where the Netherlands is: an answer
    // that says otherwise is wrong, and is not kept.
    if (place.country == "NL" && !records::InNetherlandsArea(place.latitude, place.longitude)) {
      throw FetchError(Concat({"Open-Meteo gaf ", place.name, " in Nederland op een plek ver buiten Nederland (",
                               Degrees(place.latitude), ",", Degrees(place.longitude), ")"}),
                       false);
    }
    if (const auto codes = result.find("postcodes"); codes != result.end() && codes->is_array()) {
      for (const nlohmann::json& code : *codes) {
        if (code.is_string()) place.postcodes.push_back(code.get<std::string>());
      }
    }
    found.push_back(std::move(place));
  }
  return found;
}

PlaceChoice ChoosePlace(std::string_view typed, const std::vector<FoundPlace>& found) {
  const TypedPlace asked = SplitTypedPlace(typed);
  const std::string quoted = Concat({"'", Trimmed(typed), "'"});
  std::vector<FoundPlace> dutch;
  for (const FoundPlace& place : found) {
    if (place.country == "NL") dutch.push_back(place);
  }
  if (asked.name.empty()) {
    return {std::nullopt,
            "geef bij --plaats een plaatsnaam, een postcode of de plek in graden, bv. --plaats 52.10,5.18"};
  }
  if (dutch.empty()) {
    return {std::nullopt, Concat({"geen plaats in Nederland gevonden met de naam ", quoted, "; ", kDegreesInstead})};
  }
  if (!asked.province.empty()) {
    std::vector<FoundPlace> within;
    std::vector<std::string> elsewhere;
    for (const FoundPlace& place : dutch) {
      if (SameProvince(place.province, asked.province)) {
        within.push_back(place);
      } else if (Folded(place.name) == Folded(asked.name)) {
        elsewhere.push_back(WithProvince(place));
      }
    }
    if (within.empty()) {
      const std::string instead = elsewhere.empty() ? std::string() : Concat({"; wel ", Listed(elsewhere)});
      return {std::nullopt, Concat({"geen plaats ", quoted, " in de provincie ", asked.province, instead, "; ",
                                    kDegreesInstead})};
    }
    dutch = within;
  }
  if (IsPostcode(asked.name)) {
    const std::string digits = Trimmed(asked.name).substr(0, 4);
    for (const FoundPlace& place : dutch) {
      // "2042" and "2042 AB" are 2042; "20420" is not.
      const auto same = [&](const std::string& code) {
        return code.starts_with(digits) &&
               (code.size() == digits.size() || std::isdigit(static_cast<unsigned char>(code[digits.size()])) == 0);
      };
      if (std::any_of(place.postcodes.begin(), place.postcodes.end(), same)) {
        return {place, {}};
      }
    }
    return {std::nullopt, Concat({"geen plaats in Nederland gevonden met postcode ", digits, "; ", kDegreesInstead})};
  }
  std::vector<FoundPlace> named;
  for (const FoundPlace& place : dutch) {
    if (Folded(place.name) == Folded(asked.name)) named.push_back(place);
  }
  if (named.empty()) {
    std::vector<std::string> like;
    for (std::size_t i = 0; i < dutch.size() && i < 3; ++i) like.push_back(WithProvince(dutch[i]));
    return {std::nullopt, Concat({"geen plaats in Nederland heet ", quoted, "; bedoel je ", Listed(like, " of "),
                                  "? Of ", kDegreesInstead})};
  }
  std::vector<std::string> provinces;
  std::vector<std::string> choices;
  for (const FoundPlace& place : named) {
    if (std::find(provinces.begin(), provinces.end(), Folded(place.province)) != provinces.end()) continue;
    provinces.push_back(Folded(place.province));
    choices.push_back(WithProvince(place));
  }
  if (provinces.size() > 1) {
    return {std::nullopt, Concat({"--plaats ", quoted, " past bij meer dan één plaats: ", Listed(choices),
                                  "; kies er één met de provincie erbij, bv. --plaats \"", named.front().name, ", ",
                                  named.front().province, "\""})};
  }
  // Two of one name in one province: the province cannot choose. Entries
  // close together are one place that the gazetteer holds twice.
  for (const FoundPlace& place : named) {
    if (KmApart(place, named.front()) > kSamePlaceKm) {
      std::vector<std::string> where;
      for (const FoundPlace& one : named) {
        where.push_back(Concat({one.name, " bij ", Degrees(one.latitude), ",", Degrees(one.longitude)}));
      }
      return {std::nullopt, Concat({"in ", named.front().province, " heten meer plaatsen ", quoted, ": ",
                                    Listed(where), "; geef de plek in graden, bv. --plaats ",
                                    Degrees(named.front().latitude), ",", Degrees(named.front().longitude)})};
    }
  }
  return {named.front(), {}};
}

PlaceChoice LookUpPlace(std::string_view typed, const ServiceUse& use, const Get& get,
                        const std::vector<KnownPlace>& known) {
  const TypedPlace asked = SplitTypedPlace(typed);
  if (asked.name.empty()) return ChoosePlace(typed, {});
  if (!IsPostcode(asked.name)) {
    std::vector<FoundPlace> named;
    bool wellKnown = true;
    for (const KnownPlace& place : known) {
      if (Folded(place.place.name) != Folded(asked.name)) continue;
      named.push_back(place.place);
      wellKnown = wellKnown && place.wellKnown;
    }
    // A smaller place may share its name with another the known places
    // lack (Bergen in Limburg): only towns people know are answered here.
    if (!named.empty() && wellKnown) {
      // A province the known places lack may still have a smaller place of
      // the name: the service knows more.
      PlaceChoice choice = ChoosePlace(typed, named);
      if (choice.place || asked.province.empty()) return choice;
    }
  }
  const std::string query = PlaceQuery(asked.name);
  const std::string folder = use.cache.path.empty() ? std::string() : Concat({use.cache.path, "/plaatsen"});
  const std::string path = folder.empty() ? std::string() : Concat({folder, "/", CacheKey(query), ".json"});
  const auto notice = [&use](const std::string& text) {
    if (use.notice) use.notice(text);
  };
  if (!path.empty() && !use.refresh) {
    const care::OwnFileRead file = care::ReadOwnFile(path, kMaxPlaceAnswerBytes);
    if (file.outcome == care::OwnFileRead::Outcome::kRefused) {
      notice(Concat({path, ": ", file.why, "; opnieuw gevraagd"}));
    }
    if (file.outcome == care::OwnFileRead::Outcome::kRead) {
      try {
        return ChoosePlace(typed, ReadPlaceAnswer(file.bytes));
      } catch (const FetchError&) {
        notice(Concat({path, ": onvolledig of beschadigd; opnieuw gevraagd"}));
      }
    }
  }
  Patience patience;
  patience.attempts = use.attempts;
  patience.firstPause = use.firstPause;
  patience.waiting = use.waiting;
  RequestPace pace(kOpenMeteoLimits, LedgerPath(use.cache), {}, {},
                   PaceWatch{patience.longestWait, use.paceWaiting, use.notice});
  HttpAnswer answer;
  std::vector<FoundPlace> found;
  try {
    answer = AskPatiently(
        [&] {
          pace.Before(1);
          return get(query);
        },
        [](long status) { return status == 200 || status == 400; }, "Open-Meteo", patience);
    found = ReadPlaceAnswer(answer.body);  // a refusal reads as one
    if (answer.status != 200) {
      throw FetchError(Concat({"Open-Meteo antwoordde met ", StatusText("Open-Meteo", answer)}), false);
    }
  } catch (const FetchError& error) {
    throw FetchError(Concat({"de plaatsnaam '", asked.name, "' opzoeken bij Open-Meteo mislukt: ", error.what()}),
                     error.Retry());
  }
  // An answer without places is not kept: the gazetteer may learn the name.
  if (!path.empty() && !found.empty()) {
    try {
      care::MakeOwnFolders(use.cache.anchor, folder);
      care::ReplaceOwnFile(path, answer.body);
    } catch (const std::exception& error) {
      notice(Concat({"kan de cache niet bijwerken (", error.what(), "); deze keer zonder cache"}));
    }
  }
  return ChoosePlace(typed, found);
}

}  // namespace fetch
