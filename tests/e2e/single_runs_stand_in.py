"""A local stand-in for Open-Meteo's Single Runs API (GET /v1/forecast with
`run=YYYY-MM-DDT00:00`), in the documented shape of the forecast API. A run's
values are the real KNMI hours of De Bilt's file at the times asked, turned
into the service's units, and worse as the lead grows: each value is moved
by a deterministic amount that grows with the days since the run (none on
the run's own day). The KNMI model (`_knmi_seamless`) gives nothing after
the run's first 60 hours, where the default model (`_best_match`) goes on.
Runs before `archive_start` get the service's error answer. Every request is
recorded; `mode` makes it misbehave as the forecast's stand-in does.
"""
import datetime
import json
import zlib

import knmi_file
from open_meteo_stand_in import UNITS, JsonServer, to_service_units

KNMI_MODEL_HOURS = 60
MODES = ("data", "status500", "html", "cut", "missing_variable", "not_hourly")


def hours_by_time(path):
    """KNMI's hours as service values, by their time "YYYY-MM-DDTHH:00" (UT)."""
    hours = {}
    for fields in knmi_file.hour_lines(path):
        day = datetime.datetime.strptime(fields["YYYYMMDD"], "%Y%m%d")
        time = day + datetime.timedelta(hours=int(fields["HH"]))
        hours[time.strftime("%Y-%m-%dT%H:%M")] = to_service_units(fields)
    return hours


def worse(variable, value, lead, seed):
    """The value as a run `lead` days ahead gives it."""
    if value is None or lead == 0:
        return value
    step = ((seed * 7919) % 13 - 6) / 6  # -1 to 1, the same for the same hour
    if variable == "cloud_cover":
        return min(100.0, max(0.0, value + step * 15 * lead))
    if variable == "wind_speed_10m":
        return max(0.0, round(value + step * 0.9 * lead, 1))
    if variable == "precipitation":
        return 0.0 if value > 0 and step * lead > 2 else value
    if variable == "sunshine_duration":
        return min(3600.0, max(0.0, value + step * 500 * lead))
    return value


class StandIn(JsonServer):
    """The Single Runs API's stand-in."""

    def __init__(self, record_path):
        self.hours = hours_by_time(record_path)
        self.mode = "data"
        self.archive_start = "2000-01-01"
        # Hours past the record's end answered with the real ones this many
        # years before (the README's example of a month the archive holds).
        self.years_back = 0
        super().__init__()

    def answer(self, query):
        run = datetime.datetime.fromisoformat(query["run"])
        if query["run"][:10] < self.archive_start:
            return 400, json.dumps({"error": True, "reason": "The requested run is not in the "
                                    "archive"}), "application/json"
        if self.mode == "status500":
            return 500, "Internal Server Error", "text/plain"
        if self.mode == "html":
            return 200, "<!DOCTYPE html><html><body>Bad gateway</body></html>", "text/html"
        start = datetime.datetime.fromisoformat(query["start_hour"])
        end = datetime.datetime.fromisoformat(query["end_hour"])
        count = int((end - start).total_seconds() // 3600) + 1
        moments = [start + datetime.timedelta(hours=i) for i in range(count)]
        times = [moment.strftime("%Y-%m-%dT%H:%M") for moment in moments]
        hourly = {"time": list(times)}
        if self.mode == "not_hourly":
            hourly["time"][5] = hourly["time"][5][:-2] + "30"
        units = {"time": "iso8601"}
        for variable in query["hourly"].split(","):
            for model in query["models"].split(","):
                key = variable + "_" + model
                values = []
                for i, (moment, time) in enumerate(zip(moments, times)):
                    hours_ahead = (moment - run).total_seconds() / 3600
                    if model == "knmi_seamless" and hours_ahead > KNMI_MODEL_HOURS:
                        values.append(None)
                        continue
                    lead = (moment - datetime.timedelta(hours=1)).date() - run.date()
                    source = time
                    if time not in self.hours and self.years_back:
                        source = moment.replace(year=moment.year - self.years_back).strftime(
                            "%Y-%m-%dT%H:%M")
                    real = self.hours.get(source, {}).get(variable)
                    values.append(worse(variable, real, lead.days, zlib.crc32(source.encode())))
                hourly[key] = values
                units[key] = UNITS[variable]
        if self.mode == "missing_variable":
            del hourly[next(key for key in hourly if key.endswith("_best_match"))]
        body = json.dumps({"latitude": round(float(query["latitude"]) - 0.01, 3),
                           "longitude": round(float(query["longitude"]) + 0.02, 3),
                           "generationtime_ms": 0.4, "utc_offset_seconds": 0, "timezone": "GMT",
                           "timezone_abbreviation": "GMT", "elevation": 2.0,
                           "hourly_units": units, "hourly": hourly})
        if self.mode == "cut":
            body = body[:len(body) // 2]
        return 200, body, "application/json"
