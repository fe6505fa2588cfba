"""End-to-end tests of dagwaarde-reeks --verwachting against a local
stand-in for Open-Meteo's forecast API (open_meteo_stand_in.py), whose
values are real KNMI hours in the service's units: a forecast day's rows
equal those of the same values written as a KNMI file (by the documented
conversion, done here independently), the request, the cache, every error,
places and station names.

Usage: reeks_verwachting_test.py PATH_TO_DAGWAARDE_REEKS PATH_TO_TESTS_DATA
"""
import datetime
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.dom.minidom

import open_meteo_stand_in

PROGRAM = None
DATA = None


# The columns of a day row before any of a place.
ROW_HEADER = "station,datum,versie,nbw,wind,neerslag,mist,dagwaarde,ontbreekt"


def round_half_up(value):
    return math.floor(value + 0.5 + 1e-9)


# The documented conversion, column by column: (variable, rule).
CONVERSION = {
    "N": ("cloud_cover", lambda v: 0 if v == 0 else 8 if v == 100 else
          min(7, max(1, round_half_up(v / 12.5)))),
    "FH": ("wind_speed_10m", lambda v: round_half_up(v * 10)),
    "DR": ("precipitation", lambda v: 10 if v >= 0.1 else 0),
    "RH": ("precipitation", lambda v: 0 if v == 0 else -1 if v < 0.05 else round_half_up(v * 10)),
    "M": ("visibility", lambda v: 1 if v < 1000 else 0),
    "SQ": ("sunshine_duration", lambda v: 0 if v == 0 else -1 if v < 180 else round_half_up(v / 360)),
}


def today():
    return datetime.datetime.now(datetime.timezone.utc).date()


class Forecast(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stand_in = open_meteo_stand_in.StandIn(os.path.join(DATA, "uurgeg_260_2021-2030.zip"))

    @classmethod
    def tearDownClass(cls):
        cls.stand_in.close()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dagwaarde-verwachting-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.cache = os.path.join(self.folder, "cache")
        self.stand_in.mode = "data"
        self.stand_in.requests.clear()
        self.environment = dict(os.environ, XDG_CACHE_HOME=self.cache,
                                DAGWAARDE_VERWACHTING_URL=self.stand_in.url,
                                DAGWAARDE_KNMI_PAUSE="0", DAGWAARDE_KNMI_TIMEOUT="2")

    def run_program(self, *args, **changes):
        return subprocess.run([PROGRAM, *args], capture_output=True, timeout=60,
                              env=dict(self.environment, **changes))

    def forecast(self, *args):
        done = self.run_program("--verwachting", *args)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        return done

    def cache_files(self):
        """The answers kept; the ledger of requests that every run shares is
        not one."""
        return sorted(name for _, _, names in os.walk(self.cache) for name in names
                      if name != "verzoeken-open-meteo")

    def as_knmi_file(self, number, name, latitude, longitude, days):
        """The stand-in's values for `days` days from today, turned into a
        KNMI file by the documented conversion."""
        columns = ["N", "FH", "DR", "RH", "M", "SQ"]
        lines = ["# %d:  %.3f  %.3f  0.00  %s" % (number, longitude, latitude, name),
                 "# STN,YYYYMMDD,HH," + ",".join(columns)]
        for i in range(days * 24):
            day = today() + datetime.timedelta(days=i // 24)
            values = self.stand_in.hours[i % len(self.stand_in.hours)]
            fields = []
            for column in columns:
                variable, rule = CONVERSION[column]
                value = values[variable]
                fields.append("" if value is None else str(rule(value)))
            lines.append("%d,%s,%d,%s" % (number, day.strftime("%Y%m%d"), i % 24 + 1,
                                          ",".join(fields)))
        path = os.path.join(self.folder, "verwachting_%d.txt" % number)
        with open(path, "w") as out:
            out.write("\n".join(lines) + "\n")
        return path

    def test_a_forecast_day_scores_as_the_same_values_in_a_knmi_file(self):
        done = self.forecast("--station", "260", "--versie", "alle")
        same = subprocess.run([PROGRAM, "--versie", "alle",
                               self.as_knmi_file(260, "De Bilt", 52.1, 5.18, 7)],
                              capture_output=True, timeout=60)
        self.assertEqual(done.stdout.decode(), same.stdout.decode())
        rows = done.stdout.decode().splitlines()[1:]
        self.assertEqual(len(rows), 7 * 3)
        self.assertEqual(rows[0].split(",")[:2], ["260", today().isoformat()])
        self.assertTrue(all(row.split(",")[7] for row in rows), "every day scored")
        # Visibility came from the default model after the KNMI model's 60 hours.
        last = today() + datetime.timedelta(days=6)
        self.assertEqual(done.stderr.decode(),
                         "dagwaarde-reeks: De Bilt: uit het standaardmodel van Open-Meteo, waar het "
                         "KNMI-model niets gaf: zicht %s t/m %s\n"
                         % (today() + datetime.timedelta(days=2), last))

    def test_the_request_follows_open_meteos_documentation(self):
        self.forecast("--station", "de bilt", "--versie", "zon", "--dagen", "3")
        [request] = self.stand_in.requests
        self.assertEqual(request["path"], "/v1/forecast")
        self.assertEqual(request["query"], {
            "latitude": "52.1000", "longitude": "5.1800",
            "hourly": "wind_speed_10m,precipitation,visibility,sunshine_duration",
            "models": "knmi_seamless,best_match", "wind_speed_unit": "ms", "timezone": "GMT",
            "start_hour": today().isoformat() + "T01:00",
            "end_hour": (today() + datetime.timedelta(days=3)).isoformat() + "T00:00"})
        self.assertTrue(request["headers"]["User-Agent"].startswith("dagwaarde-reeks/"))

    def test_van_and_tot_pick_days_of_the_forecast(self):
        second = (today() + datetime.timedelta(days=1)).isoformat()
        third = (today() + datetime.timedelta(days=2)).isoformat()
        done = self.forecast("--station", "260", "--van", second, "--tot", third)
        self.assertEqual([row.split(",")[1] for row in done.stdout.decode().splitlines()[1:]],
                         [second, third])

    def test_the_weekend_is_the_coming_saturday_and_sunday(self):
        # A week from Monday 4 January 2027; on a Sunday only that day is left.
        for day, expected in ((4, [9, 10]), (5, [9, 10]), (6, [9, 10]), (7, [9, 10]), (8, [9, 10]),
                              (9, [9, 10]), (10, [10])):
            with self.subTest(day=day):
                done = self.run_program("--verwachting", "--weekend", "--station", "260", "--uitleg",
                                        DAGWAARDE_NU="2027-01-%02dT07:00Z" % day)
                self.assertEqual(done.returncode, 0, done.stderr.decode())
                lines = done.stdout.decode().splitlines()
                self.assertTrue(lines[0].startswith("Het weekend: De Bilt, "), lines[0])
                self.assertEqual([line.split("  ")[0] for line in lines[1:1 + len(expected)]],
                                 ["%s %d jan" % ("za" if d == 9 else "zo", d) for d in expected])
        for extra, said in ((["--dagen", "3"], "--weekend kiest zelf de dagen: laat --van, --tot en --dagen weg"),
                            (["--van", "2027-01-09"], "--weekend kiest zelf de dagen"),
                            (["--toets"], "--toets gaat niet samen met --verwachting")):
            with self.subTest(extra=extra):
                done = self.run_program("--verwachting", "--weekend", "--station", "260", *extra)
                self.assertEqual(done.returncode, 2)
                self.assertIn(said, done.stderr.decode())
        done = self.run_program("--weekend", os.path.join(DATA, "uurgeg_260_2021-2030.zip"))
        self.assertIn("--weekend hoort bij --verwachting of --kansen", done.stderr.decode())

    def test_a_place_is_numbered_and_scored_at_its_own_place(self):
        done = self.forecast("--plaats", "51.44,3.60", "--versie", "zon", "--dagen", "2")
        same = subprocess.run([PROGRAM, "--versie", "zon",
                               self.as_knmi_file(1, "plaats 51.44,3.60", 51.44, 3.60, 2)],
                              capture_output=True, timeout=60)
        # The file's columns, then where the place is: its degrees, no name.
        lines = done.stdout.decode().splitlines()
        place = slice(len(ROW_HEADER.split(",")), len(ROW_HEADER.split(",")) + 3)
        fields = [line.split(",") for line in lines]
        self.assertEqual("\n".join(",".join(row[:place.start] + row[place.stop:]) for row in fields) + "\n",
                         same.stdout.decode())
        self.assertEqual(fields[0][place], ["breedte", "lengte", "plaats"])
        self.assertEqual({tuple(row[place]) for row in fields[1:]}, {("51.4400", "3.6000", "")})
        self.assertEqual({row[0] for row in fields[1:]}, {"1"})

    def test_a_second_run_within_the_hour_asks_nothing(self):
        first = self.forecast("--station", "260").stdout
        self.assertEqual(len(self.stand_in.requests), 1)
        self.assertEqual(self.forecast("--station", "260").stdout, first)
        self.assertEqual(len(self.stand_in.requests), 1)
        self.assertEqual(self.forecast("--station", "260", "--vernieuw").stdout, first)
        self.assertEqual(len(self.stand_in.requests), 2)
        [cached] = self.cache_files()
        path = next(os.path.join(root, name) for root, _, names in os.walk(self.cache)
                    for name in names if name == cached)
        with open(path, "w") as broken:
            broken.write('{"latitude": 52.1, "hourly": {')
        again = self.forecast("--station", "260")
        self.assertEqual(again.stdout, first)
        self.assertEqual(len(self.stand_in.requests), 3)
        self.assertIn("onvolledig of beschadigd; opnieuw gevraagd", again.stderr.decode())
        # An hour old: asked again.
        old = datetime.datetime.now().timestamp() - 3601
        os.utime(path, (old, old))
        self.forecast("--station", "260")
        self.assertEqual(len(self.stand_in.requests), 4)
        # A cache that cannot be written never stops the run.
        blocked = os.path.join(self.folder, "geen-map")
        with open(blocked, "w") as file:
            file.write("x")
        done = self.run_program("--verwachting", "--station", "260", XDG_CACHE_HOME=blocked)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout, first)
        self.assertEqual(done.stderr.decode().count(
            blocked + "/dagwaarde: een deel van het pad is geen map; deze keer zonder cache"), 1)

    def test_each_failure_says_what_went_wrong_and_writes_nothing(self):
        output = os.path.join(self.folder, "uit.csv")
        cases = {
            "error400": "Open-Meteo weigert de vraag; Open-Meteo zegt: \"Latitude must be in range of "
                        "-90 to 90°. Given: 91.0.\"",
            "status500": "Open-Meteo antwoordde met HTTP-status 500",
            "html": "een webpagina in plaats van JSON",
            "cut": "geen (hele) JSON",
            "missing_variable": "ontbreekt",
            "unknown_variable": "onbekende variabele temperature_2m_best_match",
            "unequal": "heeft niet 168 waarden",
            "not_hourly": "tijd 6 is",
            "other_days": "zitten er niet alle in",
        }
        for mode, message in cases.items():
            with self.subTest(mode=mode):
                self.stand_in.mode = mode
                with open(output, "w") as earlier:
                    earlier.write("eerder\n")
                done = self.run_program("--verwachting", "--station", "260", "-o", output)
                self.assertEqual(done.returncode, 1)
                said = done.stderr.decode()
                self.assertIn("verwachting voor De Bilt (52.100, 5.180), " + today().isoformat(), said)
                self.assertIn(message, said)
                self.assertNotIn("standaardinvoer", said)
                with open(output) as kept:
                    self.assertEqual(kept.read(), "eerder\n")
                self.assertEqual(self.cache_files(), [])
        self.stand_in.mode = "data"
        unreachable = self.run_program("--verwachting", "--station", "260",
                                       DAGWAARDE_VERWACHTING_URL="http://127.0.0.1:9/v1/forecast")
        self.assertEqual(unreachable.returncode, 1)
        self.assertIn("geen verbinding met 127.0.0.1", unreachable.stderr.decode())

    def test_a_spoiled_list_writes_nothing_and_keeps_nothing(self):
        # Texelhors and De Kooy, 8.6 km apart, swapped; IJmond and
        # Valkenburg, the first two, swapped; a reversed list without
        # coordinates. No row of another place is written, nothing of the
        # list is kept, and each station alone is asked again.
        def swapped(first, second):
            def spoil(bodies):
                bodies[first], bodies[second] = bodies[second], bodies[first]
                return bodies
            return spoil

        def without_coordinates(bodies):
            for body in bodies:
                del body["latitude"], body["longitude"]
            return list(reversed(bodies))
        cases = {
            "neighbours": (["229", "235", "260"], swapped(0, 1),
                           "verwachting voor Texelhors (52.996, 4.720)"),
            "first two": (["209", "210", "260"], swapped(0, 1), "verwachting voor IJmond (52.465, 4.518)"),
            "no coordinates": (["229", "235", "209", "210"], without_coordinates,
                               "antwoord zonder de plaats waarvoor het geldt"),
        }
        output = os.path.join(self.folder, "uit.csv")
        for name, (stations, spoil, said) in cases.items():
            with self.subTest(case=name):
                self.stand_in.spoil = spoil
                self.addCleanup(setattr, self.stand_in, "spoil", None)
                with open(output, "w") as earlier:
                    earlier.write("eerder\n")
                args = ["--verwachting", "-o", output]
                for station in stations:
                    args += ["--station", station]
                done = self.run_program(*args)
                self.assertEqual(done.returncode, 1, done.stderr.decode())
                self.assertIn(said, done.stderr.decode())
                with open(output) as kept:
                    self.assertEqual(kept.read(), "eerder\n")
                self.assertEqual(self.cache_files(), [])
                self.stand_in.spoil = None
                for station in stations:
                    count = len(self.stand_in.requests)
                    self.forecast("--station", station)
                    self.assertEqual(len(self.stand_in.requests), count + 1, station)
                shutil.rmtree(self.cache)

    def test_answers_that_look_swapped_are_asked_again_each_alone(self):
        # Two places 1.3 km apart, as neighbouring cells of a 5 km grid come
        # close by the coast: within the grid's reach of each other, their
        # answers swapped in a list. Each is asked again alone; only their
        # own rows are written, and only their own answers kept.
        self.stand_in.vary_by_place = True
        self.addCleanup(setattr, self.stand_in, "vary_by_place", False)
        self.addCleanup(setattr, self.stand_in, "spoil", None)
        args = ("--plaats", "52.465,4.518", "--plaats", "52.472,4.533", "--station", "260")
        right = self.forecast(*args).stdout
        shutil.rmtree(self.cache)

        def swapped(bodies):
            bodies[0], bodies[1] = bodies[1], bodies[0]
            return bodies
        self.stand_in.spoil = swapped
        count = len(self.stand_in.requests)
        self.assertEqual(self.forecast(*args).stdout, right)
        asked = [request["query"]["latitude"].count(",") + 1 for request in self.stand_in.requests[count:]]
        self.assertEqual(asked, [3, 1, 1])
        count = len(self.stand_in.requests)
        self.assertEqual(self.forecast(*args).stdout, right)
        self.assertEqual(len(self.stand_in.requests), count)

    def test_the_hours_limit_is_said_at_once(self):
        # 5,000 requests in the ledger from ten minutes ago: the next may be
        # made in 50 minutes, longer than the program waits; said at once,
        # before anything is asked.
        folder = os.path.join(self.cache, "dagwaarde")
        os.makedirs(folder)
        before = int((datetime.datetime.now().timestamp() - 600) * 1000)
        with open(os.path.join(folder, "verzoeken-open-meteo"), "w") as ledger:
            ledger.write(("%d\n" % before) * 5000)
        started = datetime.datetime.now()
        done = self.run_program("--verwachting", "--station", "260")
        self.assertLess(datetime.datetime.now() - started, datetime.timedelta(seconds=30))
        self.assertEqual(done.returncode, 1, done.stderr.decode())
        said = done.stderr.decode()
        self.assertIn("dagwaarde-reeks: deze run vraagt 1 keer iets aan Open-Meteo; de grens van 5000 per uur "
                      "laat er nu nog 0 toe (door alle runs samen), genoeg pas om ", said)
        self.assertRegex(said, r"over (50|49) minuten( en \d+ seconden?)?\. Probeer het dan opnieuw; er is nog "
                               r"niets gevraagd\n")
        self.assertEqual(self.stand_in.requests, [])
        self.assertEqual(done.stdout, b"")

    def test_usage_errors(self):
        de_bilt = os.path.join(DATA, "uurgeg_260_2021-2030.zip")
        yesterday = (today() - datetime.timedelta(days=1)).isoformat()
        cases = [
            (("--verwachting", "--station", "260", de_bilt), "leest geen bestanden"),
            (("--verwachting", "--ophalen", "--station", "260", "--van", yesterday), "--ophalen"),
            (("--verwachting",), "heeft --station, --plaats of --raster nodig"),
            (("--verwachting", "--station", "260", "--dagen", "17"), "--dagen is 1 t/m 16"),
            (("--verwachting", "--station", "260", "--dagen", "0"), "--dagen is 1 t/m 16"),
            (("--verwachting", "--station", "260", "--van", yesterday), "--van ligt buiten"),
            (("--verwachting", "--plaats", "91,5"), "ongeldige plaats '91,5'"),
            (("--verwachting", "--plaats", "52.1"), "ongeldige plaats '52.1'"),
            (("--verwachting", "--plaats", "nan,5"), "ongeldige plaats 'nan,5'"),
            (("--verwachting", "--station", "Rott"),
             "onbekend station 'Rott'; bedoel je Rotterdam Geulhaven (343), Rotterdam (344)?"),
            (("--verwachting", "--plaats", "4.90,52.37"),
             "plaats 4.90,52.37 ligt buiten het gebied van het weermodel van het KNMI (Europa); "
             "bedoel je 52.37,4.90? (eerst de breedte, dan de lengte)"),
            (("--plaats", "52.1,5.2", de_bilt), "--plaats en --dagen horen bij --verwachting"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                done = self.run_program(*args)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(message, done.stderr.decode())
        self.assertEqual(self.stand_in.requests, [])

    def test_a_week_picture_says_it_is_a_forecast_from_whom_and_when(self):
        picture = os.path.join(self.folder, "week.svg")
        self.forecast("--station", "260", "--versie", "alle", "--plaatje", picture)
        drawn = xml.dom.minidom.parse(picture)
        texts = [node.firstChild.data for node in drawn.getElementsByTagName("text")
                 if node.firstChild is not None]
        now = datetime.datetime.now(datetime.timezone.utc)
        # The source line, broken within the week's width: its lines up to
        # the legend.
        starts = [i for i, text in enumerate(texts) if text.startswith("Bron: verwachting van ")]
        self.assertEqual(len(starts), 1, texts)
        source = [" ".join(texts[starts[0]:texts.index("Dagwaarde:")])]
        months = ("jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec")
        self.assertIn("%d %s %d" % (now.day, months[now.month - 1], now.year), source[0])
        self.assertTrue(source[0].endswith(
            " UT, Open-Meteo (CC BY 4.0), modellen KNMI HARMONIE-AROME (tot 2,5 dagen vooruit) en "
            "ECMWF IFS (daarna), aangevuld met het standaardmodel (best_match)"), source[0])
        # Today and tomorrow come from HARMONIE-AROME alone (the stand-in's
        # KNMI model lacks visibility only after 60 hours).
        short = os.path.join(self.folder, "kort.svg")
        self.forecast("--station", "260", "--dagen", "2", "--plaatje", short)
        texts = [node.firstChild.data
                 for node in xml.dom.minidom.parse(short).getElementsByTagName("text")
                 if node.firstChild is not None]
        self.assertTrue(any(text.endswith("(CC BY 4.0), model KNMI HARMONIE-AROME") for text in texts),
                        texts)
        first, last = today(), today() + datetime.timedelta(days=6)
        self.assertTrue(any("De Bilt" in text and str(first.year) in text and str(last.year) in text
                            for text in texts))


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    DATA = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
