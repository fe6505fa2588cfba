"""End-to-end tests of dagwaarde-reeks on KNMI's own files, flaws and all
(tests/data): a real decade scores every day whose values are all there in
every variant, a real out-of-range value spoils only its hour, a station's
history given as several files in any order reads as one record.

Usage: reeks_real_data_test.py PATH_TO_DAGWAARDE_REEKS PATH_TO_TESTS_DATA
"""
import csv
import datetime
import fractions
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.dom.minidom
import zipfile

PROGRAM = None
DATA = None
DAYTIME = range(7, 19)


def read_text(path):
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            return archive.read(archive.namelist()[0]).decode("latin-1")
    with open(path, encoding="latin-1") as text:
        return text.read()


def hours_by_day(text):
    """{date: {hour: {column: text}}} of the data lines, read by column name."""
    names, days = None, {}
    for line in text.splitlines():
        stripped = line.lstrip("# ").rstrip()
        if names is None:
            if stripped.startswith("STN,YYYYMMDD"):
                names = [name.strip() for name in stripped.split(",")]
            continue
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        values = dict(zip(names, (field.strip() for field in line.split(","))))
        days.setdefault(values["YYYYMMDD"], {})[int(values["HH"])] = values
    return days


def complete(variant, hours):
    """Whether every value the variant's four fields read is there and valid."""
    def ok(column, hour, low, high):
        value = hours.get(hour, {}).get(column, "")
        return value.lstrip("-").isdigit() and low <= int(value) <= high
    rain = all(ok("DR", h, 0, 10) or (hours.get(h, {}).get("DR", "") == "" and ok("RH", h, -1, 10**9))
               for h in DAYTIME)
    wind = all(ok("FH", h, 0, 10**9) for h in DAYTIME)
    fog = all(ok("M", h, 0, 1) for h in DAYTIME)
    if variant == "nmb":
        return all(ok("N", h, 0, 9) for h in (6, 10, 14, 18)) and wind and rain and fog
    if variant == "wol":
        return all(ok("N", h, 0, 9) and ok("DR", h, 0, 10) for h in DAYTIME) and wind and fog
    return all(ok("SQ", h, -1, 10) for h in range(1, 25)) and wind and rain and fog


# What each field costs, as the README's table gives it: per variant and
# field the limits a value must pass (above, or for sunshine below) to cost
# a point each.
ABOVE, BELOW = 1, -1
COST_LIMITS = {
    "nmb": [(ABOVE, [0.5, 4.5, 7.5]), (ABOVE, [2.1, 3.1, 5.1]), (ABOVE, [0.9, 2.9, 6.9, 10.9]),
            (ABOVE, [1.9, 5.9])],
    "wol": [(ABOVE, [0.4, 5.4, 7.4]), (ABOVE, [2.1, 3.1, 5.1]), (ABOVE, [9.9, 89.9, 299.9, 499.9]),
            (ABOVE, [0.9, 2.9])],
    "zon": [(BELOW, [87, 43, 9]), (ABOVE, [2.1, 3.1, 5.1]), (ABOVE, [0.9, 2.9, 6.9, 10.9]),
            (ABOVE, [1.9, 5.9])],
}
FIELDS = ["nbw", "wind", "neerslag", "mist"]


def costs_of(variant, texts):
    costs = []
    for (direction, limits), text in zip(COST_LIMITS[variant], texts):
        value = float(text)
        costs.append(sum(1 for limit in limits if (value - limit) * direction > 0))
    return costs


class RealKnmiFiles(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dagwaarde-echt-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.de_bilt = os.path.join(DATA, "uurgeg_260_2021-2030.zip")
        self.woensdrecht = os.path.join(DATA, "uurgeg_340_20210210.txt")

    def run_program(self, *args):
        return subprocess.run([PROGRAM, *args], capture_output=True, timeout=60)

    def rows(self, done):
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        return list(csv.DictReader(io.StringIO(done.stdout.decode("utf-8"))))

    def test_a_real_decade_scores_every_complete_day_in_every_variant(self):
        done = self.run_program("--versie", "alle", self.de_bilt)
        self.assertEqual(done.stderr, b"")
        rows = self.rows(done)
        days = hours_by_day(read_text(self.de_bilt))
        self.assertEqual(len(rows), 3 * len(days))
        scored = {"nmb": 0, "wol": 0, "zon": 0}
        for row in rows:
            with self.subTest(day=row["datum"], variant=row["versie"]):
                expected = complete(row["versie"], days[row["datum"].replace("-", "")])
                self.assertEqual(row["dagwaarde"] != "", expected, row)
                self.assertEqual(row["ontbreekt"] == "", expected, row)
                scored[row["versie"]] += expected
        # De Bilt's file has no station table: the sunshine variant finds the
        # station in KNMI's list.
        self.assertGreater(scored["zon"], 1600)
        self.assertGreater(scored["nmb"], 1600)

    def test_each_real_day_says_what_each_field_cost(self):
        for record in (self.de_bilt, self.woensdrecht, os.path.join(DATA, "uurgeg_340_zomer2024.zip")):
            graded = 0
            for row in self.rows(self.run_program("--versie", "alle", record)):
                costs = [row["aftrek_" + field] for field in FIELDS]
                with self.subTest(record=os.path.basename(record), day=row["datum"], variant=row["versie"]):
                    if row["dagwaarde"] in ("", "?"):
                        self.assertEqual(costs, [""] * 4, row)
                        continue
                    graded += 1
                    expected = costs_of(row["versie"], [row[field] for field in FIELDS])
                    self.assertEqual([int(cost) for cost in costs], expected, row)
                    self.assertEqual(int(row["dagwaarde"]), max(1, 10 - sum(expected)), row)
            self.assertGreater(graded, 0, record)

    def test_explained_days_say_what_the_csv_says(self):
        args = ["--versie", "alle", self.de_bilt]
        rows = self.rows(self.run_program(*args))
        done = self.run_program(*args, "--uitleg")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        text = done.stdout.decode("utf-8")
        lines = text.splitlines()
        self.assertEqual(lines[0], "De Bilt, 1 jan 2021 t/m 26 mei 2025")
        self.assertEqual(lines[-1], "Bron: KNMI, uurgegevens van het weer in Nederland (open data, CC0)")
        self.assertLessEqual(max(len(line) for line in lines), 100)
        days = [line for line in lines if re.match(r"(ma|di|wo|do|vr|za|zo) \d", line)]
        # The CSV's rows by variant, in the order asked, each a line.
        in_order = [row for variant in ("nmb", "wol", "zon") for row in rows if row["versie"] == variant]
        self.assertEqual(len(days), len(in_order))
        months = ["jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"]
        units = {"nmb": ["/8", " Bft", " uur", " uur"], "wol": ["/8", " Bft", " min", " uur"],
                 "zon": [" %", " Bft", " uur", " uur"]}
        for line, row in zip(days, in_order):
            with self.subTest(day=row["datum"], variant=row["versie"]):
                year, month, day = (int(part) for part in row["datum"].split("-"))
                self.assertTrue(line.startswith("%s %d %s %d  " % (
                    "ma di wo do vr za zo".split()[datetime.date(year, month, day).weekday()], day,
                    months[month - 1], year)), line)
                rest = line.split("  ", 1)[1].strip()
                if row["dagwaarde"] == "":
                    self.assertTrue(rest.startswith("geen dagwaarde") or rest == row["ontbreekt"], line)
                    continue
                grade, *fields = rest.split(" · ")
                self.assertEqual(grade, row["dagwaarde"])
                for words, field, unit in zip(fields, FIELDS, units[row["versie"]]):
                    cost = int(row["aftrek_" + field])
                    value = row[field].replace(".", ",") + unit
                    self.assertEqual(words.strip().split(" ", 1)[1],
                                     value + (" \u2212%d" % cost if cost else ""), line)

    def test_explained_periods_say_what_the_csv_says(self):
        rows = self.rows(self.run_program("--overzicht", "seizoen", self.de_bilt))
        done = self.run_program("--overzicht", "seizoen", "--uitleg", self.de_bilt)
        lines = done.stdout.decode("utf-8").splitlines()
        self.assertEqual(lines[0], "Gemiddelde dagwaarde per seizoen, De Bilt")
        periods = lines[1:1 + len(rows)]
        self.assertLessEqual(max(len(line) for line in lines), 100)
        plural = {"winter": "winters", "lente": "lentes", "zomer": "zomers", "herfst": "herfsten"}
        for line, row in zip(periods, rows):
            with self.subTest(period=row["periode"]):
                year, season = row["periode"].split("-")
                named = "winter %d/%s" % (int(year) - 1, year[2:]) if season == "winter" else season + " " + year
                self.assertEqual(line.split("  ")[0].strip(), named)
                self.assertIn("  " + row["gemiddelde"].replace(".", ",") + "  ", line)
                if not row["rang"]:
                    self.assertIn("niet volledig: %s van de " % row["gescoord"], line)
                    continue
                rank, of = int(row["rang"]), int(row["van"])
                said = "de beste" if rank == 1 else "de slechtste" if rank == of else "de %de" % rank
                self.assertTrue(line.endswith("%s van de %d %s" % (said, of, plural[season])), line)

    def test_a_real_out_of_range_value_spoils_only_its_hour(self):
        done = self.run_program("--versie", "alle", self.woensdrecht)
        rows = self.rows(done)
        by_variant = {row["versie"]: row for row in rows}
        # N = 10 at hour 8: NMB reads 06, 10, 14 and 18 UT and scores the day.
        self.assertNotEqual(by_variant["nmb"]["dagwaarde"], "")
        self.assertEqual(by_variant["wol"]["nbw"], "")
        self.assertEqual(by_variant["wol"]["ontbreekt"], "N uur 8 ongeldig")
        self.assertIn("SQ uur 1-24", by_variant["zon"]["ontbreekt"])  # empty throughout
        # Woensdrecht measures no sunshine: that variant gives it no grade.
        self.assertEqual(done.stderr.decode("utf-8"),
                         "dagwaarde-reeks: station 340 (Woensdrecht): geen enkele dagwaarde in de "
                         "zonneschijnversie: de invoer heeft geen zonneschijn (SQ) (welke stations welke versie kunnen "
                         "geven: dagwaarde-reeks --stations)\n"
                         "dagwaarde-reeks: 1 ongeldige waarde niet gebruikt (met --streng een fout): "
                         + self.woensdrecht + ":41: kolom N: waarde 10 ligt buiten 0 t/m 9\n")
        strict = self.run_program("--versie", "alle", "--streng", self.woensdrecht)
        self.assertEqual(strict.returncode, 1)
        self.assertEqual(strict.stdout, b"")
        self.assertEqual(strict.stderr.decode("utf-8"),
                         "dagwaarde-reeks: " + self.woensdrecht
                         + ":41: kolom N: waarde 10 ligt buiten 0 t/m 9\n")
        # The closing line speaks of exactly the values --streng stops on:
        # with the NMB variant, which does not read hour 8, neither says a
        # word; on De Bilt's file neither does in any variant.
        for path in (self.woensdrecht, self.de_bilt):
            for variant in ("nmb", "wol", "zon", "alle"):
                with self.subTest(path=path, variant=variant):
                    told = self.run_program("--versie", variant, path).stderr.decode("utf-8")
                    stopped = self.run_program("--versie", variant, "--streng", path).returncode
                    self.assertEqual("ongeldige waarde" in told, stopped == 1, told)
        # A variant that does not read N does not look at it; it only says
        # that Woensdrecht measures no sunshine.
        sunshine = self.run_program("--versie", "zon", self.woensdrecht)
        self.assertEqual(sunshine.returncode, 0)
        self.assertEqual(sunshine.stderr.decode(),
                         "dagwaarde-reeks: station 340 (Woensdrecht): geen enkele dagwaarde in de "
                         "zonneschijnversie: de invoer heeft geen zonneschijn (SQ) (welke stations welke versie kunnen "
                         "geven: dagwaarde-reeks --stations)\n")

    def split_de_bilt(self, first_day_of_second):
        """De Bilt's record as two files, the second from that day on."""
        lines = read_text(self.de_bilt).splitlines(keepends=True)
        column_line = next(i for i, line in enumerate(lines) if "STN,YYYYMMDD" in line)
        cut = next(i for i, line in enumerate(lines)
                   if i > column_line and line.split(",")[1:2] == [first_day_of_second])
        header = "".join(lines[:column_line + 1])
        paths = []
        for name, body in (("deel1.txt", lines[column_line + 1:cut]), ("deel2.txt", lines[cut:])):
            paths.append(os.path.join(self.folder, name))
            with open(paths[-1], "w", encoding="latin-1", newline="") as out:
                out.write(header + "".join(body))
        return paths

    def test_stations_says_what_the_real_files_can_grade(self):
        # A variant can grade a station whose record holds, in at least half
        # of its hours, every quantity the variant reads (DR or RH for rain).
        needs = {"nmb": ("N", "M", "FH"), "wol": ("N", "M", "FH"), "zon": ("SQ", "M", "FH")}
        listed = {row["station"]: row for row in
                  csv.DictReader(io.StringIO(self.run_program("--stations").stdout.decode()))}
        for path, station in ((self.de_bilt, "260"), (self.woensdrecht, "340")):
            hours = [hour for day in hours_by_day(read_text(path)).values() for hour in day.values()]
            held = {column for column in ("N", "M", "SQ", "FH", "RH", "DR")
                    if sum(hour.get(column, "") != "" for hour in hours) * 2 >= len(hours)}
            for variant, quantities in needs.items():
                with self.subTest(station=station, variant=variant):
                    can = set(quantities) <= held and bool(held & {"RH", "DR"})
                    self.assertEqual(listed[station][variant], "ja" if can else "nee")

    def test_a_stations_files_in_reverse_order_read_as_one_record(self):
        whole = self.run_program("--versie", "alle", self.de_bilt)
        first, second = self.split_de_bilt("20230101")
        reverse = self.run_program("--versie", "alle", second, first)
        self.assertEqual(reverse.returncode, 0, reverse.stderr.decode())
        self.assertEqual(reverse.stdout, whole.stdout)
        svg = os.path.join(self.folder, "kalender.svg")
        drawn = self.run_program("--versie", "nmb", "--plaatje", svg, second, first)
        self.assertEqual(drawn.returncode, 0, drawn.stderr.decode())
        title = xml.dom.minidom.parse(svg).getElementsByTagName("title")[0].firstChild.data
        self.assertIn("station 260 De Bilt", title)
        self.assertIn("1 jan 2021 t/m 26 mei 2025", title)

    def test_files_that_overlap_are_an_error_naming_both(self):
        first, second = self.split_de_bilt("20230101")
        done = self.run_program(second, first, self.de_bilt, "-o", os.path.join(self.folder, "uit.csv"))
        self.assertEqual(done.returncode, 1)
        message = done.stderr.decode("utf-8")
        self.assertIn("overlapt met", message)
        self.assertIn("station 260, vanaf 2021-01-01", message)
        self.assertIn(self.de_bilt, message)
        self.assertIn(first, message)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "uit.csv")))


SEASONS = {12: "winter", 1: "winter", 2: "winter", 3: "lente", 4: "lente", 5: "lente",
           6: "zomer", 7: "zomer", 8: "zomer", 9: "herfst", 10: "herfst", 11: "herfst"}


def period_of(kind, day):
    """(name, first day, last day, kind of period for ranking) of a date."""
    if kind == "jaar":
        return str(day.year), datetime.date(day.year, 1, 1), datetime.date(day.year, 12, 31), 0
    if kind == "maand":
        following = datetime.date(day.year + day.month // 12, day.month % 12 + 1, 1)
        return ("%d-%02d" % (day.year, day.month), day.replace(day=1),
                following - datetime.timedelta(days=1), day.month)
    named = day.year + 1 if day.month == 12 else day.year
    start_month = {"winter": 12, "lente": 3, "zomer": 6, "herfst": 9}[SEASONS[day.month]]
    first = datetime.date(named - 1 if start_month == 12 else named, start_month, 1)
    end_month = start_month + 3
    after = datetime.date(first.year + (end_month - 1) // 12, (end_month - 1) % 12 + 1, 1)
    return ("%d-%s" % (named, SEASONS[day.month]), first, after - datetime.timedelta(days=1),
            start_month)


def overview_from_day_rows(kind, rows, span=None):
    """The overview, computed here from the program's own day rows."""
    periods = {}
    first_seen = min(datetime.date.fromisoformat(row["datum"]) for row in rows)
    last_seen = max(datetime.date.fromisoformat(row["datum"]) for row in rows)
    span_first, span_last = span or (first_seen, last_seen)
    for row in rows:
        day = datetime.date.fromisoformat(row["datum"])
        name, first, last, slot = period_of(kind, day)
        entry = periods.setdefault((row["station"], row["versie"], first),
                                   {"name": name, "first": first, "last": last, "slot": slot,
                                    "scores": []})
        if row["dagwaarde"] not in ("", "?"):
            entry["scores"].append(int(row["dagwaarde"]))
    result = []
    for key in sorted(periods, key=lambda k: (int(k[0]), ["nmb", "wol", "zon"].index(k[1]), k[2])):
        entry = periods[key]
        scores = entry["scores"]
        days = (min(entry["last"], span_last) - max(entry["first"], span_first)).days + 1
        length = (entry["last"] - entry["first"]).days + 1
        entry["complete"] = (entry["first"] >= span_first and entry["last"] <= span_last
                             and len(scores) * 100 >= 90 * length)
        mean = ""
        if scores:
            tenths = (sum(scores) * 20 + len(scores)) // (2 * len(scores))
            mean = "%d.%d" % (tenths // 10, tenths % 10)
        result.append([key, entry, [key[0], key[1], entry["name"], str(days), str(len(scores)), mean,
                                    str(sum(s >= 8 for s in scores)),
                                    str(sum(s <= 3 for s in scores))]])
    for key, entry, fields in result:
        if not entry["complete"]:
            fields += ["", ""]
            continue
        peers = [e for k, e, _ in result if k[:2] == key[:2] and e["complete"]
                 and e["slot"] == entry["slot"]]
        mine = fractions.Fraction(sum(entry["scores"]), len(entry["scores"]))
        better = sum(fractions.Fraction(sum(e["scores"]), len(e["scores"])) > mine for e in peers)
        fields += [str(better + 1), str(len(peers))]
        entry["rank"], entry["shown"] = fields[8], fields[5]
    # A mean that reads as a peer's of another rank carries two decimals.
    for key, entry, fields in result:
        if not entry["complete"]:
            continue
        if any(e["complete"] and e["slot"] == entry["slot"] and e["rank"] != entry["rank"]
               and e["shown"] == entry["shown"] for k, e, _ in result if k[:2] == key[:2]):
            hundredths = (sum(entry["scores"]) * 200 + len(entry["scores"])) // (
                2 * len(entry["scores"]))
            fields[5] = "%d.%02d" % (hundredths // 100, hundredths % 100)
    return ["station,versie,periode,dagen,gescoord,gemiddelde,mooi,slecht,rang,van"] + [
        ",".join(fields) for _, _, fields in result]


class Overviews(unittest.TestCase):
    def test_overviews_are_the_aggregate_of_the_same_runs_day_rows(self):
        de_bilt = os.path.join(DATA, "uurgeg_260_2021-2030.zip")
        for kind in ("jaar", "seizoen", "maand"):
            for span in ((), ("--van", "2021-03-15", "--tot", "2024-08-31")):
                with self.subTest(kind=kind, span=span):
                    days = subprocess.run([PROGRAM, "--versie", "alle", *span, de_bilt],
                                          capture_output=True, timeout=60)
                    self.assertEqual(days.returncode, 0, days.stderr)
                    rows = list(csv.DictReader(io.StringIO(days.stdout.decode())))
                    dates = None
                    if span:
                        dates = (datetime.date.fromisoformat(span[1]),
                                 datetime.date.fromisoformat(span[3]))
                    done = subprocess.run([PROGRAM, "--versie", "alle", "--overzicht", kind, *span,
                                           de_bilt], capture_output=True, timeout=60)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual(done.stdout.decode().splitlines(),
                                     overview_from_day_rows(kind, rows, dates))

    def test_the_best_summer_at_de_bilt_and_its_picture(self):
        de_bilt = os.path.join(DATA, "uurgeg_260_2021-2030.zip")
        folder = tempfile.mkdtemp(prefix="dagwaarde-overzicht-")
        self.addCleanup(shutil.rmtree, folder)
        picture = os.path.join(folder, "zomers.svg")
        done = subprocess.run([PROGRAM, "--overzicht", "seizoen", "--plaatje", picture, de_bilt],
                              capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        summers = [row for row in csv.DictReader(io.StringIO(done.stdout.decode()))
                   if row["periode"].endswith("-zomer")]
        self.assertEqual([row["periode"] for row in summers if row["rang"] == "1"], ["2022-zomer"])
        self.assertEqual({row["van"] for row in summers}, {"4"})
        drawn = xml.dom.minidom.parse(picture)
        title = drawn.getElementsByTagName("title")[0].firstChild.data
        self.assertEqual(title, "Dagwaarde per seizoen, station 260 De Bilt, NMB-versie, "
                                "winter 2021 t/m lente 2025")
        texts = [node.firstChild.data for node in drawn.getElementsByTagName("text")
                 if node.firstChild is not None]
        self.assertIn("Bron: KNMI, uurgegevens van het weer in Nederland (open data, CC0)", texts)
        # Every summer's mean as the CSV gives it, with a decimal comma, in
        # both with the second decimal where one would show two ranked
        # summers alike (2021 and 2023: 593/92 = 6.45, 586/92 = 6.37).
        self.assertEqual({row["periode"]: row["gemiddelde"] for row in summers
                          if row["periode"] in ("2021-zomer", "2023-zomer")},
                         {"2021-zomer": "6.45", "2023-zomer": "6.37"})
        for row in summers:
            self.assertIn(row["gemiddelde"].replace(".", ","), texts)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    DATA = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
