"""A local stand-in for Open-Meteo's Ensemble API (GET /v1/ensemble), in its
documented shape: latitude, longitude, utc_offset_seconds, timezone,
hourly_units and hourly, with each variable's member 0 under its plain name
and member m under `name_memberMM` (one model: no model suffix). Its values
are real KNMI hours (De Bilt's file), in the service's units: day D of the
answer is the real day `years_back` years before D, and member m takes the
hours of a day moved m x lead / 4 days away from it (alternately before and
after), so that the members agree today and move apart as the lead grows.
`mode` makes it misbehave, and every request is recorded.

Beside it, the metadata API (/data/<model>/static/meta.json, in its
documented shape) says which model run it serves: `model_run`, a UT
datetime, or None for a server that has no such page (404).
"""
import datetime
import json

import knmi_file
from open_meteo_stand_in import JsonServer, UNITS, to_service_units

MEMBERS = 18
MODES = ("data", "error400", "status500", "html", "member_missing_variable", "busy",
         "elsewhere")
META_PATH = "/data/ukmo_global_ensemble_20km/static/meta.json"


def real_days(path):
    """KNMI's hours of every day of the file: {date: [24 service hours]}."""
    days = {}
    for fields in knmi_file.hour_lines(path):
        date = datetime.datetime.strptime(fields["YYYYMMDD"], "%Y%m%d").date()
        days.setdefault(date, [None] * 24)[int(fields["HH"]) - 1] = to_service_units(fields)
    return days


def years_before(day, years):
    try:
        return day.replace(year=day.year - years)
    except ValueError:  # 29 February
        return day.replace(year=day.year - years, day=28)


class StandIn(JsonServer):
    def __init__(self, record_path):
        self.days = real_days(record_path)
        self.mode = "data"
        self.years_back = 2
        self.members = MEMBERS
        self.busy_answers = 0
        self.model_run = None
        self.vary_by_place = False  # each place its own days, a few days apart
        super().__init__()
        self.url = self.url.replace("/v1/forecast", "/v1/ensemble")

    def member_day(self, asked, lead, member):
        """The real day member `member` gives day `asked`, `lead` days ahead."""
        shift = (member * lead) // 4 * (1 if member % 2 == 0 else -1)
        return years_before(asked, self.years_back) + datetime.timedelta(days=shift)

    def value(self, asked, hour, lead, member, variable):
        hours = self.days.get(self.member_day(asked, lead, member))
        return None if hours is None or hours[hour] is None else hours[hour][variable]

    def route(self, path, query):
        if path != META_PATH:
            return self.answer(query)
        if self.model_run is None:
            return 404, "Not Found", "text/plain"
        start = int(self.model_run.replace(tzinfo=datetime.timezone.utc).timestamp())
        return 200, json.dumps({"last_run_initialisation_time": start,
                                "last_run_modification_time": start + 4 * 3600,
                                "last_run_availability_time": start + 4 * 3600 + 300,
                                "temporal_resolution_seconds": 3600,
                                "update_interval_seconds": 6 * 3600}), "application/json"

    def answer(self, query):
        if self.mode == "busy" and self.busy_answers > 0:
            self.busy_answers -= 1
            return (429, json.dumps({"error": True, "reason": "Hourly API request limit exceeded. "
                                     "Please try again in the next hour."}),
                    "application/json", {"Retry-After": "1"})
        if self.mode == "error400":
            return 400, json.dumps({"error": True, "reason": "Cannot initialize "
                                    "EnsembleMultiDomains from invalid String value "
                                    "ukmo_global_ensemble_20km"}), "application/json"
        if self.mode == "status500":
            return 500, "Internal Server Error", "text/plain"
        if self.mode == "html":
            return 200, "<!DOCTYPE html><html><body>Bad gateway</body></html>", "text/html"
        start = datetime.datetime.fromisoformat(query["start_hour"])
        end = datetime.datetime.fromisoformat(query["end_hour"])
        count = int((end - start).total_seconds() // 3600) + 1
        first_day = start.date()
        # Each place its own real days: shifted by a few days by its place.
        moved = datetime.timedelta(days=round(float(query["latitude"]) * 100) % 9 if self.vary_by_place else 0)
        stamps = [start + datetime.timedelta(hours=i) for i in range(count)]
        hourly = {"time": [stamp.strftime("%Y-%m-%dT%H:%M") for stamp in stamps]}
        units = {"time": "iso8601"}
        for variable in query["hourly"].split(","):
            for member in range(self.members):
                key = variable if member == 0 else "%s_member%02d" % (variable, member)
                if self.mode == "member_missing_variable" and member == 5 and variable == "visibility":
                    continue
                values = []
                for stamp in stamps:
                    # The hour that ends at the stamp: KNMI's block HH of its day.
                    block_end = stamp - datetime.timedelta(hours=1)
                    asked = block_end.date()
                    values.append(self.value(asked - moved, block_end.hour, (asked - first_day).days,
                                             member, variable))
                hourly[key] = values
                units[key] = UNITS[variable]
        latitude, longitude = float(query["latitude"]) - 0.04, float(query["longitude"]) + 0.05
        if self.mode == "elsewhere":  # an answer for Madrid
            latitude, longitude = 40.0, -3.7
        body = json.dumps({"latitude": round(latitude, 3), "longitude": round(longitude, 3),
                           "generationtime_ms": 2.1, "utc_offset_seconds": 0, "timezone": "GMT",
                           "timezone_abbreviation": "GMT", "elevation": 2.0,
                           "hourly_units": units, "hourly": hourly})
        return 200, body, "application/json"
