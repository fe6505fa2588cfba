"""End-to-end tests of dagwaarde-reeks --kaart: the maps of the Netherlands.
The forecast of every listed station from the local stand-in for
Open-Meteo (each place its own real days) asked in batches, its rows equal
to those of one request per place, and its maps read back from the SVG:
each station's grade in a disc at the station's own place (projected here
and fitted to the picture), the best five in order, the dates and the
sources. A past summer from KNMI's real files, as a mean and as a season;
the usage errors.

Usage: reeks_kaart_test.py PATH_TO_DAGWAARDE_REEKS PATH_TO_TESTS_DATA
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

PROGRAM = None
DATA = None
NOW = datetime.datetime(2026, 12, 18, 6, 0)
WEEKDAYS = ("ma", "di", "wo", "do", "vr", "za", "zo")
MONTHS = ("jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec")
DISC = 10  # a disc's radius in the picture


def project(latitude, longitude):
    """Stereographic around Amersfoort, in km east and north."""
    phi, lam = math.radians(latitude), math.radians(longitude - 5.38721)
    phi0 = math.radians(52.15517)
    k = 2 * 6371 / (1 + math.sin(phi0) * math.sin(phi) + math.cos(phi0) * math.cos(phi) * math.cos(lam))
    return (k * math.cos(phi) * math.sin(lam),
            k * (math.cos(phi0) * math.sin(phi) - math.sin(phi0) * math.cos(phi) * math.cos(lam)))


def day_caption(day):
    return "%s %d %s %d" % (WEEKDAYS[day.weekday()], day.day, MONTHS[day.month - 1], day.year)


class Svg:
    """What a test needs of an SVG that Qt wrote: texts with their place and
    size, circles, and lines."""

    def __init__(self, path):
        document = xml.dom.minidom.parse(path)
        self.texts = []
        for node in document.getElementsByTagName("text"):
            if node.firstChild is None:
                continue
            self.texts.append({"text": node.firstChild.data.strip(),
                               "x": float(node.getAttribute("x")), "y": float(node.getAttribute("y")),
                               "size": node.getAttribute("font-size")})
        self.circles = [(float(c.getAttribute("cx")), float(c.getAttribute("cy")), float(c.getAttribute("r")))
                        for c in document.getElementsByTagName("circle")]
        # The light veils under the names: each name's box.
        self.veils = []
        for rect in document.getElementsByTagName("rect"):
            group = rect.parentNode
            if group.getAttribute("fill") == "#ffffff" and group.getAttribute("fill-opacity").startswith("0.62"):
                self.veils.append(tuple(float(rect.getAttribute(a)) for a in ("x", "y", "width", "height")))
        self.lines = []
        for line in document.getElementsByTagName("polyline"):
            points = [tuple(map(float, p.split(","))) for p in line.getAttribute("points").split()]
            if len(points) == 2:
                self.lines.append(points)

    def all_text(self):
        return "\n".join(t["text"] for t in self.texts)

    def maps(self, captions, west=False):
        """Per caption, its map: the discs (with the figure written in each)
        at their places, every place where a disc is tied by a line to it;
        the names on the map, each with its box. With west, the enlarged
        west beside the country's map."""
        found = {}
        for caption in captions:
            [at] = [t for t in self.texts if t["text"] == caption and t["size"] == "14"]
            left, top = at["x"], at["y"]
            if west:
                inside = lambda x, y: left + 484 <= x <= left + 1000 and top <= y <= top + 580
            else:
                inside = lambda x, y: left <= x <= left + 480 and top <= y <= top + 580
            discs = [(x, y) for x, y, r in self.circles if r == DISC and inside(x, y)]
            places = {}
            for x, y in discs:
                places[(x, y)] = (x, y)
            for (x1, y1), (x2, y2) in self.lines:
                for disc in discs:
                    if math.hypot(x2 - disc[0], y2 - disc[1]) < 0.6 and any(
                            r < 2 and math.hypot(x1 - cx, y1 - cy) < 0.6 for cx, cy, r in self.circles):
                        places[disc] = (x1, y1)
            figures = {}
            for disc in discs:
                written = [t["text"] for t in self.texts if t["size"] in ("10", "11")
                           and abs(t["y"] - disc[1] - 3.5) < 3 and abs(t["x"] - disc[0]) < DISC]
                figures[disc] = written[0] if written else ""
            names = []
            for text in self.texts:
                if text["size"] == "10" and inside(text["x"], text["y"]):
                    boxes = [v for v in self.veils if abs(v[0] - text["x"]) < 0.5 and
                             v[1] <= text["y"] <= v[1] + v[3]]
                    if boxes:
                        names.append((text["text"], boxes[0]))
            found[caption] = {"places": places, "figures": figures, "names": names, "left": left, "top": top}
        return found

    def best(self, map_):
        """The lines under a map, each (figure, names, how many more): "7:
        Berkhout, Cadzand en 20 andere" is ("7", ["Berkhout", "Cadzand"], 20)."""
        left, top = map_["left"], map_["top"] + 560
        lines = []
        for text in sorted((t for t in self.texts if left <= t["x"] <= left + 480 and
                            top < t["y"] < top + 160 and t["size"] == "12"), key=lambda t: t["y"]):
            figure, _, rest = text["text"].partition(": ")
            if not rest or not figure.replace(",", "").replace(" %", "").isdigit():
                continue
            more = 0
            if " en " in rest and rest.endswith(" andere"):
                rest, _, count = rest.rpartition(" en ")
                more = int(count.split()[0])
            names = rest.replace(" en ", ", ").split(", ")
            lines.append((figure, names, more))
        return lines


def at_sea(latitude, longitude):
    """Whether a place is at sea by the map's own data, worked out here:
    outside the land of every polygon (one inside another is water) and
    farther than 2 km from every edge."""
    polygons = []
    with open(os.path.join(DATA, "..", "..", "geo", "nederland.txt")) as outline:
        for line in outline:
            if line.startswith(">"):
                polygons.append((line.split()[1] == "NL", []))
            elif line.strip() and not line.startswith("#"):
                lon, lat = map(float, line.split())
                polygons[-1][1].append(project(lat, lon))
    x, y = project(latitude, longitude)

    def inside(points):
        crossed = False
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                crossed = not crossed
        return crossed

    def to_segment(a, b):
        dx, dy = b[0] - a[0], b[1] - a[1]
        t = max(0, min(1, ((x - a[0]) * dx + (y - a[1]) * dy) / (dx * dx + dy * dy or 1)))
        return math.hypot(x - a[0] - t * dx, y - a[1] - t * dy)
    for dutch in (True, False):
        if sum(inside(points) for nl, points in polygons if nl == dutch) % 2 == 1:
            return False
    return all(to_segment(a, b) > 2 for _, points in polygons
               for a, b in zip(points, points[1:] + points[:1]))


def fit(stations, places):
    """Pairs each station with the place on the map that it projects to:
    the frame fitted on the outermost, then refitted on all. Returns the
    pairs and the largest distance between a station's projection and its
    place, in pixels."""
    kms = {number: project(lat, lon) for number, (lat, lon) in stations.items()}
    xs = [p[0] for p in places]
    ys = [p[1] for p in places]
    kx = [k[0] for k in kms.values()]
    ky = [k[1] for k in kms.values()]
    scale = ((max(xs) - min(xs)) / (max(kx) - min(kx)) + (max(ys) - min(ys)) / (max(ky) - min(ky))) / 2
    ox, oy = min(xs) - scale * min(kx), max(ys) + scale * min(ky)
    for _ in range(3):
        pairs = {}
        for number, (ex, ny) in kms.items():
            x, y = ox + scale * ex, oy - scale * ny
            pairs[number] = min(places, key=lambda p: math.hypot(p[0] - x, p[1] - y))
        # Least squares of x = ox + s*e and y = oy - s*n over all pairs.
        n = len(pairs)
        se = sum(kms[s][0] for s in pairs) + 0.0
        sn = sum(kms[s][1] for s in pairs) + 0.0
        sx = sum(pairs[s][0] for s in pairs)
        sy = sum(pairs[s][1] for s in pairs)
        num = sum(kms[s][0] * pairs[s][0] - kms[s][1] * pairs[s][1] for s in pairs) - (se * sx - sn * sy) / n
        den = sum(kms[s][0] ** 2 + kms[s][1] ** 2 for s in pairs) - (se * se + sn * sn) / n
        scale = num / den
        ox, oy = (sx - scale * se) / n, (sy + scale * sn) / n
    worst = max(math.hypot(pairs[s][0] - (ox + scale * kms[s][0]), pairs[s][1] - (oy - scale * kms[s][1]))
                for s in pairs)
    return pairs, worst


def name_to_disc(box, disc):
    """From a name's box to a disc's edge, 0 where they touch."""
    x, y, width, height = box
    dx = max(x - disc[0], 0, disc[0] - x - width)
    dy = max(y - disc[1], 0, disc[1] - y - height)
    return max(0, math.hypot(dx, dy) - DISC)


def in_west(latitude, longitude):
    """The part of the country the maps enlarge: the IJmond to Zeeland."""
    return 3.15 <= longitude <= 5.0 and 51.17 <= latitude <= 52.56


def expected_best(grades, names, sea=frozenset()):
    """The best as (figure, names sharing it) until five are named, ties on
    one line; stations at sea left out."""
    ranked = sorted((g for g in grades.items() if g[1] is not None and g[0] not in sea),
                    key=lambda g: -g[1])
    result, shown = [], 0
    while ranked and shown < 5:
        figure = ranked[0][1]
        tied = [s for s, g in ranked if g == figure]
        result.append((str(figure), {names[s] for s in tied}))
        shown += len(tied)
        ranked = ranked[len(tied):]
    return result


class Maps(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stand_in = open_meteo_stand_in.StandIn(os.path.join(DATA, "uurgeg_260_2021-2030.zip"))
        cls.stand_in.vary_by_place = True
        listed = subprocess.run([PROGRAM, "--stations"], capture_output=True, check=True).stdout.decode()
        cls.stations = {int(row["station"]): row for row in csv.DictReader(io.StringIO(listed))}

    @classmethod
    def tearDownClass(cls):
        cls.stand_in.close()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dagwaarde-kaart-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.stand_in.requests.clear()

    def reeks(self, *args, cache=None):
        environment = dict(os.environ, XDG_CACHE_HOME=cache or os.path.join(self.folder, "cache"),
                           DAGWAARDE_VERWACHTING_URL=self.stand_in.url,
                           DAGWAARDE_NU=NOW.strftime("%Y-%m-%dT%H:%MZ"))
        return subprocess.run([PROGRAM, *args], capture_output=True, timeout=120, env=environment)

    def test_every_station_is_asked_in_batches_with_the_rows_of_one_request_each(self):
        done = self.reeks("--verwachting", "--station", "alle", "--dagen", "3")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        asked = [r["query"]["latitude"].count(",") + 1 for r in self.stand_in.requests]
        self.assertEqual(sum(asked), len(self.stations))
        self.assertEqual(len(asked), math.ceil(len(self.stations) / 50))
        one_by_one = []
        for number in sorted(self.stations):
            alone = self.reeks("--verwachting", "--station", str(number), "--dagen", "3",
                               cache=os.path.join(self.folder, "alleen"))
            self.assertEqual(alone.returncode, 0, alone.stderr.decode())
            one_by_one += alone.stdout.decode().splitlines()[1:]
        self.assertEqual(done.stdout.decode().splitlines()[1:], one_by_one)
        # Kept per place: a run for one of them asks nothing.
        self.stand_in.requests.clear()
        self.assertEqual(self.reeks("--verwachting", "--station", "260", "--dagen", "3").returncode, 0)
        self.assertEqual(self.stand_in.requests, [])

    def test_the_maps_show_every_station_at_its_place_and_the_best_five(self):
        picture = os.path.join(self.folder, "kaart.svg")
        done = self.reeks("--verwachting", "--station", "alle", "--dagen", "3", "--kaart",
                          "--plaatje", picture)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        rows = list(csv.DictReader(io.StringIO(done.stdout.decode())))
        svg = Svg(picture)
        days = [NOW.date() + datetime.timedelta(days=d) for d in range(3)]
        maps = svg.maps([day_caption(day) for day in days])
        names = {s: row["naam"] for s, row in self.stations.items()}
        where = {s: (float(row["breedte"]), float(row["lengte"])) for s, row in self.stations.items()}
        sea = {s for s, (lat, lon) in where.items() if at_sea(lat, lon)}
        # The platforms and the lightship off the coast are among them.
        self.assertTrue({"Europlatform", "Lichteiland Goeree"} <= {names[s] for s in sea}, sea)
        for day in days:
            with self.subTest(day=day):
                map_ = maps[day_caption(day)]
                self.assertEqual(len(map_["figures"]), len(self.stations))
                by_place = {place: disc for disc, place in map_["places"].items()}
                pairs, worst = fit(where, list(by_place))
                self.assertLess(worst, 3, "a disc is not at its station's place")
                self.assertEqual(len(set(pairs.values())), len(self.stations))
                grades = {}
                for row in rows:
                    if row["datum"] == day.isoformat():
                        station = int(row["station"])
                        self.assertEqual(map_["figures"][by_place[pairs[station]]], row["dagwaarde"],
                                         names[station])
                        grades[station] = int(row["dagwaarde"]) if row["dagwaarde"].isdigit() else None
                self.assertEqual(len(grades), len(self.stations))
                # Ties on one line, every place of a figure named or counted;
                # no station at sea.
                listed = svg.best(map_)
                expected = expected_best(grades, names, sea)
                self.assertEqual([figure for figure, _, _ in listed], [figure for figure, _ in expected])
                for (figure, mine, more), (_, tied) in zip(listed, expected):
                    # A station whose name is no town's says the town it lies near.
                    for name in mine:
                        if name.startswith("Cabauw Mast"):
                            self.assertEqual(name, "Cabauw Mast (bij Lopik)")
                        if name.split(" (bij ")[0] in ("De Bilt", "Eindhoven", "Vlieland", "Gilze-Rijen"):
                            self.assertNotIn(" (bij ", name)
                    mine = [name.split(" (bij ")[0] for name in mine]
                    self.assertTrue(set(mine) <= tied, (figure, mine, tied))
                    self.assertEqual(len(mine) + more, len(tied), (figure, mine, more, tied))
                self.assertLessEqual(sum(len(mine) for _, mine, _ in listed), 5)
                self.assertFalse({names[s] for s in sea} & {n.split(" (bij ")[0] for _, mine, _ in listed for n in mine})
        text = svg.all_text()
        self.assertIn("Dagwaarde per dag, NMB-versie, %d dec 2026 t/m %d dec 2026" % (days[0].day, days[-1].day),
                      text)
        # The CSV is the one without a map.
        self.assertEqual(self.reeks("--verwachting", "--station", "alle", "--dagen", "3").stdout, done.stdout)
        self.assertIn("Open-Meteo (CC BY 4.0)", text)
        self.assertIn("Kaart: DCW-GMT 2.1.1 (Digital Chart of the World, LGPL-3.0-or-later)", text)
        self.assertIn("Het mooist", text)

    def test_the_weekend_is_one_map_per_variant_of_both_days(self):
        picture = os.path.join(self.folder, "weekend.svg")
        done = self.reeks("--verwachting", "--weekend", "--station", "260", "--station", "280",
                          "--versie", "alle", "--kaart", "--plaatje", picture)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        rows = list(csv.DictReader(io.StringIO(done.stdout.decode())))
        # NOW is a Friday: the Saturday and Sunday after it.
        self.assertEqual(sorted({row["datum"] for row in rows}), ["2026-12-19", "2026-12-20"])
        texts = [text["text"] for text in Svg(picture).texts]
        self.assertIn("Het weekend: Gemiddelde dagwaarde, alle versies, 19 dec 2026 t/m 20 dec 2026", texts)
        # One map per variant: its caption once per variant.
        self.assertEqual(texts.count("19 dec 2026 t/m 20 dec 2026"), 3)
        for station, name in ((260, "De Bilt"), (280, "Eelde")):
            for variant in ("nmb", "wol", "zon"):
                grades = {row["datum"]: row["dagwaarde"] or "\u2013" for row in rows
                          if row["station"] == str(station) and row["versie"] == variant}
                with self.subTest(station=station, variant=variant):
                    self.assertIn("%s \u00b7 za %s \u00b7 zo %s" % (name, grades["2026-12-19"], grades["2026-12-20"]),
                                  texts)

    def test_every_name_stands_nearest_its_own_disc(self):
        """Read back: on the country's map and on the enlarged west, each
        station named once, and the disc nearest each name its own."""
        picture = os.path.join(self.folder, "namen.svg")
        done = self.reeks("--verwachting", "--station", "alle", "--dagen", "2", "--kaart", "--plaatje", picture)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        svg = Svg(picture)
        names = {s: row["naam"] for s, row in self.stations.items()}
        where = {s: (float(row["breedte"]), float(row["lengte"])) for s, row in self.stations.items()}
        west = {s for s, (lat, lon) in where.items() if in_west(lat, lon)}
        self.assertTrue({"Hansweert", "Stavenisse", "Vlissingen", "Hoek van Holland", "IJmond"} <=
                        {names[s] for s in west})
        for day in (NOW.date(), NOW.date() + datetime.timedelta(days=1)):
            for enlarged, stations in ((False, set(where) - west), (True, west)):
                with self.subTest(day=day, west=enlarged):
                    map_ = svg.maps([day_caption(day)], west=enlarged)[day_caption(day)]
                    by_place = {place: disc for disc, place in map_["places"].items()}
                    self.assertEqual(len(by_place), len(stations) if enlarged else len(where))
                    pairs, worst = fit({s: where[s] for s in (stations if enlarged else where)}, list(by_place))
                    self.assertLess(worst, 3)
                    station_of = {by_place[place]: s for s, place in pairs.items()}
                    self.assertEqual(sorted(text for text, _ in map_["names"]),
                                     sorted(names[s] for s in stations))
                    for text, box in map_["names"]:
                        # No name covers another.
                        for other, (x, y, width, height) in map_["names"]:
                            if other != text:
                                self.assertFalse(box[0] < x + width and x < box[0] + box[2] and
                                                 box[1] < y + height and y < box[1] + box[3], (text, other))
                        nearest = sorted(station_of, key=lambda disc: name_to_disc(box, disc))
                        self.assertEqual(names[station_of[nearest[0]]], text)
                        self.assertLess(name_to_disc(box, nearest[0]), name_to_disc(box, nearest[1]), text)

    def test_a_past_summer_from_knmi_files(self):
        files = [os.path.join(DATA, "uurgeg_260_2021-2030.zip"), os.path.join(DATA, "uurgeg_340_zomer2024.zip")]
        window = ("--van", "2024-06-01", "--tot", "2024-08-31")
        picture = os.path.join(self.folder, "zomer.svg")
        done = self.reeks(*files, "--station", "alle", *window, "--kaart", "--plaatje", picture)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        rows = list(csv.DictReader(io.StringIO(done.stdout.decode())))
        text = Svg(picture).all_text()
        self.assertIn("Gemiddelde dagwaarde, NMB-versie, 1 jun 2024 t/m 31 aug 2024", text)
        self.assertIn("Bron: KNMI", text)
        for station, name in ((260, "De Bilt"), (340, "Woensdrecht")):
            grades = [int(r["dagwaarde"]) for r in rows
                      if int(r["station"]) == station and r["dagwaarde"].isdigit()]
            mean = "%.1f" % (math.floor(sum(grades) * 10 / len(grades) + 0.5) / 10)
            self.assertIn(mean.replace(".", ","), text.split("\n"), name)
            self.assertIn("%s · %d dagen" % (name, len(grades)), text)
        # The same summer as a season of --overzicht.
        season = os.path.join(self.folder, "seizoen.png")
        done = self.reeks(*files, "--station", "alle", *window, "--overzicht", "seizoen", "--kaart",
                          "--plaatje", season)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        with open(season, "rb") as drawn:
            self.assertEqual(drawn.read(8), b"\x89PNG\r\n\x1a\n")

    def test_one_station_is_one_disc(self):
        picture = os.path.join(self.folder, "een.svg")
        done = self.reeks("--verwachting", "--station", "380", "--dagen", "1", "--kaart", "--plaatje", picture)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        [row] = list(csv.DictReader(io.StringIO(done.stdout.decode())))
        svg = Svg(picture)
        map_ = svg.maps([day_caption(NOW.date())])[day_caption(NOW.date())]
        self.assertEqual(list(map_["figures"].values()), [row["dagwaarde"]])
        self.assertEqual([names for _, names, _ in svg.best(map_)],
                         [["Maastricht"]] if row["dagwaarde"].isdigit() else [])

    def test_a_station_outside_knmis_list_is_placed_by_its_record(self):
        # The record's own station table places 999 (its name in Latin-1,
        # as KNMI writes its files) and 996 (a name too long for a map's
        # edge); 998 lies in Paris, off the map, and 997 nowhere ("nan"):
        # both are said, and the others drawn.
        long_name = "Proefveld van het Instituut voor Zeer Lange Stationsnamen"
        record = os.path.join(self.folder, "eigen.txt")
        with open(record, "w", encoding="latin-1") as out:
            out.write("# 999:  5.500  52.500  0.00  Proefstation Velpé\n"
                      "# 998:  2.350  48.850  0.00  Parijs\n"
                      "# 997:    nan     nan  0.00  Nergens\n"
                      "# 996:  7.150  53.200  0.00  %s\n"
                      "# STN,YYYYMMDD,HH,FH,DR,RH,N,M,SQ\n" % long_name)
            for station in (996, 997, 998, 999):
                for hour in range(1, 25):
                    out.write("%d,20240601,%d,30,0,0,2,0,5\n" % (station, hour))
        picture = os.path.join(self.folder, "eigen.svg")
        done = self.reeks(record, "--station", "alle", "--kaart", "--plaatje", picture)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertIn("niet op de kaart (plek onbekend of buiten Nederland): Nergens, Parijs",
                      done.stderr.decode())
        svg = Svg(picture)
        text = svg.all_text().split("\n")
        self.assertIn("Proefstation Velpé", text)
        self.assertNotIn("Parijs", text)
        self.assertNotIn("Nergens", text)
        self.assertNotIn(long_name, text)
        self.assertTrue(any(line.startswith("Proefveld van") and line.endswith("…") for line in text),
                        text)

    def test_usage_errors_say_what_to_do(self):
        record = os.path.join(DATA, "uurgeg_260_2021-2030.zip")
        picture = os.path.join(self.folder, "k.png")
        for args, said in (
                ((record, "--kaart"), "--kaart tekent kaarten in het plaatje; geef het bestand met --plaatje"),
                (("--toets", "--station", "260", "--kaart", "--plaatje", picture),
                 "--toets gaat niet samen met --kaart"),
                ((record, "--overzicht", "maand", "--van", "2021-01-01", "--tot", "2022-06-30", "--kaart",
                  "--plaatje", picture),
                 "--kaart tekent hoogstens 12 periodes, en --van 2021-01-01 t/m --tot 2022-06-30 raakt er 18"),
                # Without a window the periods are known only once read.
                ((record, "--overzicht", "seizoen", "--kaart", "--plaatje", picture),
                 "--kaart tekent hoogstens 12 periodes, en de invoer heeft er 18 (2021-winter t/m 2025-lente)")):
            with self.subTest(args=args):
                done = self.reeks(*args)
                self.assertEqual((done.returncode, done.stdout), (2, b""), done.stderr.decode())
                self.assertIn(said, done.stderr.decode())
                self.assertFalse(os.path.exists(picture))


if __name__ == "__main__":
    PROGRAM, DATA = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
