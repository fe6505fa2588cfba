"""A local stand-in for Open-Meteo's forecast API (GET /v1/forecast), in
its documented shape: latitude, longitude, utc_offset_seconds, timezone,
hourly_units and hourly (time and one array per variable and model). Its
values are real KNMI hours (De Bilt's file) from a fixed day on, turned into
the service's units and given the dates asked, so that a forecast day's
scores can be checked against the same values in a KNMI file. The KNMI
model (`_knmi_seamless`) lacks visibility after its first 60 hours, as
HARMONIE does; the default model (`_best_match`) has every hour. `mode`
makes it misbehave, and every request is recorded.
"""
import datetime
import http.server
import json
import threading
import time
import urllib.parse
import zlib

import knmi_file

SOURCE_FIRST_DAY = "20240601"  # where the real hours are taken from
KNMI_VISIBILITY_HOURS = 60
UNITS = {"cloud_cover": "%", "wind_speed_10m": "m/s", "precipitation": "mm", "visibility": "m",
         "sunshine_duration": "s"}
MODES = ("data", "error400", "status500", "html", "cut", "missing_variable", "unknown_variable",
         "unequal", "not_hourly", "other_days", "garbage_cache", "whole_days", "impossible",
         "slow")
# Values no variable can have, put in by mode "impossible": (variable, hour
# index from the first asked hour, value).
IMPOSSIBLE = (("wind_speed_10m", 9, 1e9), ("cloud_cover", 9, 150.0))


def to_service_units(hour):
    """One KNMI hour (column texts) as the forecast's values; None: missing."""
    def number(column):
        text = hour.get(column, "").strip()
        return int(text) if text.lstrip("-").isdigit() else None
    n, fh, rh, m, sq = (number(c) for c in ("N", "FH", "RH", "M", "SQ"))
    return {
        "cloud_cover": None if n is None else min(n, 8) * 12.5,
        "wind_speed_10m": None if fh is None else fh / 10,
        "precipitation": None if rh is None else (0.03 if rh == -1 else rh / 10),
        "visibility": None if m is None else (500.0 if m == 1 else 24000.0),
        "sunshine_duration": None if sq is None else (100.0 if sq == -1 else sq * 360.0),
    }


def real_hours(path):
    """KNMI's hours from SOURCE_FIRST_DAY on, in order, as service values."""
    hours = []
    for fields in knmi_file.hour_lines(path):
        if fields["YYYYMMDD"] >= SOURCE_FIRST_DAY:
            hours.append(to_service_units(fields))
        if len(hours) >= 24 * 20:
            break
    return hours


class JsonServer:
    """A GET server on a free port of 127.0.0.1, in a thread of its own, that
    records every request and answers with `self.answer(query)`."""

    def __init__(self):
        self.requests = []
        # Spoils the list of answers to several places before it is sent
        # (swaps two, takes out their coordinates, ...); None: as it is.
        self.spoil = None
        stand_in = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                url = urllib.parse.urlparse(self.path)
                query = {key: values[0] for key, values in urllib.parse.parse_qs(url.query).items()}
                stand_in.requests.append({"path": url.path, "query": query,
                                          "headers": dict(self.headers),
                                          "time": time.monotonic()})
                status, body, kind, *headers = stand_in.route_places(url.path, query)
                data = body.encode("utf-8")
                self.send_response(status)
                for name, value in (headers[0] if headers else {}).items():
                    self.send_header(name, value)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d/v1/forecast" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def route(self, path, query):
        """The answer to a GET of `path`; every path is the API's own here."""
        return self.answer(query)

    def route_places(self, path, query):
        """As the service answers several places asked at once
        (comma-separated latitude and longitude): a list of the places'
        answers in the order asked; the first that is no good answer is the
        answer to all."""
        latitudes = query.get("latitude", "").split(",")
        longitudes = query.get("longitude", "").split(",")
        if len(latitudes) == 1 or len(latitudes) != len(longitudes):
            return self.route(path, query)
        answers = [self.route(path, dict(query, latitude=latitude, longitude=longitude))
                   for latitude, longitude in zip(latitudes, longitudes)]
        bodies = []
        for answer in answers:
            status, body, kind = answer[:3]
            if status != 200:
                return answer
            try:
                bodies.append(json.loads(body))
            except ValueError:
                return answer
        if self.spoil is not None:
            bodies = self.spoil(bodies)
        return 200, json.dumps(bodies), "application/json"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class StandIn(JsonServer):
    """The forecast API's stand-in."""

    def __init__(self, record_path):
        self.hours = real_hours(record_path)
        self.mode = "data"
        self.delay = 0  # seconds before each answer in mode "slow"
        self.busy_answers = 0  # 429 answers still to give in mode "busy"
        self.retry_after = "1"
        # Each place its own days of the real hours (a whole number of days
        # on, by its degrees), so that places differ; else all alike.
        self.vary_by_place = False
        # Or places near each other alike, the days shifting across the
        # country in bands, as weather does (for the README's field map).
        self.vary_smoothly = False
        super().__init__()

    def place_shift(self, query):
        """The hours a place's values lie after the first's."""
        if self.vary_smoothly:
            band = round((float(query["latitude"]) - 50.7) * 2.0 + (float(query["longitude"]) - 3.3) * 0.9)
            return 24 * (band % 17)
        if not self.vary_by_place:
            return 0
        place = (query["latitude"] + "," + query["longitude"]).encode()
        return 24 * (zlib.crc32(place) % 17)

    def answer(self, query):
        if self.mode == "busy" and self.busy_answers > 0:
            # Open-Meteo's answer when a limit is reached.
            self.busy_answers -= 1
            return (429, json.dumps({"error": True, "reason": "Minutely API request limit exceeded. "
                                     "Please try again in one minute."}),
                    "application/json",
                    {"Retry-After": self.retry_after() if callable(self.retry_after)
                     else self.retry_after})
        if self.mode == "error400":
            return 400, json.dumps({"error": True, "reason": "Latitude must be in range of -90 to 90°. Given: 91.0."}), "application/json"
        if self.mode == "redirect_http":
            # A redirect to plain http (here the same server, which the
            # program must not follow).
            return 302, "", "text/plain", {"Location": self.url + "?omweg=1"}
        if self.mode == "status500":
            return 500, "Internal Server Error", "text/plain"
        if self.mode == "html":
            return 200, "<!DOCTYPE html><html><body>Bad gateway</body></html>", "text/html"
        if self.mode == "slow":
            time.sleep(self.delay)
        start = datetime.datetime.fromisoformat(query["start_hour"])
        end = datetime.datetime.fromisoformat(query["end_hour"])
        count = int((end - start).total_seconds() // 3600) + 1
        before = 0
        if self.mode == "whole_days":
            # A service that ignores start_hour and end_hour: whole days from
            # 00:00, and a day more.
            before, count = 1, count + 24 + 1
        times = [(start + datetime.timedelta(hours=i - before)).strftime("%Y-%m-%dT%H:%M")
                 for i in range(count)]
        if self.mode == "not_hourly":
            times[5] = times[5][:-2] + "30"
        if self.mode == "other_days":
            times = [(start + datetime.timedelta(days=1, hours=i)).strftime("%Y-%m-%dT%H:%M")
                     for i in range(count)]
        hourly = {"time": times}
        units = {"time": "iso8601"}
        for variable in query["hourly"].split(","):
            for model in query["models"].split(","):
                key = variable + "_" + model
                shift = self.place_shift(query)
                values = [self.hours[(i - before + shift) % len(self.hours)][variable]
                          for i in range(count)]
                if self.mode == "impossible":
                    for name, hour, value in IMPOSSIBLE:
                        if name == variable:
                            values[hour] = value
                if model == "knmi_seamless" and variable == "visibility":
                    values = [v if i < KNMI_VISIBILITY_HOURS else None for i, v in enumerate(values)]
                hourly[key] = values
                units[key] = UNITS[variable]
        if self.mode == "missing_variable":
            del hourly[next(key for key in hourly if key.endswith("_best_match"))]
        if self.mode == "unknown_variable":
            hourly["temperature_2m_best_match"] = [10.0] * count
        if self.mode == "unequal":
            key = next(key for key in hourly if key != "time")
            hourly[key] = hourly[key][:-1]
        body = json.dumps({"latitude": round(float(query["latitude"]) - 0.01, 3),
                           "longitude": round(float(query["longitude"]) + 0.02, 3),
                           "generationtime_ms": 0.4, "utc_offset_seconds": 0, "timezone": "GMT",
                           "timezone_abbreviation": "GMT", "elevation": 2.0,
                           "hourly_units": units, "hourly": hourly})
        if self.mode == "cut":
            body = body[:len(body) // 2]
        return 200, body, "application/json"
