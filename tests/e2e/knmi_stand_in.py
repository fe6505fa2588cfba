"""A local stand-in for KNMI's hourly-data service for scripts: answers a
form POST (start=YYYYMMDDHH, end=YYYYMMDDHH, vars=A:B, stns=N, inseason=Y) from a real
KNMI hourly file, re-headed in the script interface's "#" format, and records
every request. `mode` makes it misbehave the ways a real server can.
"""
import http.server
import threading
import time
import urllib.parse
import zipfile

STATION_LINES = {260: "# 260         5.180       52.100       1.90  De Bilt"}

MODES = ("data", "status500", "status404", "html", "cut_mid_line", "short_body", "slow",
         "every_station",  # any station is answered with De Bilt's hours
         "no_fog")  # the fog column (M) is empty, as at a station that does not observe it


class HourlyRecord:
    """The data lines of a KNMI file, by station and date, read by column name."""

    def __init__(self, path):
        with zipfile.ZipFile(path) as archive:
            text = archive.read(archive.namelist()[0]).decode("latin-1")
        self.names, self.lines = None, {}
        for line in text.splitlines():
            stripped = line.lstrip("# ").rstrip()
            if self.names is None:
                if stripped.startswith("STN,YYYYMMDD"):
                    self.names = [name.strip() for name in stripped.split(",")]
                continue
            if not line.strip():
                continue
            fields = [field.strip() for field in line.split(",")]
            key = (int(fields[0]), fields[1])
            self.lines.setdefault(key, []).append(dict(zip(self.names, fields)))

    def answer(self, stations, start, end, variables, every_station=False, years_back=0,
               blank=()):
        """The service's text for these stations, hours and variables; with
        `years_back`, hours past the record's end are the real ones that many
        years before. Hours before the record's start are those of a year of
        the record (2021 to 2024)."""
        if start[:8] <= max(date for _, date in self.lines):
            years_back = 0
        if end[:8] < min(date for _, date in self.lines):
            # Years before the record (a request holds one year at most):
            # the real hours of a year of the record with as many days.
            year = int(start[:4])
            leap = year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)
            years_back = year - (2024 if leap else 2021 + year % 3)
        shift = lambda stamp, years: f"{int(stamp[:4]) + years:04d}" + stamp[4:]
        start, end = shift(start, -years_back), shift(end, -years_back)
        columns = [name for name in self.names[3:] if name in variables]
        head = ["# BRON: KONINKLIJK NEDERLANDS METEOROLOGISCH INSTITUUT (KNMI)",
                "# Opmerking: door stationsverplaatsingen en veranderingen in waarneemmethodieken "
                "zijn deze tijdreeksen van uurwaarden mogelijk inhomogeen!",
                "# ",
                "# STN         LON(east)   LAT(north)  ALT(m)  NAME"]
        head += [STATION_LINES[s] if s in STATION_LINES else
                 f"# {s}         5.180       52.100       1.90  Station {s}"
                 for s in stations if s in STATION_LINES or every_station]
        head += ["# ", "# YYYYMMDD = datum (YYYY=jaar,MM=maand,DD=dag) / date",
                 "# ", "# " + ",".join(["STN", "YYYYMMDD", "   HH"] + [f"{c:>5}" for c in columns]),
                 "# "]
        rows = []
        for station in stations:
            for (s, date), hours in sorted(self.lines.items()):
                if s != (260 if every_station else station) or not start[:8] <= date <= end[:8]:
                    continue
                shifted = int(date[:4]) + years_back
                if date[4:] == "0229" and not (shifted % 4 == 0 and (shifted % 100 != 0 or shifted % 400 == 0)):
                    continue  # a leap day moved into a year without one
                for hour in hours:
                    stamp = date + f"{int(hour['HH']):02d}"
                    if start <= stamp <= end:
                        rows.append(",".join([f"{station:>5}", shift(date, years_back),
                                              f"{int(hour['HH']):>5}"] +
                                             ["     " if c in blank else f"{hour[c]:>5}"
                                              for c in columns]))
        return "\n".join(head + rows) + "\n"


class StandIn:
    """The server, on a free port of 127.0.0.1, in a thread of its own."""

    def __init__(self, record_path):
        self.record = HourlyRecord(record_path)
        self.mode = "data"
        self.years_back = 0  # hours past the record's end: the real ones this many years before
        self.requests = []   # each: {"fields": {...}, "headers": {...}, "method": ...}
        self.delay = 0       # seconds before each answer in mode "slow"
        self.stall_from = 0  # in mode "slow", the first request that waits (counting from 0)
        self.packing = None  # bytes -> bytes: answers sent packed (Content-Encoding: gzip)
        self.first_year = 0  # no hours of years before it, as for a station that began later
        self.failing_station = None  # a request that asks it is answered 500
        self.missing_station = None  # left out of the answer's station table and lines
        stand_in = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_POST(self):
                length = int(self.headers.get("Content-Length", 0))
                form = urllib.parse.parse_qs(self.rfile.read(length).decode())
                fields = {key: values[0] for key, values in form.items()}
                stand_in.requests.append({"fields": fields, "headers": dict(self.headers),
                                          "path": self.path})
                stand_in.respond(self, fields)

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/klimatologie/uurgegevens"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    def respond(self, handler, fields):
        def send(status, body, content_type="text/plain", length=None):
            data = body.encode("latin-1")
            if self.packing is not None:
                data = self.packing(data)
            try:
                handler.send_response(status)
                handler.send_header("Content-Type", content_type)
                if self.packing is not None:
                    handler.send_header("Content-Encoding", "gzip")
                handler.send_header("Content-Length", str(len(data) if length is None else length))
                handler.end_headers()
                handler.wfile.write(data)
                handler.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                pass  # the client gave up waiting

        asked = [int(s) for s in fields.get("stns", "").split(":") if s]
        stations = [s for s in asked if s != self.missing_station]
        start, end = fields.get("start", ""), fields.get("end", "")

        def answer(first, last):
            return self.record.answer(stations, first, last, fields.get("vars", "").split(":"),
                                      every_station=self.mode == "every_station",
                                      years_back=self.years_back,
                                      blank=("M",) if self.mode == "no_fog" else ())
        if fields.get("inseason") == "Y":
            # The days between start's and end's day of the year, in every
            # year from start's to end's: the header once, then the lines
            # by station and time, as the service sorts them.
            parts = [answer(f"{year}{start[4:]}", f"{year}{end[4:]}").splitlines()
                     for year in range(int(start[:4]), int(end[:4]) + 1)]
            head = [line for line in parts[0] if line.startswith("#")]
            rows = sorted((line for part in parts for line in part if not line.startswith("#")),
                          key=lambda line: [int(field) for field in line.split(",")[:3]])
            body = "\n".join(head + rows) + "\n"
        else:
            body = answer(start, end)
        if self.first_year:
            body = "".join(line for line in body.splitlines(keepends=True)
                           if line.startswith("#") or int(line.split(",")[1][:4]) >= self.first_year)
        if self.mode == "slow" and len(self.requests) > self.stall_from:
            time.sleep(self.delay)
        if self.mode == "status500" or self.failing_station in asked:
            send(500, "Internal Server Error\n")
        elif self.mode == "status404":
            send(404, "Not Found\n")
        elif self.mode == "html":
            send(200, "<!DOCTYPE html>\n<html><body>Onderhoud</body></html>\n", "text/html")
        elif self.mode == "cut_mid_line":
            send(200, body[:len(body) * 2 // 3].rstrip("\n")[:-3])
        elif self.mode == "short_body":
            data = body[:len(body) // 2]
            send(200, data, length=len(body))
            handler.close_connection = True
        else:
            send(200, body)
