"""End-to-end tests of dagwaarde-reeks --toets against a local stand-in for
Open-Meteo's Single Runs API (single_runs_stand_in.py: runs made from real
KNMI hours, worse as the lead grows) and the KNMI stand-in serving the same
days: the requests, the summary against figures computed here from the day
rows, refused runs, a window over new year, leads beyond the KNMI model's
horizon, the cache, bad answers and usage errors.

Usage: reeks_toets_test.py PATH_TO_DAGWAARDE_REEKS PATH_TO_TESTS_DATA
"""
import csv
import datetime
import decimal
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.dom.minidom

import knmi_stand_in
import single_runs_stand_in

PROGRAM = None
DATA = None
WINDOW = ("--van", "2023-12-28", "--tot", "2024-01-03")  # over new year


def rows_of(done):
    return list(csv.DictReader(io.StringIO(done.stdout.decode())))


def grade(text):
    return int(text) if text.isdigit() and 1 <= int(text) <= 10 else None


def percentage(count, of):
    value = decimal.Decimal(count * 100) / of
    return str(value.quantize(decimal.Decimal("0.1"), rounding=decimal.ROUND_HALF_UP))


def mean(total, of):
    value = decimal.Decimal(total) / of
    return str(value.quantize(decimal.Decimal("0.01"), rounding=decimal.ROUND_HALF_UP))


class Toets(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        record = os.path.join(DATA, "uurgeg_260_2021-2030.zip")
        cls.runs = single_runs_stand_in.StandIn(record)
        cls.knmi = knmi_stand_in.StandIn(record)

    @classmethod
    def tearDownClass(cls):
        cls.runs.close()
        cls.knmi.close()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dagwaarde-toets-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.runs.mode = "data"
        self.runs.archive_start = "2000-01-01"
        self.runs.requests.clear()
        self.knmi.requests.clear()
        self.environment = dict(os.environ, XDG_CACHE_HOME=os.path.join(self.folder, "cache"),
                                DAGWAARDE_TOETS_URL=self.runs.url,
                                DAGWAARDE_KNMI_URL=self.knmi.url, DAGWAARDE_KNMI_PAUSE="0",
                                DAGWAARDE_KNMI_TIMEOUT="5")

    def run_program(self, *args):
        return subprocess.run([PROGRAM, "--toets", "--station", "260", *args], capture_output=True,
                              timeout=300, env=self.environment)

    def test_every_run_is_asked_as_documented(self):
        done = self.run_program(*WINDOW, "--dagen", "3")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        runs = [request["query"]["run"] for request in self.runs.requests]
        # From the window's first day minus two leads to its last day.
        self.assertEqual(runs[0], "2023-12-26T00:00")
        self.assertEqual(runs[-1], "2024-01-03T00:00")
        self.assertEqual(len(runs), 9)
        query = self.runs.requests[0]["query"]
        self.assertEqual(self.runs.requests[0]["path"], "/v1/forecast")
        self.assertEqual(query["models"], "knmi_seamless,best_match")
        self.assertEqual(query["wind_speed_unit"], "ms")
        self.assertEqual(query["timezone"], "GMT")
        self.assertEqual(query["start_hour"], "2023-12-26T01:00")
        # Every run is asked once, whole: 16 days of every variable.
        self.assertEqual(query["end_hour"], "2024-01-11T00:00")
        self.assertEqual(self.runs.requests[-1]["query"]["end_hour"], "2024-01-19T00:00")
        self.assertEqual(query["hourly"],
                         "cloud_cover,wind_speed_10m,precipitation,visibility,sunshine_duration")
        self.assertEqual(query["latitude"], "52.1000")
        # Observations from the leads' days before the window on.
        fields = [request["fields"] for request in self.knmi.requests]
        self.assertEqual(fields[0]["start"], "2023122501")

    def test_the_summary_is_the_days_summed_up(self):
        days = rows_of(self.run_program(*WINDOW, "--dagen", "4", "--versie", "alle", "--per-dag"))
        summary = self.run_program(*WINDOW, "--dagen", "4", "--versie", "alle")
        self.assertEqual(summary.returncode, 0, summary.stderr.decode())
        rows = rows_of(summary)
        self.assertEqual(len(days), 3 * 7 * 4)  # variants, days, leads
        expected = []
        for variant in ("nmb", "wol", "zon"):
            for lead in range(4):
                for source in ("verwachting", "gisteren"):
                    pairs = [(grade(day[source]), grade(day["waargenomen"])) for day in days
                             if day["versie"] == variant and day["vooruit"] == str(lead)]
                    pairs = [(a, b) for a, b in pairs if a is not None and b is not None]
                    n = len(pairs)
                    expected.append({
                        "station": "260", "versie": variant, "vooruit": str(lead), "bron": source,
                        "dagen": str(n),
                        "gelijk": percentage(sum(a == b for a, b in pairs), n) if n else "",
                        "binnen_1": percentage(sum(abs(a - b) <= 1 for a, b in pairs), n) if n else "",
                        "afwijking": mean(sum(abs(a - b) for a, b in pairs), n) if n else "",
                        "verschil": mean(sum(a - b for a, b in pairs), n) if n else ""})
        # The stand-in's errors never make verschil a half, so halves away
        # from zero and halves up agree here.
        self.assertEqual(rows, expected)
        # Lead 0 is the real day itself: right every time.
        self.assertEqual(rows[0]["gelijk"], "100.0")
        # Leads beyond the KNMI model's 60 hours were filled from the
        # default model: every day has a forecast grade at lead 3.
        self.assertTrue(all(day["verwachting"] for day in days if day["vooruit"] == "3"))
        # gisteren is the grade observed the day before the run.
        observed = {(day["versie"], day["datum"]): day["waargenomen"] for day in days}
        for day in days:
            before = (datetime.date.fromisoformat(day["datum"])
                      - datetime.timedelta(days=int(day["vooruit"]) + 1)).isoformat()
            if (day["versie"], before) in observed:
                self.assertEqual(day["gisteren"], observed[(day["versie"], before)])

    def test_explained_the_hit_rates_are_those_of_the_csv(self):
        rows = rows_of(self.run_program(*WINDOW, "--dagen", "3", "--versie", "alle"))
        done = self.run_program(*WINDOW, "--dagen", "3", "--versie", "alle", "--uitleg")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        lines = done.stdout.decode().splitlines()
        self.assertTrue(lines[0].startswith("Hoe vaak de verwachte dagwaarde klopte, De Bilt, "), lines[0])
        self.assertLessEqual(max(len(line) for line in lines), 100)
        said = [line for line in lines if " vooruit  " in line]

        whole = lambda text: "%d %%" % int(float(text) + 0.5)
        forecasts = [row for row in rows if row["bron"] == "verwachting"]
        self.assertEqual(len(said), len(forecasts))
        for line, row in zip(said, forecasts):
            [reference] = [other for other in rows if other["bron"] == "gisteren" and
                           (other["versie"], other["vooruit"]) == (row["versie"], row["vooruit"])]
            lead = int(row["vooruit"])
            self.assertEqual(re.sub(r"vooruit +", "vooruit  ", line), "%d %s vooruit  %s gelijk, %s hoogstens 1 ernaast (gisteren: %s en %s), %s dagen" % (
                lead, "dag" if lead == 1 else "dagen", whole(row["gelijk"]), whole(row["binnen_1"]),
                whole(reference["gelijk"]), whole(reference["binnen_1"]), row["dagen"]))
        self.assertEqual([line for line in lines if line.endswith("versie")],
                         ["NMB-versie", "Weer Online-versie", "Zonneschijnversie"])
        refused = self.run_program(*WINDOW, "--uitleg", "--per-dag")
        self.assertEqual(refused.returncode, 2)
        self.assertIn("--uitleg zegt de cijfers van --toets in woorden, niet de dagen zelf",
                      refused.stderr.decode())

    def test_refused_runs_leave_their_days_missing_said_once(self):
        self.runs.archive_start = "2023-12-30"
        done = self.run_program(*WINDOW, "--dagen", "2", "--per-dag")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        said = done.stderr.decode().splitlines()
        refused = [line for line in said if "gaf geen modelrun" in line]
        self.assertEqual(refused, ["dagwaarde-reeks: Open-Meteo gaf geen modelrun van 2023-12-27 t/m "
                                   "2023-12-29; die dagen ontbreken (Open-Meteo zegt: \"The "
                                   "requested run is not in the archive\")"])
        days = rows_of(done)
        for day in days:
            run = (datetime.date.fromisoformat(day["datum"])
                   - datetime.timedelta(days=int(day["vooruit"])))
            self.assertEqual(day["verwachting"] == "", run < datetime.date(2023, 12, 30), day)

    def test_a_second_run_asks_nothing_and_vernieuw_asks_again(self):
        first = self.run_program(*WINDOW, "--dagen", "2")
        self.runs.requests.clear()
        self.knmi.requests.clear()
        again = self.run_program(*WINDOW, "--dagen", "2")
        self.assertEqual(again.stdout, first.stdout)
        self.assertEqual(self.runs.requests, [])
        self.run_program(*WINDOW, "--dagen", "2", "--vernieuw")
        self.assertEqual(len(self.runs.requests), 8)

    def test_every_bad_answer_is_an_error_and_writes_nothing(self):
        out = os.path.join(self.folder, "toets.csv")
        for mode, message in (("html", "webpagina"), ("cut", "geen (hele) JSON"),
                              ("missing_variable", "ontbreekt"), ("not_hourly", "tijd 6"),
                              ("status500", "HTTP-status 500")):
            with self.subTest(mode=mode):
                self.runs.mode = mode
                done = self.run_program(*WINDOW, "--dagen", "2", "-o", out, "--vernieuw")
                self.assertEqual(done.returncode, 1)
                self.assertIn(message, done.stderr.decode())
                self.assertIn("modelrun van ", done.stderr.decode())
                self.assertFalse(os.path.exists(out))

    def test_the_picture_names_what_when_and_from_whom(self):
        picture = os.path.join(self.folder, "toets.svg")
        done = self.run_program(*WINDOW, "--dagen", "3", "--plaatje", picture)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        drawn = xml.dom.minidom.parse(picture)
        texts = [node.firstChild.data for node in drawn.getElementsByTagName("text")
                 if node.firstChild is not None]
        self.assertIn("Hoe vaak klopte de verwachte dagwaarde, station 260 De Bilt, NMB-versie, "
                      "28 dec 2023 t/m 3 jan 2024", texts)
        # Leads of two days and more reach past HARMONIE-AROME's 2.5 days.
        # and the stand-in's KNMI model lacks visibility after 60 hours.
        # Each party named once.
        self.assertIn("Bron: runs van Open-Meteo (CC BY 4.0), modellen KNMI HARMONIE-AROME (tot 2,5 "
                      "dagen vooruit) en ECMWF IFS (daarna), aangevuld met het standaardmodel "
                      "(best_match); waarnemingen van het KNMI (CC0)", texts)
        self.assertIn("100 %", texts)

    def test_usage_errors(self):
        tomorrow = (datetime.datetime.now(datetime.timezone.utc).date()
                    + datetime.timedelta(days=1)).isoformat()
        for args, message in ((("--tot", tomorrow), "--tot ligt na gisteren"),
                              (("--plaats", "52.1,5.2"),
                               "--toets gaat alleen samen met --plaats als het de kansen toetst "
                               "(--kansen)"),
                              (("--dagen", "17"), "--dagen is 1 t/m 16"),
                              (("--van", "1951-01-02"),
                               "beginnen op 1951-01-01; kies bij --dagen 7 een --van op of na "
                               "1951-01-08"),
                              ((os.path.join(DATA, "uurgeg_340_20210210.txt"),),
                               "--toets leest geen bestanden"),
                              (("--overzicht", "jaar"), "gaat niet samen met --overzicht")):
            with self.subTest(args=args):
                done = self.run_program(*args)
                self.assertEqual(done.returncode, 2, done.stderr.decode())
                self.assertIn(message, done.stderr.decode())
        self.assertEqual(self.runs.requests, [])
        per_day = subprocess.run([PROGRAM, "--per-dag", os.path.join(DATA, "uurgeg_340_20210210.txt")],
                                 capture_output=True, timeout=60)
        self.assertEqual(per_day.returncode, 2)


if __name__ == "__main__":
    PROGRAM, DATA = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
