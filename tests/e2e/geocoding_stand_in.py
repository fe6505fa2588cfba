"""A local stand-in for Open-Meteo's geocoding API (GET /v1/search), in its
documented shape: {"results": [{"id", "name", "latitude", "longitude",
"elevation", "feature_code", "country_code", "country", "admin1",
"timezone", "population", "postcodes"}, ...], "generationtime_ms"}, the
"results" left out when no place matches; {"error": true, "reason"} with
status 400 for a request without a name. Its gazetteer is a few real
places of GeoNames, Bergen twice in the Netherlands and once in Norway.
A name matches a place whose name starts with it or nearly equals it
(three letters or more), or one of its postcodes; countryCode filters, and
`count` cuts the list. Every request is recorded.
"""
import difflib
import json

import open_meteo_stand_in

PLACES = [
    {"id": 2744042, "name": "Zandvoort", "latitude": 52.37125, "longitude": 4.53333, "elevation": 3.0,
     "feature_code": "PPL", "country_code": "NL", "country": "Nederland", "admin1": "Noord-Holland",
     "timezone": "Europe/Amsterdam", "population": 16000, "postcodes": ["2040", "2041", "2042"]},
    {"id": 2747351, "name": "'s-Hertogenbosch", "latitude": 51.69917, "longitude": 5.30417,
     "elevation": 5.0, "feature_code": "PPLA", "country_code": "NL", "country": "Nederland",
     "admin1": "Noord-Brabant", "timezone": "Europe/Amsterdam", "population": 134520,
     "postcodes": ["5211", "5212", "5213"]},
    {"id": 2747373, "name": "Den Haag", "latitude": 52.07667, "longitude": 4.29861, "elevation": 2.0,
     "feature_code": "PPLG", "country_code": "NL", "country": "Nederland", "admin1": "Zuid-Holland",
     "timezone": "Europe/Amsterdam", "population": 474292, "postcodes": ["2511", "2512"]},
    {"id": 2759145, "name": "Bergen", "latitude": 52.66, "longitude": 4.70556, "elevation": 3.0,
     "feature_code": "PPL", "country_code": "NL", "country": "Nederland", "admin1": "Noord-Holland",
     "timezone": "Europe/Amsterdam", "population": 13000, "postcodes": ["1861"]},
    {"id": 2759144, "name": "Bergen", "latitude": 51.6, "longitude": 6.04167, "elevation": 15.0,
     "feature_code": "PPL", "country_code": "NL", "country": "Nederland", "admin1": "Limburg",
     "timezone": "Europe/Amsterdam", "population": 5000, "postcodes": ["5854"]},
    {"id": 3161732, "name": "Bergen", "latitude": 60.39299, "longitude": 5.32415, "elevation": 20.0,
     "feature_code": "PPLA", "country_code": "NO", "country": "Noorwegen", "admin1": "Vestland",
     "timezone": "Europe/Oslo", "population": 213585, "postcodes": ["5003"]},
    {"id": 2988507, "name": "Parijs", "latitude": 48.85341, "longitude": 2.3488, "elevation": 42.0,
     "feature_code": "PPLC", "country_code": "FR", "country": "Frankrijk", "admin1": "Île-de-France",
     "timezone": "Europe/Paris", "population": 2138551, "postcodes": ["75001"]},
]


def matches(name, place):
    asked, known = name.casefold(), place["name"].casefold()
    if name in place["postcodes"]:
        return True
    if len(asked) < 3:
        return asked == known
    return known.startswith(asked) or difflib.SequenceMatcher(None, asked, known).ratio() >= 0.85


class StandIn(open_meteo_stand_in.JsonServer):
    def __init__(self):
        super().__init__()
        self.url = self.url.replace("/v1/forecast", "/v1/search")
        self.refusal = None  # a reason: every request refused with it (status 400)
        self.altered = None  # place -> place: what the answers say of each place instead

    def route(self, path, query):
        name = query.get("name", "")
        if self.refusal is not None:
            return 400, json.dumps({"error": True, "reason": self.refusal}), "application/json"
        if not name:
            return 400, json.dumps({"error": True, "reason": "Parameter 'name' is required"}), \
                "application/json"
        found = [place for place in PLACES if matches(name, place) and
                 ("countryCode" not in query or place["country_code"] == query["countryCode"])]
        found.sort(key=lambda place: -place["population"])
        answer = {"generationtime_ms": 0.5}
        if self.altered is not None:
            found = [self.altered(dict(place)) for place in found]
        if found:
            answer["results"] = found[:int(query.get("count", 10))]
        return 200, json.dumps(answer), "application/json"
