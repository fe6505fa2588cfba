"""Every kind of picture drawn as SVG shows what its PNG shows: the drawer,
dagwaarde-tekenaar, is handed the same rows twice, once for a PNG and once
for an SVG; the SVG is rendered by another program (librsvg's rsvg-convert)
and the two images are compared in blocks of 8 x 8 pixels, so that the
small differences of two text renderers average out and a shape that spills
over its frame does not.

Usage: svg_pictures_test.py PATH_TO_DAGWAARDE_KALENDER
"""
import datetime
import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageChops, ImageFilter

DRAWER = None
# A pixel differs when one of its colour channels differs by more than
# this (of 255): the land of a neighbour (#ececea) on white differs by 19.
TOLERANCE = 10
WIDTH = 9

# (number, latitude, longitude, name): inland, the crowded west, the sea.
STATIONS = [(260, 52.100, 5.180, "De Bilt"), (310, 51.442, 3.596, "Vlissingen"),
            (280, 53.125, 6.585, "Eelde"), (380, 50.906, 5.762, "Maastricht"),
            (235, 52.928, 4.781, "De Kooy"), (240, 52.318, 4.790, "Schiphol"),
            (330, 51.992, 4.122, "Hoek van Holland"), (316, 51.657, 3.694, "Schaar"),
            (320, 51.927, 3.670, "Lichteiland Goeree")]


def day_rows(first, days):
    rows = ["station,datum,versie,dagwaarde,aftrek_nbw,aftrek_wind,aftrek_neerslag,aftrek_mist"]
    for n in range(days):
        day = first + datetime.timedelta(days=n)
        grade = "" if n % 37 == 5 else ("?" if n % 53 == 7 else str(1 + n * 7 % 10))
        # What each field cost: 10 minus the grade, spread over the fields.
        off = 10 - int(grade) if grade.isdigit() else None
        costs = ",,," if off is None else ",".join(str(c) for c in (min(off, 3), min(max(off - 3, 0), 3),
                                                                   min(max(off - 6, 0), 4), 0))
        rows.append("260,%s,nmb,%s,%s" % (day.isoformat(), grade, costs))
    return rows, ["--naam", "De Bilt"]


def calendar_rows():
    return day_rows(datetime.date(2023, 1, 1), 2 * 365)


def week_rows():
    return day_rows(datetime.date(2024, 6, 3), 12)


def bar_rows(periods):
    rows = ["versie,periode,gemiddelde,precies,rang,van"]
    for i, period in enumerate(periods):
        mean = 4 + (i * 37 % 40) / 10
        rows.append("nmb,%s,%.1f,%.2f,%d,%d" % (period, mean, mean, i + 1, len(periods)))
    return rows, ["--staven", "--station", "260", "--naam", "De Bilt"]


def year_bars():
    return bar_rows([str(year) for year in range(2001, 2025)])


def season_bars():
    return bar_rows(["%d-%s" % (year, season) for year in range(2019, 2025)
                     for season in ("winter", "lente", "zomer", "herfst")])


def month_bars():
    return bar_rows(["%d-%02d" % (year, month) for year in range(2022, 2025) for month in range(1, 13)])


def check_rows():
    rows = ["versie,vooruit,bron,dagen,gelijk,binnen_1"]
    for lead in range(8):
        rows.append("nmb,%d,verwachting,30,%.1f,%.1f" % (lead, 50 - 4 * lead, 90 - 5 * lead))
    rows.append("nmb,1,gisteren,30,30.0,70.0")
    return rows, ["--toets", "--station", "260", "--naam", "De Bilt", "--van", "2026-06-01",
                  "--tot", "2026-06-30"]


def odds_rows():
    rows = ["versie,datum,leden," + ",".join("aantal_%d" % g for g in range(1, 11)) + "," +
            ",".join("normaal_%d" % g for g in range(1, 11)) + ",normaal_jaren"]
    for n in range(10):
        day = datetime.date(2026, 12, 16) + datetime.timedelta(days=n)
        counts = [0] * 10
        for member in range(18):
            counts[(member + n) % 7 + 2] += 1
        # The last day without a normal, the one before it with a normal of
        # 26 of the 30 years.
        normal = ",".join(str(c) for c in (3, 9, 30, 60, 90, 120, 200, 150, 60, 8)) + (",26" if n == 8 else ",30")
        if n == 9:
            normal = "," * 10
        rows.append("nmb,%s,18,%s,%s" % (day.isoformat(), ",".join(map(str, counts)), normal))
    return rows, ["--kansen", "--station", "260", "--naam", "De Bilt"]


def odds_check_rows():
    rows = ["versie,vooruit,bron,dagen,rps,brier_7,beter_dan_klimaat"]
    for lead in range(7):
        rows.append("nmb,%d,kansen,30,%.3f,%.3f,%d" % (lead, 0.05 + lead * 0.01, 0.1 + lead * 0.01, 40 - 5 * lead))
    rows.append("nmb,0,klimaat,30,0.110,0.200,")
    rows.append("nmb,1,gisteren,30,0.150,0.250,-20")
    return rows, ["--toets", "--kansen", "--station", "260", "--naam", "De Bilt",
                  "--van", "2026-06-01", "--tot", "2026-06-30"]


MAP_HEADER = "versie,kaart,station,breedte,lengte,waarde,volledig,dagen,normaal,cel,notitie,inwoners,bij,naam"


def station_map_rows(kind, keys, value):
    rows = [MAP_HEADER]
    for k, key in enumerate(keys):
        for i, (number, latitude, longitude, name) in enumerate(STATIONS):
            normal = "%.1f" % (30 + i) if kind == "kansen" else ""
            rows.append("nmb,%s,%d,%.3f,%.3f,%s,1,%s,%s,,,,,%s" % (
                key, number, latitude, longitude, value(i, k), "20" if kind != "dagen" else "",
                normal, name))
    return rows, ["--kaart", kind]


def day_maps():
    return station_map_rows("dagen", ["2026-12-18", "2026-12-19"], lambda i, k: str(1 + (i + k) % 10))


def mean_map():
    return station_map_rows("gemiddelde", ["2024-06-01/2024-08-31"], lambda i, k: "%.1f" % (4 + i * 0.6))


def period_maps():
    return station_map_rows("periodes", ["2023-zomer", "2024-zomer"], lambda i, k: "%.1f" % (5 + i * 0.4 - k))


def odds_maps():
    return station_map_rows("kansen", ["2026-12-18", "2026-12-19"], lambda i, k: "%.0f" % (10 * i + k))


def field_maps():
    """A 10 km field over the whole chart, land and sea alike (the drawer
    paints over what is not Dutch land), with a station in the west, so
    that the enlargement is drawn too."""
    rows = [MAP_HEADER]
    number = 1001
    for key in ("2026-12-18", "2026-12-19"):
        latitude = 50.70
        while latitude < 53.65:
            longitude = 3.20
            while longitude < 7.30:
                grade = 1 + int(latitude * 7 + longitude * 3) % 10
                rows.append("nmb,%s,%d,%.3f,%.3f,%d,1,,,10,,,,De Bilt" % (key, number, latitude, longitude, grade))
                number += 1
                longitude += 0.14
            latitude += 0.09
        rows.append("nmb,%s,260,52.100,5.180,7,1,,,,,,,De Bilt" % key)
        rows.append("nmb,%s,330,51.992,4.122,6,1,,,,,,,Hoek van Holland" % key)
    return rows, ["--kaart", "dagen"]


KINDS = [("calendar", calendar_rows), ("week", week_rows), ("year bars", year_bars),
         ("season bars", season_bars), ("month bars", month_bars), ("check", check_rows),
         ("odds", odds_rows), ("odds check", odds_check_rows), ("day maps", day_maps),
         ("mean map", mean_map), ("period maps", period_maps), ("odds maps", odds_maps),
         ("field maps", field_maps)]


def differing_area(first, second):
    """The pixels that differ within a square of WIDTH x WIDTH that differs
    all over: a stroke of text or an outline that two renderers draw a
    little apart is thinner and falls away, a shape drawn where it does not
    belong does not."""
    difference = ImageChops.difference(first, second).convert("RGB")
    mask = Image.merge("RGB", difference.split()).point(lambda v: 255 if v > TOLERANCE else 0)
    red, green, blue = mask.split()
    differs = ImageChops.lighter(ImageChops.lighter(red, green), blue)
    return sum(1 for pixel in differs.filter(ImageFilter.MinFilter(WIDTH)).getdata() if pixel)


class SvgPicturesTest(unittest.TestCase):

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def draw(self, rows, arguments, path):
        subprocess.run([DRAWER, path, "--rijen", str(len(rows) - 1), "--bron", "KNMI"] + arguments,
                       input="\n".join(rows) + "\n", text=True, check=True, timeout=120,
                       stdout=subprocess.DEVNULL)

    def test_every_kind_of_svg_draws_what_its_png_draws(self):
        for name, make in KINDS:
            with self.subTest(name):
                rows, arguments = make()
                stem = os.path.join(self.folder.name, name.replace(" ", "_"))
                self.draw(rows, arguments, stem + ".png")
                self.draw(rows, arguments, stem + ".svg")
                subprocess.run(["rsvg-convert", "--background-color", "white", stem + ".svg",
                                "-o", stem + "_svg.png"], check=True, timeout=120)
                png = Image.open(stem + ".png").convert("RGB")
                rendered = Image.open(stem + "_svg.png").convert("RGB")
                self.assertEqual(png.size, rendered.size)
                self.assertEqual(differing_area(png, rendered), 0)


if __name__ == "__main__":
    DRAWER = sys.argv.pop(1)
    unittest.main()
