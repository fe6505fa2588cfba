"""End-to-end tests of dagwaarde-reeks --kansen and --toets --kansen against a
local stand-in for Open-Meteo's Ensemble API (ensemble_stand_in.py: members
made of real KNMI hours, moving apart as the lead grows) and the KNMI
stand-in serving the same days, with the present set by DAGWAARDE_NU: the
rows against figures computed here from the members scored as files, the
request, the cache, the log over a fortnight, the check against a
recomputation from the log and the observed days, bad answers, the
pictures' texts and usage errors.

Usage: reeks_kansen_test.py PATH_TO_DAGWAARDE_REEKS PATH_TO_TESTS_DATA
"""
import collections
import csv
import datetime
import decimal
import fractions
import io
import math
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest
import xml.dom.minidom

import ensemble_stand_in
import knmi_stand_in
from reeks_verwachting_test import CONVERSION

PROGRAM = None
DATA = None
# The present of most runs; the stand-ins give 2026 the real hours of 2024.
NOW = datetime.datetime(2026, 6, 10, 6, 30)
VARIANTS = ("nmb", "wol", "zon")


def nu(moment):
    return moment.strftime("%Y-%m-%dT%H:%MZ")


def rows_of(done):
    return list(csv.DictReader(io.StringIO(done.stdout.decode())))


def grade(text):
    return int(text) if text.isdigit() and 1 <= int(text) <= 10 else None


def half_up(value, places):
    """An exact fraction with `places` decimals, halves up."""
    exact = decimal.Decimal(value.numerator) / decimal.Decimal(value.denominator)
    return str(exact.quantize(decimal.Decimal(1).scaleb(-places), rounding=decimal.ROUND_HALF_UP))


def percentage(count, of):
    return half_up(fractions.Fraction(100 * count, of), 1)


def median(grades):
    """The smallest grade that at least half of the graded reach or stay below."""
    for g in range(1, 11):
        if 2 * sum(1 for x in grades if x <= g) >= len(grades):
            return g
    return None


def rps(shares_at_most, observed):
    return sum((shares_at_most[k] - (1 if observed <= k else 0)) ** 2 for k in range(1, 10)) / 9


def brier(shares_at_most, observed):
    return ((1 - shares_at_most[6]) - (1 if observed >= 7 else 0)) ** 2


def at_most(counts):
    """Exact shares of grade k or less, from {grade: count}."""
    total = sum(counts.values())
    return {k: fractions.Fraction(sum(c for g, c in counts.items() if g <= k), total)
            for k in range(1, 11)}


def drawn_text(svg):
    """The texts of an SVG in the order drawn, a wrapped line's parts joined
    by a space."""
    with open(svg, encoding="utf-8") as drawn:
        return " ".join(part.strip() for part in re.findall(r">([^<]*)</text>", drawn.read()))


class Kansen(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        record = os.path.join(DATA, "uurgeg_260_2021-2030.zip")
        cls.ensemble = ensemble_stand_in.StandIn(record)
        cls.knmi = knmi_stand_in.StandIn(record)
        cls.knmi.years_back = 2

    @classmethod
    def tearDownClass(cls):
        cls.ensemble.close()
        cls.knmi.close()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dagwaarde-kansen-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.ensemble.mode = "data"
        self.ensemble.members = ensemble_stand_in.MEMBERS
        self.ensemble.requests.clear()
        self.knmi.requests.clear()
        self.fixed_run = "by the clock"
        self.log = os.path.join(self.folder, "gegevens", "dagwaarde", "kansen", "station-260.csv")
        self.environment = dict(os.environ, XDG_CACHE_HOME=os.path.join(self.folder, "cache"),
                                XDG_DATA_HOME=os.path.join(self.folder, "gegevens"),
                                DAGWAARDE_KANSEN_URL=self.ensemble.url,
                                DAGWAARDE_KNMI_URL=self.knmi.url, DAGWAARDE_KNMI_PAUSE="0",
                                DAGWAARDE_KNMI_TIMEOUT="5", DAGWAARDE_NU=nu(NOW))

    def run_program(self, *args, now=NOW, **options):
        self.ensemble.model_run = self.model_run(now)
        options.setdefault("capture_output", True)
        return subprocess.run([PROGRAM, *args], timeout=300,
                              env=dict(self.environment, DAGWAARDE_NU=nu(now)), **options)

    def model_run(self, now):
        """The run the service has at `now`: 00 or 12 UT, ready six hours
        later; or the run a test fixed, or None (no metadata)."""
        if self.fixed_run != "by the clock":
            return self.fixed_run
        ready = now - datetime.timedelta(hours=6)
        return ready.replace(hour=ready.hour // 12 * 12, minute=0)

    def odds(self, *args, now=NOW):
        done = self.run_program("--kansen", *args, now=now)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        return done

    def log_text(self):
        with open(self.log) as log:
            return log.read()

    def members_as_knmi_file(self, first, days):
        """The stand-in's members for `days` days from `first`, each a station
        numbered 1 + its member at De Bilt, by the documented conversion."""
        columns = ["N", "FH", "DR", "RH", "M", "SQ"]
        # De Bilt's coordinates: the sun's hours depend on them.
        lines = ["# %d:  5.180  52.100  0.00  lid %d" % (member + 1, member)
                 for member in range(self.ensemble.members)]
        lines.append("# STN,YYYYMMDD,HH," + ",".join(columns))
        for member in range(self.ensemble.members):
            for lead in range(days):
                day = first + datetime.timedelta(days=lead)
                for hour in range(24):
                    fields = []
                    for column in columns:
                        variable, rule = CONVERSION[column]
                        value = self.ensemble.value(day, hour, lead, member, variable)
                        fields.append("" if value is None else str(rule(value)))
                    lines.append("%d,%s,%d,%s" % (member + 1, day.strftime("%Y%m%d"), hour + 1,
                                                  ",".join(fields)))
        path = os.path.join(self.folder, "leden.txt")
        with open(path, "w") as out:
            out.write("\n".join(lines) + "\n")
        return path

    climates = {}

    def climate(self, month):
        """{variant: Counter of grades}: the days of `month` in 1991 t/m 2020
        as the KNMI stand-in answers them, with a year of its record with as
        many days."""
        if month not in Kansen.climates:
            scored = subprocess.run(
                [PROGRAM, "--versie", "alle", "--van", "2021-01-01", "--tot", "2024-12-31",
                 os.path.join(DATA, "uurgeg_260_2021-2030.zip")], capture_output=True, timeout=60)
            of_year = collections.defaultdict(collections.Counter)
            for row in rows_of(scored):
                if int(row["datum"][5:7]) == month and grade(row["dagwaarde"]):
                    of_year[(int(row["datum"][:4]), row["versie"])][grade(row["dagwaarde"])] += 1
            counts = {v: collections.Counter() for v in VARIANTS}
            for year in range(1991, 2021):
                leap = year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)
                for v in VARIANTS:
                    counts[v].update(of_year[(2024 if leap else 2021 + year % 3, v)])
            Kansen.climates[month] = counts
        return Kansen.climates[month]

    def test_each_row_is_the_members_scored_as_files(self):
        done = self.odds("--station", "260", "--versie", "alle", "--dagen", "4")
        scored = subprocess.run([PROGRAM, "--versie", "alle",
                                 self.members_as_knmi_file(NOW.date(), 4)],
                                capture_output=True, timeout=60)
        self.assertEqual(scored.returncode, 0, scored.stderr.decode())
        members = collections.defaultdict(list)  # (date, variant): scores
        for row in rows_of(scored):
            members[(row["datum"], row["versie"])].append(row["dagwaarde"])
        expected = ["station,datum,versie,leden,gescoord,laagste,mediaan,hoogste," +
                    ",".join("kans_%d" % g for g in range(1, 11)) +
                    ",kans_7_of_hoger,kans_8_of_hoger,kans_3_of_lager,normaal_7_of_hoger,"
                    "normaal_8_of_hoger,normaal_3_of_lager,normaal_jaren"]
        bands = (range(7, 11), range(8, 11), range(1, 4))
        normal = self.climate(6)
        for (date, variant), scores in members.items():
            grades = [grade(s) for s in scores if grade(s)]
            counts = collections.Counter(grades)
            figures = [min(grades), median(grades), max(grades)] if grades else ["", "", ""]
            shares = [percentage(counts[g], len(grades)) if grades else "" for g in range(1, 11)]
            # From the counts, the members' and the normal's days'.
            chances = [percentage(sum(counts[g] for g in band), len(grades)) if grades else ""
                       for band in bands]
            days = sum(normal[variant].values())
            normals = [percentage(sum(normal[variant][g] for g in band), days) for band in bands]
            expected.append(",".join(str(x) for x in
                                     ["260", date, variant, len(scores), len(grades), *figures,
                                      *shares, *chances, *normals, 30]))
        self.assertEqual(done.stdout.decode().splitlines(), expected)
        self.assertEqual(len(expected), 1 + 4 * 3)
        # The members agree today and spread later: more than one grade.
        last = rows_of(done)[-1]
        self.assertNotEqual(last["laagste"], last["hoogste"])

    def answers_asked(self):
        return [r for r in self.ensemble.requests if r["path"] == "/v1/ensemble"]

    def test_explained_the_odds_are_those_of_the_csv(self):
        rows = rows_of(self.odds("--station", "260", "--versie", "alle", "--dagen", "4"))
        shown = self.odds("--station", "260", "--versie", "alle", "--dagen", "4", "--uitleg",
                          now=NOW + datetime.timedelta(minutes=1)).stdout.decode().splitlines()
        self.assertEqual(shown[0], "Kansen, De Bilt, 10 jun 2026 t/m 13 jun 2026")
        self.assertLessEqual(max(len(line) for line in shown), 100)
        days = [line for line in shown if re.match(r"(ma|di|wo|do|vr|za|zo) \d", line)]
        self.assertEqual(len(days), len(rows))
        whole = lambda text: "%d %%" % int(float(text) + 0.5)
        for line, row in zip(days, sorted(rows, key=lambda r: ["nmb", "wol", "zon"].index(r["versie"]))):
            with self.subTest(day=row["datum"], variant=row["versie"]):
                shares = [float(row["kans_%d" % g]) for g in range(1, 11)]
                likely = [g for g in range(1, 11) if shares[g - 1] == max(shares)]
                median = int(row["mediaan"])
                likely = min(likely, key=lambda g: (abs(g - median), g))
                spread = "" if row["laagste"] == row["hoogste"] else " (%s t/m %s)" % (row["laagste"], row["hoogste"])
                self.assertTrue(line.endswith("  meest waarschijnlijk %d%s · kans op 7 of hoger %s, normaal %s" % (
                    likely, spread, whole(row["kans_7_of_hoger"]), whole(row["normaal_7_of_hoger"]))), line)
        # The weekend: NOW is a Wednesday.
        weekend = self.odds("--station", "260", "--weekend", "--uitleg",
                            now=NOW + datetime.timedelta(minutes=2)).stdout.decode().splitlines()
        self.assertEqual(weekend[0], "Het weekend: Kansen, De Bilt, 13 jun 2026 t/m 14 jun 2026")
        self.assertEqual([line.split("  ")[0] for line in weekend[1:3]], ["za 13 jun", "zo 14 jun"])

    def test_the_request_follows_the_documentation_and_is_kept_an_hour(self):
        first = self.odds("--station", "de bilt", "--versie", "zon", "--dagen", "2").stdout
        [meta, request] = self.ensemble.requests
        self.assertEqual(meta["path"], ensemble_stand_in.META_PATH)
        self.assertEqual(request["path"], "/v1/ensemble")
        self.assertEqual(request["query"], {
            "latitude": "52.1000", "longitude": "5.1800",
            "hourly": "wind_speed_10m,precipitation,visibility,sunshine_duration",
            "models": "ukmo_global_ensemble_20km", "wind_speed_unit": "ms", "timezone": "GMT",
            "start_hour": "2026-06-10T01:00", "end_hour": "2026-06-12T00:00"})
        self.assertTrue(request["headers"]["User-Agent"].startswith("dagwaarde-reeks/"))
        for minutes, asked in ((0, 1), (59, 1), (60, 2)):
            with self.subTest(minutes=minutes):
                done = self.odds("--station", "260", "--versie", "zon", "--dagen", "2",
                                 now=NOW + datetime.timedelta(minutes=minutes))
                self.assertEqual(done.stdout, first)
                self.assertEqual(len(self.answers_asked()), asked)
        self.odds("--station", "260", "--versie", "zon", "--dagen", "2", "--vernieuw",
                  now=NOW + datetime.timedelta(minutes=60))
        self.assertEqual(len(self.answers_asked()), 3)
        # A damaged entry is asked again, and said.
        [entry] = [os.path.join(root, name) for root, _, names in
                   os.walk(os.path.join(self.folder, "cache", "dagwaarde", "kansen")) for name in names]
        with open(entry, "w") as damaged:
            damaged.write('{"latitude": 52.1, "hourly": {')
        # Written by the run's clock, so that it still serves by age.
        stamp = (NOW + datetime.timedelta(minutes=60)).replace(tzinfo=datetime.timezone.utc).timestamp()
        os.utime(entry, (stamp, stamp))
        again = self.odds("--station", "260", "--versie", "zon", "--dagen", "2",
                          now=NOW + datetime.timedelta(minutes=61))
        self.assertEqual(again.stdout, first)
        self.assertEqual(len(self.answers_asked()), 4)
        self.assertIn("onvolledig of beschadigd; opnieuw gevraagd", again.stderr.decode())
        # A newer model run within the hour is asked anew; each run of the
        # program asks the metadata once.
        self.fixed_run = datetime.datetime(2026, 6, 10, 6, 0)
        self.odds("--station", "260", "--versie", "zon", "--dagen", "2",
                  now=NOW + datetime.timedelta(minutes=62))
        self.assertEqual(len(self.answers_asked()), 5)
        self.assertEqual(len(self.ensemble.requests) - len(self.answers_asked()), 7)

    def test_odds_logged_without_their_run_are_not_logged_again_with_it(self):
        # The metadata fail once: the odds are logged without their run.
        self.fixed_run = None
        first = self.odds("--station", "260", "--dagen", "2")
        self.assertIn("welke modelrun het ensemble heeft, is niet bekend", first.stderr.decode())
        self.assertEqual([row["run"] for row in self.log_lines()], ["onbekend"] * 2)
        # An hour later they answer: the run they name has been served since
        # before the first run asked, so its odds are already in the log.
        self.fixed_run = "by the clock"
        self.odds("--station", "260", "--dagen", "2", now=NOW + datetime.timedelta(hours=1))
        self.assertEqual(len(self.log_lines()), 2)
        # The next model run is logged.
        self.odds("--station", "260", "--dagen", "2", now=NOW + datetime.timedelta(hours=12))
        self.assertEqual(len(self.log_lines()), 4)

    def test_a_place_is_logged_by_its_degrees(self):
        done = self.odds("--plaats", "51.44,3.60", "--dagen", "1")
        self.assertEqual(rows_of(done)[0]["station"], "1")
        place_log = os.path.join(os.path.dirname(self.log), "plaats-51.4400-3.6000.csv")
        with open(place_log) as log:
            self.assertEqual(len(log.read().splitlines()), 2)

    def test_a_grid_has_its_odds_per_place_and_day_each_place_logged(self):
        self.knmi.mode = "every_station"
        self.addCleanup(setattr, self.knmi, "mode", "data")
        picture = os.path.join(self.folder, "veld.svg")
        done = self.odds("--raster", "50", "--dagen", "2", "--kaart", "--plaatje", picture)
        rows = rows_of(done)
        numbers = sorted({int(row["station"]) for row in rows})
        self.assertEqual(numbers, list(range(1001, 1001 + len(numbers))))
        self.assertGreater(len(numbers), 10)
        for number in numbers:
            own = [row for row in rows if int(row["station"]) == number]
            self.assertEqual([row["datum"] for row in own], ["2026-06-10", "2026-06-11"])
            self.assertEqual({(row["breedte"], row["lengte"]) for row in own},
                             {(own[0]["breedte"], own[0]["lengte"])})
            with open(os.path.join(os.path.dirname(self.log), "plaats-%s-%s.csv" %
                                   (own[0]["breedte"], own[0]["lengte"]))) as log:
                self.assertEqual(len(log.read().splitlines()), 3)
        self.assertEqual(len(os.listdir(os.path.dirname(self.log))), len(numbers))
        # The grid's normals said in one line, not a line a place.
        said = done.stderr.decode()
        self.assertNotIn("rasterplek 5", said)
        self.assertEqual(said.count("de normaal van een rasterplek komt van het dichtstbijzijnde KNMI-station "
                                    "binnen 25 km"), 1, said)
        self.assertIn("Elk vak van het raster (50 km) is een plek: de kleur is de kans op een 7 of hoger (in % van "
                      "de leden) die dag. Stations en plaatsen staan er als stip op.", self.svg_texts(picture))

    def test_a_fortnight_of_odds_checked_against_the_days_observed(self):
        # Every morning of a fortnight; the afternoon run of the 7th fails
        # and adds nothing.
        for day in range(1, 15):
            self.odds("--station", "260", "--versie", "alle", "-o", os.devnull,
                      now=datetime.datetime(2026, 6, day, 6, 0))
            if day == 7:
                before = self.log_text()
                self.ensemble.mode = "status500"
                failed = self.run_program("--kansen", "--station", "260", "--versie", "alle",
                                          now=datetime.datetime(2026, 6, 7, 18, 0))
                self.ensemble.mode = "data"
                self.assertEqual(failed.returncode, 1)
                self.assertEqual(self.log_text(), before)
        log = list(csv.DictReader(io.StringIO(self.log_text())))
        self.assertEqual(len(log), 14 * 7 * 3)

        check_now = datetime.datetime(2026, 6, 15, 8, 0)
        args = ("--toets", "--kansen", "--station", "260", "--versie", "alle")
        self.knmi.requests.clear()
        summary = self.run_program(*args, now=check_now)
        self.assertEqual(summary.returncode, 0, summary.stderr.decode())
        # The climate asked as the normal is: the months checked, May and
        # June, of the thirty years in one request; June's the normal of the
        # odds already asked and kept.
        self.assertEqual([(r["fields"]["start"], r["fields"]["end"], r["fields"].get("inseason"))
                          for r in self.knmi.requests if r["fields"]["start"].startswith("1991")],
                         [("1991050101", "2020053124", "Y")])
        per_day = self.run_program(*args, "--per-dag", now=check_now)
        self.assertEqual(per_day.returncode, 0, per_day.stderr.decode())

        # What was observed, fetched as --ophalen fetches it.
        seen = self.run_program("--ophalen", "--station", "260", "--versie", "alle",
                                "--van", "2026-05-08", "--tot", "2026-06-14", now=check_now)
        observed = {(r["datum"], r["versie"]): grade(r["dagwaarde"]) for r in rows_of(seen)}
        climate = self.climate(6)

        # The odds of the last model run started on D - L, for every day D
        # and lead L.
        last = {}
        for row in log:
            made = datetime.datetime.strptime(row["run"], "%Y-%m-%d %H:%M")
            date = datetime.date.fromisoformat(row["datum"])
            lead = (date - made.date()).days
            counts = {g: int(row["aantal_%d" % g]) for g in range(1, 11)}
            last[(row["datum"], row["versie"], lead)] = (row["gemaakt"], counts)

        expected = ["station,versie,vooruit,bron,dagen,rps,brier_7,beter_dan_klimaat"]
        window = [datetime.date(2026, 5, 16) + datetime.timedelta(days=i) for i in range(30)]
        for v in VARIANTS:
            for lead in range(7):
                sums = {name: [0, 0, 0] for name in ("kansen", "klimaat", "gisteren")}
                for day in window:
                    odds = last.get((day.isoformat(), v, lead))
                    seen_grade = observed.get((day.isoformat(), v))
                    before = observed.get(((day - datetime.timedelta(days=lead + 1)).isoformat(), v))
                    if not odds or not sum(odds[1].values()) or not seen_grade or not before:
                        continue
                    sources = {"kansen": at_most(odds[1]), "klimaat": at_most(climate[v]),
                               "gisteren": at_most({before: 1})}
                    for name, shares in sources.items():
                        sums[name][0] += 1
                        sums[name][1] += rps(shares, seen_grade)
                        sums[name][2] += brier(shares, seen_grade)
                rows = {}
                for name, (days, total_rps, total_brier) in sums.items():
                    rows[name] = ([half_up(fractions.Fraction(total_rps) / days, 3),
                                   half_up(fractions.Fraction(total_brier) / days, 3)]
                                  if days else ["", ""])
                for name, (days, _, _) in sums.items():
                    expected.append(",".join(["260", v, str(lead), name, str(days), *rows[name],
                                              self.skill(rows[name][0], rows["klimaat"][0])]))
        self.assertEqual(summary.stdout.decode().splitlines(), expected)
        # beter_dan_klimaat redone from each row's own figures.
        written = rows_of(summary)
        for row in written:
            [climate_row] = [r for r in written if (r["versie"], r["vooruit"], r["bron"]) ==
                             (row["versie"], row["vooruit"], "klimaat")]
            if row["dagen"] != "0":
                self.assertAlmostEqual(int(row["beter_dan_klimaat"]),
                                       100 * (1 - float(row["rps"]) / float(climate_row["rps"])),
                                       delta=0.5)
        counted = [int(line.split(",")[4]) for line in expected[1:]]
        self.assertEqual(counted[:3], [14, 14, 14])  # lead 0: the fortnight

        # The days themselves: every day and lead with odds in the log.
        days = rows_of(per_day)
        self.assertEqual(len(days), sum(1 for key in last
                                        if datetime.date(2026, 5, 16) <= datetime.date.fromisoformat(key[0]) <= datetime.date(2026, 6, 14)
                                        and key[2] < 7))
        for row in days:
            made, counts = last[(row["datum"], row["versie"], int(row["vooruit"]))]
            graded = sum(counts.values())
            self.assertEqual(row["gemaakt"], made)
            self.assertEqual(row["gescoord"], str(graded))
            self.assertEqual(row["kans_7_of_hoger"],
                             percentage(sum(counts[g] for g in range(7, 11)), graded) if graded else "")
            seen_grade = observed[(row["datum"], row["versie"])]
            self.assertEqual(grade(row["waargenomen"]), seen_grade)
            # Each day's rps, of the odds and of the climate.
            self.assertEqual(row["rps"], half_up(rps(at_most(counts), seen_grade), 3)
                             if graded and seen_grade else "")
            self.assertEqual(row["rps_klimaat"],
                             half_up(rps(at_most(climate[row["versie"]]), seen_grade), 3)
                             if seen_grade else "")
        said = summary.stderr.decode()
        self.assertIn("dagwaarde-reeks: De Bilt (260), 0 dagen vooruit: geen kansen in het logboek op "
                      "16 dagen (2026-05-16 t/m 2026-05-31)\n", said)
        self.assertIn("het logboek heeft alleen de kansen van de keren dat dagwaarde-reeks "
                      "--kansen op deze computer draaide", said)
        self.assertIn("dagwaarde-reeks: De Bilt (260): 8 tot 14 dagen getoetst per dag vooruit; "
                      "minder dan 30 is te weinig om op te vertrouwen\n", said)
        # The climate's thirty years are asked once and kept for good.
        asked = len(self.knmi.requests)
        again = self.run_program(*args, now=check_now)
        self.assertEqual(again.stdout, summary.stdout)
        self.assertLessEqual(len(self.knmi.requests) - asked, 1)

        # The picture of the check: the rps per lead of the three sources.
        picture = os.path.join(self.folder, "toets.svg")
        drawn = self.run_program(*args, "--plaatje", picture, "-o", os.devnull, now=check_now)
        self.assertEqual(drawn.returncode, 0, drawn.stderr.decode())
        texts = self.svg_texts(picture)
        self.assertIn("Hoe goed waren de kansen, station 260 De Bilt, alle versies, "
                      "16 mei 2026 t/m 14 jun 2026", texts)
        self.assertIn("klimaat: de dagwaarden van die maand in 1991 t/m 2020", texts)
        self.assertIn("gisteren: als verwachting met 100 % zekerheid de dagwaarde van de dag voordat de "
                      "kansen gemaakt werden",
                      texts)
        # Per lead the days checked (too few: all fourteen), the skill and
        # the brier_7 of the odds, as the summary has them.
        for name in ("dagen getoetst", "beter dan klimaat", "brier_7 kansen", "brier_7 klimaat"):
            self.assertIn(name, texts)
        self.assertIn("Minder dan 30 dagen getoetst (rood) is te weinig om op te vertrouwen: de rest "
                      "staat er dan grijs.", texts)
        self.assertEqual(texts.count("te weinig dagen"), 3 * 7)
        odds_rows = [r for r in rows_of(summary) if r["bron"] == "kansen" and r["versie"] == "nmb"]
        for row in odds_rows:
            self.assertIn(row["dagen"], texts)
            self.assertIn(row["brier_7"].replace(".", ","), texts)
            if row["beter_dan_klimaat"]:
                skill = int(row["beter_dan_klimaat"])
                self.assertIn(("+%d %%" if skill > 0 else "%d %%") % skill, texts)

    @staticmethod
    def skill(rps_text, climate_text):
        """beter_dan_klimaat from the written rps: whole percents, halves up."""
        if not rps_text or not climate_text or fractions.Fraction(climate_text) == 0:
            return ""
        exact = 100 * (1 - fractions.Fraction(rps_text) / fractions.Fraction(climate_text))
        return str(int((exact + fractions.Fraction(1, 2)) // 1))

    def svg_texts(self, path):
        document = xml.dom.minidom.parse(path)
        return [node.firstChild.data.strip() for node in document.getElementsByTagName("text")
                if node.firstChild is not None]

    def test_the_picture_names_what_when_and_from_whom(self):
        picture = os.path.join(self.folder, "kansen.svg")
        done = self.odds("--station", "260", "--dagen", "3", "--plaatje", picture)
        self.assertTrue(done.stdout.decode().startswith("station,datum,versie,leden"))
        texts = self.svg_texts(picture)
        self.assertIn("Kans op elke dagwaarde, station 260 De Bilt, NMB-versie, 10 jun 2026 t/m "
                      "12 jun 2026", texts)
        self.assertIn("Bron: kansen van de modelrun van 10 jun 2026 00:00 UT, Open-Meteo (CC BY 4.0), ensemble "
                      "van het Britse Met Office (MOGREPS-G), 18 leden", texts)
        self.assertIn("geen lid gaf een dagwaarde", texts)
        self.assertIn("wo 10 jun", texts)
        # Under each day its chances beside the month's normal, in whole
        # percents; in each column the members per grade.
        normal = self.climate(6)["nmb"]
        days = sum(normal.values())
        for row in rows_of(done):
            graded = int(row["gescoord"])
            counts = {g: round(float(row["kans_%d" % g]) * graded / 100) for g in range(1, 11)}
            for name, band in (("7 of hoger", range(7, 11)), ("mooi", range(8, 11))):
                self.assertIn("%s: %s %%" % (name, half_up(fractions.Fraction(
                    100 * sum(counts[g] for g in band), graded), 0)), texts)
                self.assertIn("normaal %s %%" % half_up(fractions.Fraction(
                    100 * sum(normal[g] for g in band), days), 0), texts)
            for count in counts.values():
                if count:
                    self.assertIn(str(count), texts)
        self.assertIn("mediaan %s" % rows_of(done)[0]["mediaan"], texts)

    def test_a_check_without_odds_in_the_log_leads_on(self):
        # The first check: no log yet; then a log whose odds all lie after
        # the window. Nothing is asked of KNMI, nothing written.
        for before in (None, datetime.datetime(2026, 6, 12, 6, 0)):
            with self.subTest(log_from=before):
                if before:
                    self.odds("--station", "260", "-o", os.devnull, now=before)
                    self.knmi.requests.clear()  # the normal's years
                done = self.run_program("--toets", "--kansen", "--station", "260",
                                        now=datetime.datetime(2026, 6, 12, 8, 0))
                self.assertEqual((done.returncode, done.stdout), (1, b""), done.stderr.decode())
                self.assertEqual(done.stderr.decode(),
                                 "dagwaarde-reeks: het logboek van de kansen (%s) heeft geen kansen "
                                 "voor 2026-05-13 t/m 2026-06-11; het logboek vult zich als "
                                 "dagwaarde-reeks --kansen elke dag draait, bijvoorbeeld met de "
                                 "ochtendtaak: systemctl "
                                 "--user enable --now dagwaarde-kansen@260.timer\n"
                                 % os.path.dirname(self.log))
                self.assertEqual(self.knmi.requests, [])

    def test_one_day_is_drawn_in_every_variant_and_format(self):
        for variant in VARIANTS:
            for suffix in ("png", "svg"):
                with self.subTest(variant=variant, suffix=suffix):
                    picture = os.path.join(self.folder, "dag-%s.%s" % (variant, suffix))
                    self.odds("--station", "260", "--dagen", "1", "--versie", variant,
                              "--plaatje", picture)
                    self.assertGreater(os.path.getsize(picture), 0)

    def test_the_weekend_is_one_odds_map_per_variant_of_both_days(self):
        picture = os.path.join(self.folder, "weekend.svg")
        done = self.odds("--station", "260", "--weekend", "--kaart", "--plaatje", picture)
        rows = rows_of(done)
        self.assertEqual([row["datum"] for row in rows], ["2026-06-13", "2026-06-14"])
        texts = self.svg_texts(picture)
        self.assertIn("Het weekend: Kans op een 7 of hoger, NMB-versie, 13 jun 2026 t/m 14 jun 2026", texts)
        self.assertEqual(texts.count("13 jun 2026 t/m 14 jun 2026"), 1)
        # Each day's chance after the name; in the disc, the members of both
        # days together.
        shown = ["%d %%" % int(float(row["kans_7_of_hoger"]) + 0.5) for row in rows]
        self.assertIn("De Bilt \u00b7 za %s \u00b7 zo %s" % tuple(shown), texts)
        together = sum(round(float(row["kans_7_of_hoger"]) * int(row["gescoord"]) / 100) for row in rows)
        scored = sum(int(row["gescoord"]) for row in rows)
        self.assertIn(str(int(100 * together / scored + 0.5)), texts)

    def test_every_bad_answer_is_an_error_and_adds_nothing(self):
        output = os.path.join(self.folder, "uit.csv")
        cases = {
            "error400": "Open-Meteo weigert de vraag; Open-Meteo zegt: \"Cannot initialize "
                        "EnsembleMultiDomains from invalid String value ukmo_global_ensemble_20km\"",
            "status500": "Open-Meteo antwoordde met HTTP-status 500",
            "html": "een webpagina in plaats van JSON",
        }
        for mode, message in cases.items():
            with self.subTest(mode=mode):
                self.ensemble.mode = mode
                with open(output, "w") as earlier:
                    earlier.write("eerder\n")
                done = self.run_program("--kansen", "--station", "260", "-o", output)
                self.assertEqual(done.returncode, 1)
                said = done.stderr.decode()
                self.assertIn("ensemble voor De Bilt (52.100, 5.180), 2026-06-10 t/m 2026-06-16", said)
                self.assertIn(message, said)
                with open(output) as kept:
                    self.assertEqual(kept.read(), "eerder\n")
                self.assertFalse(os.path.exists(self.log))

    def test_a_log_that_cannot_be_kept_writes_nothing(self):
        blocked = os.path.join(self.folder, "geen-map")
        with open(blocked, "w") as file:
            file.write("x")
        self.environment["XDG_DATA_HOME"] = blocked
        for output in ((), ("-o", os.path.join(self.folder, "uit.csv"))):
            with self.subTest(output=output):
                done = self.run_program("--kansen", "--station", "260", *output)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stdout, b"")
                self.assertEqual(done.stderr.decode(),
                                 "dagwaarde-reeks: kan het logboek van de kansen niet bijwerken: %s: kan "
                                 "de map niet maken: een deel van het pad is geen map; er is niets "
                                 "geschreven\n" % blocked)
                self.assertFalse(os.path.exists(os.path.join(self.folder, "uit.csv")))

    def test_a_member_lacking_a_variable_is_a_member_without_that_field(self):
        self.ensemble.mode = "member_missing_variable"  # member 5 has no visibility
        rows = rows_of(self.odds("--station", "260", "--versie", "alle", "--dagen", "2"))
        self.assertTrue(all(row["leden"] == "18" for row in rows))
        # The variants that read fog (M) graded one member less.
        done = self.odds("--station", "260", "--versie", "alle", "--dagen", "2")
        rows = rows_of(done)
        less = {row["versie"] for row in rows if row["gescoord"] == "17"}
        self.assertTrue(less, rows)
        self.assertTrue(all(row["gescoord"] in ("17", "18") for row in rows))
        # Said once per variant: how many, on which days, what they lack.
        names = {"nmb": "NMB-versie", "wol": "Weer Online-versie", "zon": "zonneschijnversie"}
        said = done.stderr.decode().splitlines()
        for variant in VARIANTS:
            line = ("dagwaarde-reeks: De Bilt (260), %s: leden zonder dagwaarde: 1 van de 18 op 2 "
                    "dagen (2026-06-10 t/m 2026-06-11); ze missen zicht" % names[variant])
            self.assertEqual(said.count(line), 1 if variant in less else 0, said)

    def test_a_place_takes_the_normal_and_the_check_of_its_nearest_station(self):
        # The stand-in answers every station with De Bilt's hours, and the
        # ensemble gives every place the same members: the place's figures
        # are De Bilt's, under its own number.
        self.knmi.mode = "every_station"
        self.addCleanup(setattr, self.knmi, "mode", "data")
        place = ("--plaats", "52.37,4.90")
        asked = []
        for day in range(1, 4):
            now = datetime.datetime(2026, 6, day, 6, 0)
            station = self.odds("--station", "260", "--dagen", "2", now=now)
            self.knmi.requests.clear()
            at_place = self.odds(*place, "--dagen", "2", now=now)
            asked += [(r["fields"]["stns"], r["fields"]["start"], r["fields"]["end"],
                       r["fields"].get("inseason")) for r in self.knmi.requests]
            # The place's own rows, and where it is; its numbers De Bilt's.
            self.assertEqual({(row["breedte"], row["lengte"], row["plaats"]) for row in rows_of(at_place)},
                             {("52.3700", "4.9000", "")})
            self.assertEqual([{**{k: v for k, v in row.items() if k not in ("breedte", "lengte", "plaats")},
                               "station": "260"} for row in rows_of(at_place)],
                             rows_of(station))
        # June of the thirty years in one request, kept for good.
        self.assertEqual(asked, [("240", "1991060101", "2020063024", "Y")])
        # A place's picture names it by its degrees, not its number.
        picture = os.path.join(self.folder, "plaats.svg")
        self.odds(*place, "--dagen", "1", "--plaatje", picture, now=now)
        self.assertIn("Kans op elke dagwaarde, plaats 52.37,4.90, NMB-versie, 3 jun 2026",
                      self.svg_texts(picture))
        self.assertIn("dagwaarde-reeks: plaats 52.37,4.90: de normaal komt van Schiphol (240), 9 km "
                      "verderop\n", at_place.stderr.decode())

        args = ("--toets", "--kansen", "--dagen", "2", "--van", "2026-06-01", "--tot", "2026-06-03")
        now = datetime.datetime(2026, 6, 5, 8, 0)
        for extra in ((), ("--per-dag",)):
            checked = self.run_program(*args, *place, *extra, now=now)
            self.assertEqual(checked.returncode, 0, checked.stderr.decode())
            self.assertIn("dagwaarde-reeks: plaats 52.37,4.90: getoetst aan de waarnemingen van "
                          "Schiphol (240), 9 km verderop\n", checked.stderr.decode())
            by_station = self.run_program(*args, "--station", "260", *extra, now=now)
            # The place's rows say where it is; their figures are the station's.
            self.assertEqual({(row["breedte"], row["lengte"], row["plaats"]) for row in rows_of(checked)},
                             {("52.3700", "4.9000", "")})
            self.assertEqual([{**{k: v for k, v in row.items() if k not in ("breedte", "lengte", "plaats")},
                               "station": "260"} for row in rows_of(checked)],
                             rows_of(by_station))
            self.assertTrue(any(row["dagen"] != "0" for row in rows_of(checked)) if not extra
                            else rows_of(checked))

        # Farther than 25 km from a station that measures it all: the odds
        # come without a normal; the check is refused before anything is
        # asked.
        far = ("--plaats", "51.0,2.0")
        self.knmi.requests.clear()
        done = self.odds(*far, "--dagen", "1")
        self.assertEqual([row["normaal_7_of_hoger"] for row in rows_of(done)], [""])
        reason = ("plaats 51.0,2.0: het dichtstbijzijnde KNMI-station dat alles meet wat de versies "
                  "nodig hebben, Vlissingen (310), ligt 122 km weg (meer dan 25 km)")
        # Its one line, and not also one of days without a normal.
        self.assertEqual(done.stderr.decode(),
                         "dagwaarde-reeks: %s\n" % reason.replace(": ", ": geen normaal; ", 1))
        refused = self.run_program("--toets", "--kansen", *far, now=now)
        self.assertEqual(refused.returncode, 2)
        self.assertIn("dagwaarde-reeks: %s; --toets --kansen toetst een plaats alleen aan een "
                      "station binnen 25 km\n" % reason, refused.stderr.decode())
        self.assertEqual(self.knmi.requests, [])

    def test_a_month_of_mornings_is_enough_at_the_first_lead_only(self):
        # Thirty mornings before the check: 30 days at lead 0, fewer beyond.
        for day in range(30):
            self.odds("--station", "260", "-o", os.devnull,
                      now=datetime.datetime(2026, 5, 16, 6, 0) + datetime.timedelta(days=day))
        done = self.run_program("--toets", "--kansen", "--station", "260",
                                now=datetime.datetime(2026, 6, 15, 8, 0))
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertEqual([row["dagen"] for row in rows_of(done) if row["bron"] == "kansen"],
                         ["30", "29", "28", "27", "26", "25", "24"])
        self.assertIn("dagwaarde-reeks: De Bilt (260): 24 tot 29 dagen getoetst per dag vooruit; "
                      "minder dan 30 is te weinig om op te vertrouwen\n", done.stderr.decode())

    def test_the_drawer_takes_only_figures_that_can_be(self):
        drawer = os.path.join(os.path.dirname(PROGRAM), "dagwaarde-tekenaar")
        header = "versie,vooruit,bron,dagen,rps,brier_7,beter_dan_klimaat\n"
        picture = os.path.join(self.folder, "toets.svg")
        for row, drawn in (("nmb,0,kansen,14,0.000,0.000,100", True),
                           ("nmb,0,kansen,14,1.000,1.000,-900", True),
                           ("nmb,0,kansen,0,,,", True),
                           ("nmb,0,kansen,14,1.001,0.000,0", False),
                           ("nmb,0,kansen,14,-0.001,0.000,0", False),
                           ("nmb,0,kansen,14,0.100,1.5,0", False),
                           ("nmb,0,kansen,14,1.5,0.100,13", False),  # a good skill after a bad rps
                           ("nmb,0,kansen,14,0.100,0.100,x", False),
                           ("nmb,0,kansen,-1,0.100,0.100,0", False),
                           ("nmb,0,kansen,14,0.100,0.100", False)):
            with self.subTest(row=row):
                done = subprocess.run(
                    [drawer, picture, "--toets", "--kansen", "--rijen", "1", "--station", "260",
                     "--van", "2026-05-16", "--tot", "2026-06-14"],
                    input=(header + row + "\n").encode(), capture_output=True, timeout=60,
                    env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
                self.assertEqual(done.returncode == 0, drawn, done.stderr.decode())
                if not drawn:
                    self.assertIn("onleesbare regel 2", done.stderr.decode())

    def test_without_the_normal_the_odds_still_come_and_are_logged(self):
        self.knmi.mode = "status500"
        self.addCleanup(setattr, self.knmi, "mode", "data")
        done = self.odds("--station", "260", "--dagen", "2")
        rows = rows_of(done)
        self.assertEqual([(row["kans_7_of_hoger"] != "", row["normaal_7_of_hoger"]) for row in rows],
                         [(True, "")] * 2)
        self.assertIn("dagwaarde-reeks: de kansen komen zonder normaal: de dagen van 1991 t/m "
                      "2020 zijn niet opgehaald", done.stderr.decode())
        self.assertEqual(len(self.log_lines()), 2)

        # A station whose records give no day of the month a grade: the
        # odds come, and which days lack a normal is said per variant.
        self.knmi.mode = "no_fog"
        done = self.odds("--station", "260", "--dagen", "2", "--vernieuw",
                         now=NOW + datetime.timedelta(hours=12))
        self.assertEqual([row["normaal_7_of_hoger"] for row in rows_of(done)], ["", ""])
        self.assertIn("dagwaarde-reeks: De Bilt (260), NMB-versie: geen normaal op 2 dagen "
                      "(2026-06-10 t/m 2026-06-11); in 1991 t/m 2020 kreeg geen dag van die maand "
                      "een dagwaarde\n", done.stderr.decode())

    def test_a_normal_says_its_years_and_is_none_with_fewer_than_wmo_asks(self):
        # KNMI has the station's hours from 1995 on: 26 of the 30 years, a
        # normal still, said in its column and on standard error.
        self.addCleanup(setattr, self.knmi, "first_year", 0)
        self.knmi.first_year = 1995
        done = self.odds("--station", "260", "--dagen", "2")
        rows = rows_of(done)
        self.assertEqual({row["normaal_jaren"] for row in rows}, {"26"})
        self.assertTrue(all(row["normaal_7_of_hoger"] for row in rows))
        for variant in ("NMB-versie",):
            self.assertIn("dagwaarde-reeks: De Bilt (260), %s: de normaal van juni rust op 26 van de 30 "
                          "jaren van 1991 t/m 2020\n" % variant, done.stderr.decode())
        picture = os.path.join(self.folder, "kansen.svg")
        self.odds("--station", "260", "--dagen", "2", "-o", os.devnull, "--plaatje", picture)
        self.assertIn("de normaal voor juni (1991 t/m 2020; in juni maar 26 van de 30 jaren)",
                      drawn_text(picture))

        # From 2011 on: 10 years, too few for a normal. The odds come; the
        # normal's shares stay empty, its years are written, and why is said.
        self.knmi.first_year = 2011
        done = self.odds("--station", "260", "--dagen", "2", "--vernieuw",
                         now=NOW + datetime.timedelta(hours=12))
        rows = rows_of(done)
        self.assertEqual([(row["kans_7_of_hoger"] != "", row["normaal_7_of_hoger"], row["normaal_jaren"])
                          for row in rows], [(True, "", "10")] * 2)
        self.assertIn("dagwaarde-reeks: De Bilt (260), NMB-versie: geen normaal op 2 dagen "
                      "(2026-06-10 t/m 2026-06-11); in 1991 t/m 2020 heeft die maand maar in 10 van "
                      "de 30 jaren genoeg dagen met een dagwaarde; een normaal vraagt er minstens 24 "
                      "(richtlijnen van de WMO)\n", done.stderr.decode())
        self.odds("--station", "260", "--dagen", "2", "-o", os.devnull, "--plaatje", picture,
                  now=NOW + datetime.timedelta(hours=12))
        text = drawn_text(picture)
        self.assertIn("Er is geen normaal van de maand om de kansen naast te zetten.", text)
        self.assertNotIn("tot de streep", text)

    def test_a_station_that_fails_takes_no_others_normal(self):
        # Asked together, one station's failure (an error of the service, or
        # the station left out of its answer) takes only its own normal.
        self.knmi.mode = "every_station"
        self.addCleanup(setattr, self.knmi, "mode", "data")
        self.addCleanup(setattr, self.knmi, "failing_station", None)
        self.addCleanup(setattr, self.knmi, "missing_station", None)
        for fault, hours in (("failing_station", 0), ("missing_station", 12)):
            with self.subTest(fault):
                setattr(self.knmi, fault, 240)
                done = self.odds("--station", "260", "--station", "240", "--dagen", "1", "--vernieuw",
                                 now=NOW + datetime.timedelta(hours=hours))
                setattr(self.knmi, fault, None)
                normals = {row["station"]: (row["normaal_7_of_hoger"], row["normaal_jaren"])
                           for row in rows_of(done)}
                self.assertNotEqual(normals["260"][0], "", done.stderr.decode())
                self.assertEqual(normals["260"][1], "30")
                self.assertEqual(normals["240"], ("", ""))
                said = done.stderr.decode()
                self.assertIn("dagwaarde-reeks: Schiphol (240): geen normaal; de dagen van 1991 t/m 2020 "
                              "zijn niet opgehaald", said)
                self.assertNotIn("De Bilt (260): geen normaal", said)
                self.assertNotIn("de kansen komen zonder normaal", said)

    def test_odds_that_look_swapped_are_asked_again_each_alone(self):
        # De Kooy and Texelhors, 8.6 km apart on the ensemble's 20 km grid:
        # their answers swapped in a list. Each is asked again alone; no row
        # of the other place is written, logged or kept.
        self.ensemble.vary_by_place = True
        self.addCleanup(setattr, self.ensemble, "vary_by_place", False)
        self.addCleanup(setattr, self.ensemble, "spoil", None)
        self.knmi.mode = "every_station"
        self.addCleanup(setattr, self.knmi, "mode", "data")
        args = ("--station", "235", "--station", "229", "--dagen", "3")
        right = self.odds(*args).stdout
        logs = os.path.dirname(self.log)
        logged = {name: open(os.path.join(logs, name)).read() for name in sorted(os.listdir(logs))}
        shutil.rmtree(os.path.join(self.folder, "cache", "dagwaarde", "kansen"))
        shutil.rmtree(logs)

        def swapped(bodies):
            bodies[0], bodies[1] = bodies[1], bodies[0]
            return bodies
        self.ensemble.spoil = swapped
        self.ensemble.requests.clear()
        self.assertEqual(self.odds(*args).stdout, right)
        self.assertEqual([r["query"]["latitude"].count(",") + 1 for r in self.answers_asked()], [2, 1, 1])
        self.assertEqual({name: open(os.path.join(logs, name)).read() for name in sorted(os.listdir(logs))},
                         logged)
        # Kept: the same model run asks the ensemble nothing more.
        self.ensemble.requests.clear()
        self.assertEqual(self.odds(*args, "-o", os.devnull).returncode, 0)
        self.assertEqual(self.answers_asked(), [])

    def test_usage_errors(self):
        file = os.path.join(DATA, "uurgeg_340_20210210.txt")
        for args, message in ((("--kansen", "--station", "260", file),
                               "--kansen leest geen bestanden; laat '%s' weg" % file),
                              (("--kansen", "--station", "260", "--ophalen"),
                               "--kansen gaat niet samen met --ophalen"),
                              (("--kansen", "--station", "260", "--verwachting"),
                               "--kansen gaat niet samen met --verwachting"),
                              (("--kansen", "--station", "260", "--dagen", "11"),
                               "--dagen is 1 t/m 10, niet '11'"),
                              (("--toets", "--kansen", "--station", "260", "--dagen", "11"),
                               "--dagen is 1 t/m 10, niet '11'")):
            with self.subTest(args=args):
                done = self.run_program(*args)
                self.assertEqual(done.returncode, 2, done.stderr.decode())
                self.assertIn(message, done.stderr.decode())
        bad_clock = subprocess.run([PROGRAM, "--kansen", "--station", "260"], capture_output=True,
                                   timeout=60, env=dict(self.environment, DAGWAARDE_NU="morgen"))
        self.assertEqual(bad_clock.returncode, 2)
        self.assertIn("DAGWAARDE_NU is geen tijd als JJJJ-MM-DDTHH:MMZ", bad_clock.stderr.decode())
        self.assertEqual(self.ensemble.requests, [])


    def log_lines(self):
        return list(csv.DictReader(io.StringIO(self.log_text())))

    def test_runs_at_the_same_moment_keep_every_row_once(self):
        # Ten runs of one station, each its own variant or days, started
        # together within one model run: the log holds what they asked
        # together, each day and variant once.
        asks = [(v, d) for v in VARIANTS for d in (1, 2, 3)] + [("alle", 4)]
        self.ensemble.model_run = self.model_run(NOW)
        self.fixed_run = self.ensemble.model_run
        runs = [subprocess.Popen([PROGRAM, "--kansen", "--station", "260", "--versie", v, "--dagen",
                                  str(d), "-o", os.devnull],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 env=self.environment) for v, d in asks]
        for run in runs:
            _, said = run.communicate(timeout=300)
            self.assertEqual(run.returncode, 0, said.decode())
        lines = self.log_lines()
        keys = [(row["run"], row["datum"], row["versie"]) for row in lines]
        self.assertEqual(len(keys), len(set(keys)), keys)
        asked = {(v, (NOW.date() + datetime.timedelta(days=i)).isoformat())
                 for variant, days in asks for i in range(days)
                 for v in (VARIANTS if variant == "alle" else (variant,))}
        self.assertEqual({(row["versie"], row["datum"]) for row in lines}, asked)
        self.assertEqual({row["run"] for row in lines}, {"2026-06-10 00:00"})

    def test_a_model_run_is_logged_once(self):
        first = self.odds("--station", "260", "--dagen", "2")
        again = self.odds("--station", "260", "--dagen", "3", now=NOW + datetime.timedelta(hours=2))
        self.assertEqual(again.stdout.decode().count("\n"), 4)  # the CSV still has every day
        self.assertIn("dagwaarde-reeks: De Bilt (260): 2 van de 3 dagen en versies van modelrun "
                      "2026-06-10 00:00 UT stonden al in het logboek; niet opnieuw toegevoegd",
                      again.stderr.decode())
        held = self.odds("--station", "260", "--dagen", "2", now=NOW + datetime.timedelta(hours=1))
        self.assertEqual(held.stderr.decode(),
                         "dagwaarde-reeks: De Bilt (260): deze kansen van modelrun 2026-06-10 00:00 "
                         "UT stonden al in het logboek; niet opnieuw toegevoegd\n")
        self.odds("--station", "260", "--dagen", "2", now=NOW + datetime.timedelta(hours=12))
        lines = self.log_lines()
        self.assertEqual([(row["run"], row["gemaakt"], row["datum"]) for row in lines], [
            ("2026-06-10 00:00", "2026-06-10 06:30", "2026-06-10"),
            ("2026-06-10 00:00", "2026-06-10 06:30", "2026-06-11"),
            ("2026-06-10 00:00", "2026-06-10 08:30", "2026-06-12"),
            ("2026-06-10 12:00", "2026-06-10 18:30", "2026-06-10"),
            ("2026-06-10 12:00", "2026-06-10 18:30", "2026-06-11")])
        self.assertEqual(first.stderr, b"")
        # A service that cannot say its run: the time of asking, marked.
        self.fixed_run = None
        unknown = self.odds("--station", "260", "--dagen", "1", now=NOW + datetime.timedelta(hours=13))
        self.assertIn("welke modelrun het ensemble heeft, is niet bekend", unknown.stderr.decode())
        self.assertEqual(self.log_lines()[-1]["run"], "onbekend")
        self.assertEqual(self.log_lines()[-1]["gemaakt"], "2026-06-10 19:30")

    def test_model_runs_in_any_order_and_unknown_ones_are_logged_once(self):
        # 00 UT, then 18 UT of the day before (a run by hand and the morning
        # job straddling the service's move), then 00 UT again.
        run_00 = datetime.datetime(2026, 6, 10, 0, 0)
        for run in (run_00, datetime.datetime(2026, 6, 9, 18, 0), run_00):
            self.fixed_run = run
            self.odds("--station", "260", "--dagen", "3", "--versie", "alle", "-o", os.devnull)
        keys = [(row["run"], row["datum"], row["versie"]) for row in self.log_lines()]
        self.assertEqual(sorted(keys), sorted(set(keys)))
        self.assertEqual(len(keys), 2 * 3 * 3)
        # Two runs at once, the model run unknown: one minute of asking, once.
        self.fixed_run = None
        self.ensemble.model_run = None
        runs = [subprocess.Popen([PROGRAM, "--kansen", "--station", "260", "--dagen", "2", "-o",
                                  os.devnull], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 env=self.environment) for _ in range(2)]
        for run in runs:
            _, said = run.communicate(timeout=300)
            self.assertEqual(run.returncode, 0, said.decode())
        unknown = [(row["gemaakt"], row["datum"], row["versie"]) for row in self.log_lines()
                   if row["run"] == "onbekend"]
        self.assertEqual(sorted(unknown), sorted(set(unknown)))
        self.assertEqual(len(unknown), 2)

    def test_a_place_is_logged_once_wherever_it_stands_on_the_command_line(self):
        self.odds("--plaats", "52.37,4.90", "--dagen", "2", "-o", os.devnull)
        again = self.odds("--plaats", "52.10,5.18", "--plaats", "52.37,4.90", "--dagen", "2",
                          "-o", os.devnull)
        self.assertIn("plaats 52.37,4.90 (2): deze kansen van modelrun 2026-06-10 00:00 UT stonden al in "
                      "het logboek", again.stderr.decode())
        with open(os.path.join(os.path.dirname(self.log), "plaats-52.3700-4.9000.csv")) as log:
            rows = list(csv.DictReader(log))
        self.assertEqual([(row["station"], row["datum"]) for row in rows],
                         [("0", "2026-06-10"), ("0", "2026-06-11")])

    def test_the_ledger_counts_the_ensemble_as_the_service_weighs_it(self):
        # Each variable once per member, a tenth of a call each: five
        # variables of 18 members are 9 calls.
        self.odds("--station", "260", "--versie", "alle", "-o", os.devnull)
        [request] = [r for r in self.ensemble.requests if "hourly" in r["query"]]
        variables = len(request["query"]["hourly"].split(","))
        self.assertEqual(variables, 5)
        ledger = os.path.join(self.folder, "cache", "dagwaarde", "verzoeken-open-meteo")
        with open(ledger) as lines:
            self.assertEqual(len(lines.read().splitlines()), 9)

    def test_a_file_size_limit_leaves_the_log_as_it_was(self):
        import resource
        self.odds("--station", "260", "--dagen", "2", "-o", os.devnull)
        with open(self.log, "rb") as log:
            before = log.read()
        limit = len(before) + 40

        def small_files():
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        # No cache, so that only the log grows past the limit.
        self.environment["XDG_CACHE_HOME"] = os.devnull
        done = self.run_program("--kansen", "--station", "260", "--dagen", "2",
                                now=NOW + datetime.timedelta(hours=12), preexec_fn=small_files)
        self.assertEqual(done.returncode, 1, done.stderr.decode())
        self.assertIn("de uitvoer is geschreven, maar de kansen staan niet in het logboek: %s: "
                      "schrijven mislukt: bestand te groot" % self.log, done.stderr.decode())
        self.assertEqual(len(rows_of(done)), 2 * 1)
        with open(self.log, "rb") as log:
            self.assertEqual(log.read(), before)

    def test_every_station_needs_no_confirmation(self):
        # The ensemble of 54 stations weighs 486 calls; the normal is asked
        # only of the stations that can grade a variant, several a request,
        # and only its month of the thirty years: KNMI is asked twice, not
        # 54 x 30 times.
        self.knmi.mode = "every_station"
        self.addCleanup(setattr, self.knmi, "mode", "data")
        listed = subprocess.run([PROGRAM, "--stations"], capture_output=True, check=True).stdout.decode()
        stations = list(csv.DictReader(io.StringIO(listed)))
        done = self.odds("--station", "alle", "--dagen", "1", "-o", os.devnull)
        said = done.stderr.decode()
        graders = [row for row in stations if row["nmb"] != "nee"]
        without = [row for row in stations if row["nmb"] == "nee"]
        self.assertTrue(graders and without)
        asked = [set(r["fields"]["stns"].split(":")) for r in self.knmi.requests]
        self.assertEqual(set().union(*asked), {row["station"] for row in graders})
        # One request per 20 stations: the month of thirty years.
        self.assertEqual(len(asked), math.ceil(len(graders) / 20))
        self.assertTrue(all(r["fields"]["inseason"] == "Y" for r in self.knmi.requests))
        [line] = [line for line in said.splitlines() if "geen normaal voor" in line]
        self.assertIn("geen normaal voor %d stations die niet meten wat de versies nodig hebben: " %
                      len(without), line)
        for row in without:
            self.assertIn("%s (%s)" % (row["naam"], row["station"]), line)
        done = self.odds("--station", "260", "--station", without[0]["station"], "--dagen", "1", "-o", os.devnull)
        self.assertIn("geen normaal voor 1 station dat niet meet wat de versies nodig hebben: %s (%s)\n" %
                      (without[0]["naam"], without[0]["station"]), done.stderr.decode())

    def test_a_log_of_the_first_shape_still_serves_the_check(self):
        for day in range(1, 4):
            self.odds("--station", "260", "-o", os.devnull, now=datetime.datetime(2026, 6, day, 6, 0))
        args = ("--toets", "--kansen", "--station", "260", "--dagen", "2", "--van", "2026-06-02",
                "--tot", "2026-06-03", "--per-dag")
        now = datetime.datetime(2026, 6, 5, 8, 0)
        present = self.run_program(*args, now=now)
        self.assertEqual(present.returncode, 0, present.stderr.decode())
        # The same log as the first shape wrote it: no run, made at 06:00.
        lines = self.log_text().splitlines()
        with open(self.log, "w") as log:
            log.write(lines[0].split(",", 1)[1] + "\n")
            for line in lines[1:]:
                log.write(line.split(",", 1)[1] + "\n")
        first = self.run_program(*args, now=now)
        self.assertEqual(first.returncode, 0, first.stderr.decode())
        one_day = self.run_program(*args[:-5], "--van", "2026-06-03", "--tot", "2026-06-03", now=now)
        self.assertIn("De Bilt (260): 1 dag getoetst per dag vooruit;", one_day.stderr.decode())

        def without_run(done):
            return [{k: v for k, v in row.items() if k != "run"} for row in rows_of(done)]
        self.assertEqual(without_run(first), without_run(present))
        self.assertTrue(all(row["run"] == "" for row in rows_of(first)))

    def test_the_log_is_never_an_output(self):
        self.odds("--station", "260", "--dagen", "1")
        before = self.log_text()
        link = os.path.join(self.folder, "koppeling.csv")
        os.symlink(self.log, link)
        beside = os.path.join(os.path.dirname(self.log), "nieuw.svg")
        for args in (("--kansen", "--station", "260", "-o", self.log),
                     ("--kansen", "--station", "260", "-o", link),
                     ("--kansen", "--station", "260", "--plaatje", beside),
                     ("--toets", "--kansen", "--station", "260", "-o", self.log)):
            with self.subTest(args=args):
                done = self.run_program(*args)
                self.assertEqual(done.returncode, 2, done.stderr.decode())
                self.assertIn("hoort bij het logboek van de kansen; kies een ander uitvoerbestand",
                              done.stderr.decode())
                self.assertEqual(self.log_text(), before)
                self.assertFalse(os.path.exists(beside))
        # Any other existing output is overwritten as asked.
        elsewhere = os.path.join(self.folder, "eerder.csv")
        with open(elsewhere, "w") as earlier:
            earlier.write("eerder\n")
        self.odds("--station", "260", "--dagen", "1", "-o", elsewhere)
        with open(elsewhere) as written:
            self.assertEqual(written.readline().split(",")[0], "station")

    def test_a_run_whose_output_fails_adds_nothing(self):
        cases = {
            "full standard output": dict(full=True),
            "-o /dev/full": dict(args=("-o", "/dev/full")),
            "closed standard output": dict(preexec_fn=lambda: os.close(1)),
        }
        for name, case in cases.items():
            with self.subTest(case=name), open("/dev/full", "w") as full:
                options = {"stderr": subprocess.PIPE}
                if case.get("full"):
                    options["stdout"] = full
                if "preexec_fn" in case:
                    options["preexec_fn"] = case["preexec_fn"]
                done = self.run_program("--kansen", "--station", "260", *case.get("args", ()),
                                        capture_output=False, **options)
                self.assertEqual(done.returncode, 1)
                said = done.stderr.decode()
                self.assertTrue("schrijven mislukt" in said or "standaarduitvoer is gesloten" in said,
                                said)
                self.assertFalse(os.path.exists(self.log))

    def test_a_run_ended_while_it_waits_for_the_log_leaves_earlier_output(self):
        import fcntl
        import signal
        import time
        self.odds("--station", "260", "--dagen", "1", "-o", os.devnull)
        before = self.log_text()
        output = os.path.join(self.folder, "uit.csv")
        with open(output, "w") as earlier:
            earlier.write("eerder\n")
        self.ensemble.model_run = self.model_run(NOW + datetime.timedelta(hours=12))
        with open(self.log) as log:
            fcntl.flock(log, fcntl.LOCK_EX)  # another run's turn
            run = subprocess.Popen([PROGRAM, "--kansen", "--station", "260", "--dagen", "2", "-o", output],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   env=dict(self.environment,
                                            DAGWAARDE_NU=nu(NOW + datetime.timedelta(hours=12))))

            def waiting():
                with open("/proc/locks") as locks:
                    return any("->" in line and " %d " % run.pid in line for line in locks)
            deadline = time.monotonic() + 120
            while not waiting():
                if run.poll() is not None or time.monotonic() > deadline:
                    run.kill()
                    self.fail("the run never waited for the log: " + run.communicate()[1].decode())
                time.sleep(0.05)
            run.send_signal(signal.SIGTERM)
            self.assertEqual(run.wait(timeout=30), -signal.SIGTERM)
            run.stderr.close()
        with open(output) as kept:
            self.assertEqual(kept.read(), "eerder\n")
        self.assertEqual(self.log_text(), before)
        self.assertEqual([name for name in os.listdir(self.folder) if name.startswith(".uit.csv")], [])

    def test_odds_that_cannot_be_logged_leave_the_outputs_and_say_so(self):
        # What stands where the log belongs is never written through or
        # replaced; the CSV, already written, stays.
        os.makedirs(os.path.dirname(self.log))
        os.mkfifo(self.log)
        output = os.path.join(self.folder, "uit.csv")
        done = self.run_program("--kansen", "--station", "260", "--dagen", "2", "-o", output)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.decode(),
                         "dagwaarde-reeks: de uitvoer is geschreven, maar de kansen staan niet in het "
                         "logboek: %s: geen gewoon bestand\n" % self.log)
        with open(output) as written:
            self.assertEqual(len(written.read().splitlines()), 3)
        self.assertTrue(stat.S_ISFIFO(os.stat(self.log).st_mode))
        # Two places of three that cannot be logged are named; the third is.
        os.mkfifo(self.log.replace("260", "340"))
        done = self.run_program("--kansen", "--station", "260", "--station", "340", "--station", "380",
                                "--dagen", "2", "-o", output)
        self.assertEqual(done.returncode, 1)
        self.assertIn("de kansen van De Bilt (260) en Woensdrecht (340) staan niet in het logboek (die "
                      "van de andere plaats wel): ", done.stderr.decode())
        self.assertTrue(os.path.isfile(self.log.replace("260", "380")))

    def test_an_answer_for_another_place_is_refused(self):
        self.ensemble.mode = "elsewhere"
        done = self.run_program("--kansen", "--station", "260")
        self.assertEqual(done.returncode, 1)
        self.assertIn("Open-Meteo gaf een antwoord voor een andere plaats (40.000, -3.700, 1345,5 km",
                      done.stderr.decode())
        self.assertEqual(done.stdout, b"")
        self.assertFalse(os.path.exists(self.log))

    def test_the_runs_clock_holds_across_a_year_end_and_a_leap_day(self):
        self.ensemble.years_back = 4
        self.addCleanup(setattr, self.ensemble, "years_back", 2)
        for now in (datetime.datetime(2027, 12, 25, 10, 0), datetime.datetime(2028, 2, 29, 7, 0)):
            with self.subTest(now=now):
                rows = rows_of(self.odds("--station", "260", "--dagen", "10", now=now))
                self.assertEqual(len(rows), 10)
                self.assertEqual(rows[-1]["datum"], (now.date() + datetime.timedelta(days=9)).isoformat())
                self.assertTrue(all(row["gescoord"] == "18" for row in rows), rows)


if __name__ == "__main__":
    PROGRAM, DATA = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
