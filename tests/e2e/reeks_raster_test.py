"""End-to-end tests of dagwaarde-reeks --raster: the forecast of a grid of
places over the Netherlands' land from the local stand-in for Open-Meteo
(each place its own real days). The places lie on land, one in each cell of
the grid, islands included; they are asked in batches of at most 50,
counted by the service's weight and kept, so that a second run asks
nothing; each place has a row per day that says where it is. The field map,
read back from the SVG: each row's grade in the colour of its cell at the
cell's own place, the stations as marks, "Het mooist" naming the best areas
after what lies nearest. And the usage errors.

Usage: reeks_raster_test.py PATH_TO_DAGWAARDE_REEKS PATH_TO_TESTS_DATA
"""
import csv
import datetime
import io
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.dom.minidom

import open_meteo_stand_in
import reeks_kaart_test as kaart  # the projection, and land and sea by the map's own data

PROGRAM = None
DATA = None
NOW = datetime.datetime(2026, 12, 18, 6, 0)
KM = 10


def cell_of(latitude, longitude, km=KM):
    x, y = kaart.project(latitude, longitude)
    return math.floor(x / km + 0.5), math.floor(y / km + 0.5)


def dutch_land():
    """The map data's polygons of the Netherlands, in km."""
    polygons = []
    with open(os.path.join(DATA, "..", "..", "geo", "nederland.txt")) as outline:
        for line in outline:
            if line.startswith(">"):
                polygons.append((line.split()[1] == "NL", []))
            elif line.strip() and not line.startswith("#"):
                lon, lat = map(float, line.split())
                polygons[-1][1].append(kaart.project(lat, lon))
    return [points for dutch, points in polygons if dutch]


def on_land(polygons, latitude, longitude):
    """Inside an odd number of the polygons: one inside another is water."""
    x, y = kaart.project(latitude, longitude)
    inside = 0
    for points in polygons:
        crossed = False
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                crossed = not crossed
        inside += crossed
    return inside % 2 == 1


def distance(a, b):
    """Great-circle distance in km."""
    phi1, phi2 = math.radians(a[0]), math.radians(b[0])
    h = (math.sin((phi2 - phi1) / 2) ** 2 +
         math.cos(phi1) * math.cos(phi2) * math.sin(math.radians(b[1] - a[1]) / 2) ** 2)
    return 2 * 6371 * math.asin(min(1, math.sqrt(h)))


class FieldSvg:
    """The shapes of an SVG that Qt wrote, each with its group's fill:
    rectangles, circles and texts."""

    def __init__(self, path):
        document = xml.dom.minidom.parse(path)

        def fill(node):
            return node.parentNode.getAttribute("fill")
        self.rects = [(float(r.getAttribute("x")), float(r.getAttribute("y")), float(r.getAttribute("width")),
                       float(r.getAttribute("height")), fill(r)) for r in document.getElementsByTagName("rect")]
        self.circles = [(float(c.getAttribute("cx")), float(c.getAttribute("cy")), float(c.getAttribute("r")),
                         fill(c)) for c in document.getElementsByTagName("circle")]
        self.texts = [{"text": t.firstChild.data.strip(), "x": float(t.getAttribute("x")),
                       "y": float(t.getAttribute("y")), "size": t.getAttribute("font-size")}
                      for t in document.getElementsByTagName("text") if t.firstChild is not None]

    def grade_colours(self):
        """The legend's scale: each grade's colour, from its disc with the
        grade written in it."""
        colours = {}
        for x, y, r, colour in self.circles:
            if r != kaart.DISC or y > 150:
                continue
            written = [t["text"] for t in self.texts if abs(t["x"] - x) < r and abs(t["y"] - y - 3.5) < 3]
            if written and written[0].isdigit():
                colours[written[0]] = colour
        return colours


class Grid(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        kaart.DATA = DATA
        cls.stand_in = open_meteo_stand_in.StandIn(os.path.join(DATA, "uurgeg_260_2021-2030.zip"))
        cls.stand_in.vary_by_place = True
        listed = subprocess.run([PROGRAM, "--stations"], capture_output=True, check=True).stdout.decode()
        cls.stations = {int(row["station"]): row for row in csv.DictReader(io.StringIO(listed))}
        cls.land = dutch_land()

    @classmethod
    def tearDownClass(cls):
        cls.stand_in.close()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dagwaarde-raster-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.stand_in.requests.clear()

    def reeks(self, *args):
        environment = dict(os.environ, XDG_CACHE_HOME=os.path.join(self.folder, "cache"),
                           DAGWAARDE_VERWACHTING_URL=self.stand_in.url,
                           DAGWAARDE_NU=NOW.strftime("%Y-%m-%dT%H:%MZ"))
        return subprocess.run([PROGRAM, *args], capture_output=True, timeout=300, env=environment)

    def grid_rows(self, done):
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        return [row for row in csv.DictReader(io.StringIO(done.stdout.decode())) if int(row["station"]) >= 1001]

    def test_the_grid_lies_on_land_asked_in_batches_with_a_row_per_place_and_day(self):
        done = self.reeks("--verwachting", "--raster", str(KM), "--dagen", "2")
        rows = self.grid_rows(done)
        places = {}
        for row in rows:
            places.setdefault(int(row["station"]), []).append(row)
        days = [(NOW.date() + datetime.timedelta(days=d)).isoformat() for d in range(2)]
        cells = set()
        for number, own in places.items():
            self.assertEqual([row["datum"] for row in own], days, number)
            latitude, longitude = float(own[0]["breedte"]), float(own[0]["lengte"])
            self.assertTrue(all(row["breedte"] == own[0]["breedte"] and row["lengte"] == own[0]["lengte"]
                                for row in own))
            self.assertTrue(on_land(self.land, latitude, longitude), (latitude, longitude))
            cells.add(cell_of(latitude, longitude))
        self.assertEqual(len(cells), len(places), "one place in each cell")
        # The islands are in the grid, the IJsselmeer and Belgium are not.
        for where, latitude, longitude, held in (("Texel", 53.08, 4.83, True),
                                                 ("Schiermonnikoog", 53.48, 6.20, True),
                                                 ("Vaals", 50.77, 6.02, True),
                                                 ("IJsselmeer", 52.78, 5.45, False),
                                                 ("Antwerpen", 51.22, 4.40, False)):
            self.assertEqual(cell_of(latitude, longitude) in cells, held, where)
        # In batches of at most 50 places, each place counted as the
        # service weighs it: four variables of two models, two days, are
        # one call a place.
        asked = [r["query"]["latitude"].count(",") + 1 for r in self.stand_in.requests]
        self.assertEqual(sum(asked), len(places))
        self.assertEqual(len(asked), math.ceil(len(places) / 50))
        with open(os.path.join(self.folder, "cache", "dagwaarde", "verzoeken-open-meteo")) as ledger:
            self.assertEqual(len(ledger.read().splitlines()), len(places))
        # Kept per place: the second run asks nothing and gives the same rows.
        self.stand_in.requests.clear()
        again = self.reeks("--verwachting", "--raster", str(KM), "--dagen", "2")
        self.assertEqual(self.stand_in.requests, [])
        self.assertEqual(again.stdout, done.stdout)

    def test_each_cell_of_the_field_map_carries_its_rows_grade(self):
        picture = os.path.join(self.folder, "veld.svg")
        done = self.reeks("--verwachting", "--raster", str(KM), "--dagen", "2", "--station", "330",
                          "--kaart", "--plaatje", picture)
        rows = self.grid_rows(done)
        svg = FieldSvg(picture)
        colours = svg.grade_colours()
        self.assertEqual(sorted(colours, key=int), [str(g) for g in range(1, 11)])
        hoek = self.stations[330]
        # The areas are named after the nearest town of 5000 or more
        # inhabitants, or without one within 20 km the nearest of all.
        towns = []
        with open(os.path.join(DATA, "..", "..", "towns", "plaatsen.txt"), encoding="utf-8") as gazetteer:
            for line in gazetteer:
                if not line.startswith("#"):
                    name, _, latitude, longitude, inhabitants = line.rstrip("\n").split("\t")
                    towns.append((float(latitude), float(longitude), name, int(inhabitants)))

        def town_near(at):
            known = [t for t in towns if t[3] >= 5000]
            nearest_known = min(known, key=lambda t: distance(t, at))
            return nearest_known if distance(nearest_known, at) <= 20 else min(towns, key=lambda t: distance(t, at))
        for offset in range(2):
            day = NOW.date() + datetime.timedelta(days=offset)
            caption = kaart.day_caption(day)
            [at] = [t for t in svg.texts if t["text"] == caption and t["size"] == "14"]
            left, top = at["x"], at["y"]
            inside = lambda x, y: left <= x <= left + 480 and top <= y <= top + 580
            cells = [r for r in svg.rects if inside(r[0], r[1]) and abs(r[2] - r[3]) < 1e-3 and 10 < r[2] < 30]
            daily = [row for row in rows if row["datum"] == day.isoformat()]
            self.assertEqual(len(cells), len(daily))
            # The frame from a cell's size and Hoek van Holland's mark.
            scale = (cells[0][2] - 0.5) / KM
            [mark] = [(x, y) for x, y, r, _ in svg.circles if r < 4 and inside(x, y)]
            hx, hy = kaart.project(float(hoek["breedte"]), float(hoek["lengte"]))
            ox, oy = mark[0] - scale * hx, mark[1] + scale * hy
            for row in daily:
                column, line = cell_of(float(row["breedte"]), float(row["lengte"]))
                x, y = ox + scale * column * KM, oy - scale * line * KM
                found = [r for r in cells if abs(r[0] + r[2] / 2 - x) < 0.5 and abs(r[1] + r[3] / 2 - y) < 0.5]
                self.assertEqual(len(found), 1, row)
                self.assertEqual(found[0][4], colours[row["dagwaarde"]], row)
            # The best areas named after what lies nearest, ties on one line.
            best = max(int(row["dagwaarde"]) for row in daily if row["dagwaarde"].isdigit())
            # The larger towns first.
            areas = [name for _, name in sorted({(-town[3], town[2]) for town in
                                                 (town_near((float(row["breedte"]), float(row["lengte"])))
                                                  for row in daily if row["dagwaarde"] == str(best))})]
            named, more = areas[:5], max(0, len(areas) - 5)
            expected = "%d: rond " % best
            for i, name in enumerate(named):
                expected += ("" if i == 0 else " en " if i + 1 == len(named) and more == 0 else ", ") + name
            if more:
                expected += " en %d andere" % more
            heading = min((t for t in svg.texts if t["text"] == "Het mooist" and abs(t["x"] - left) < 1 and
                           t["y"] > top), key=lambda t: t["y"])
            under = sorted((t for t in svg.texts if t["size"] == "12" and abs(t["x"] - left) < 1 and
                            heading["y"] < t["y"] < heading["y"] + 25), key=lambda t: t["y"])
            self.assertEqual(under[0]["text"], expected)
        # The asked station's mark on each day's field says its own grade
        # (named on the enlarged west, where it lies).
        own = [row["dagwaarde"] for row in csv.DictReader(io.StringIO(done.stdout.decode()))
               if row["station"] == "330"]
        self.assertEqual(len(own), 2)
        self.assertEqual([t["text"] for t in svg.texts if t["text"].startswith("Hoek van Holland")],
                         ["Hoek van Holland: " + grade for grade in own])

    def test_the_weekend_is_one_field_of_both_days_mean(self):
        picture = os.path.join(self.folder, "weekend.svg")
        done = self.reeks("--verwachting", "--raster", "20", "--weekend", "--kaart", "--plaatje", picture)
        rows = self.grid_rows(done)
        self.assertEqual(sorted({row["datum"] for row in rows}), ["2026-12-19", "2026-12-20"])
        texts = [t["text"] for t in FieldSvg(picture).texts]
        self.assertIn("Het weekend: Gemiddelde dagwaarde, NMB-versie, 19 dec 2026 t/m 20 dec 2026", texts)
        self.assertTrue(any(text.startswith("Elk vak van het raster (20 km) is een plek: de kleur is de "
                                            "gemiddelde dagwaarde.") for text in texts), texts)

    def test_a_grid_outside_its_limits_or_without_a_forecast_is_refused(self):
        for args, said in (
                (["--verwachting", "--raster", "4"], "--raster is bij --verwachting 5 t/m 50 km, niet '4'"),
                (["--verwachting", "--raster", "51"], "--raster is bij --verwachting 5 t/m 50 km, niet '51'"),
                (["--verwachting", "--raster", "tien"], "--raster is bij --verwachting 5 t/m 50 km, niet 'tien'"),
                (["--verwachting", "--raster", "10.5"], "niet '10.5'"),
                (["--kansen", "--raster", "10"], "--raster is bij --kansen 20 t/m 50 km, niet '10' (elk lid"),
                (["--ophalen", "--station", "260", "--raster", "10"], "--raster hoort bij --verwachting of --kansen"),
                (["--verwachting", "--raster", "10", "--plaatje", "x.png"], "een plaatje toont één station"),
                (["--verwachting"], "--verwachting heeft --station, --plaats of --raster nodig")):
            done = self.reeks(*args)
            self.assertEqual(done.returncode, 2, args)
            self.assertIn(said, done.stderr.decode(), args)
            self.assertEqual(self.stand_in.requests, [], args)


if __name__ == "__main__":
    PROGRAM, DATA = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
