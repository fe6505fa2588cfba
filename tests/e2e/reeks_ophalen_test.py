"""End-to-end tests of dagwaarde-reeks --ophalen against a local stand-in for
KNMI's hourly-data service (knmi_stand_in.py), which answers from KNMI's own
De Bilt file: the requests sent, rows equal to those read from the file, the
cache, and every way a request can fail.

Usage: reeks_ophalen_test.py PATH_TO_DAGWAARDE_REEKS PATH_TO_TESTS_DATA
"""
import datetime
import math
import os
import pty
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import knmi_stand_in
import terminal_reading

PROGRAM = None
DATA = None
JUNE = ("--van", "2024-06-01", "--tot", "2024-06-30")


class Fetching(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.de_bilt = os.path.join(DATA, "uurgeg_260_2021-2030.zip")
        cls.stand_in = knmi_stand_in.StandIn(cls.de_bilt)

    @classmethod
    def tearDownClass(cls):
        cls.stand_in.close()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dagwaarde-ophalen-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.cache = os.path.join(self.folder, "cache")
        self.output = os.path.join(self.folder, "uit.csv")
        self.stand_in.mode = "data"
        self.stand_in.requests.clear()
        self.environment = dict(os.environ, XDG_CACHE_HOME=self.cache,
                                DAGWAARDE_KNMI_URL=self.stand_in.url, DAGWAARDE_KNMI_PAUSE="0",
                                DAGWAARDE_KNMI_TIMEOUT="1")

    def run_program(self, *args, **changes):
        environment = dict(self.environment, **changes)
        return subprocess.run([PROGRAM, *args], capture_output=True, timeout=120, env=environment)

    def fetch(self, *args):
        done = self.run_program("--ophalen", "--station", "260", *args)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        return done

    def cache_files(self):
        return sorted(os.path.relpath(os.path.join(root, name), self.cache)
                      for root, _, names in os.walk(self.cache) for name in names)

    def from_file(self, *args):
        done = self.run_program(self.de_bilt, *args)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        return done.stdout

    def test_the_rows_are_those_of_the_same_days_read_from_the_file(self):
        done = self.fetch("--versie", "alle", *JUNE, "-o", self.output)
        with open(self.output, "rb") as written:
            self.assertEqual(written.read(), self.from_file("--versie", "alle", *JUNE))
        self.assertEqual(done.stderr, b"")
        [request] = self.stand_in.requests
        self.assertEqual(request["fields"], {"start": "2024060101", "end": "2024063024",
                                             "vars": "N:FH:DR:RH:M:SQ", "stns": "260"})
        self.assertEqual(request["path"], "/klimatologie/uurgegevens")
        self.assertEqual(request["headers"]["Content-Type"], "application/x-www-form-urlencoded")
        self.assertTrue(request["headers"]["User-Agent"].startswith("dagwaarde-reeks/"))

    def test_only_the_variables_of_the_asked_variant_are_requested(self):
        for variant, variables in (("nmb", "N:FH:DR:RH:M"), ("wol", "N:FH:DR:M"),
                                   ("zon", "FH:DR:RH:M:SQ")):
            with self.subTest(variant):
                self.stand_in.requests.clear()
                done = self.fetch("--versie", variant, "--van", "2022-03-01", "--tot", "2022-03-02")
                self.assertEqual(done.stdout, self.from_file(
                    "--versie", variant, "--van", "2022-03-01", "--tot", "2022-03-02"))
                self.assertEqual([r["fields"]["vars"] for r in self.stand_in.requests], [variables])

    def test_a_second_run_comes_from_the_cache_and_vernieuw_asks_again(self):
        first = self.fetch(*JUNE).stdout
        self.assertEqual(len(self.stand_in.requests), 1)
        self.assertEqual(self.fetch(*JUNE).stdout, first)
        self.assertEqual(len(self.stand_in.requests), 1)
        self.assertEqual(self.fetch(*JUNE, "--vernieuw").stdout, first)
        self.assertEqual(len(self.stand_in.requests), 2)
        self.assertEqual(self.cache_files(), ["dagwaarde/knmi-uurgegevens/N-FH-DR-RH-M/260/2024.txt"])

    def test_a_period_over_new_year_is_asked_per_year_and_draws_one_picture(self):
        picture = os.path.join(self.folder, "kalender.svg")
        done = self.fetch("--van", "2023-12-20", "--tot", "2024-01-10", "--plaatje", picture)
        self.assertEqual(done.stdout, self.from_file("--van", "2023-12-20", "--tot", "2024-01-10"))
        self.assertEqual([(r["fields"]["start"], r["fields"]["end"]) for r in self.stand_in.requests],
                         [("2023122001", "2023123124"), ("2024010101", "2024011024")])
        with open(picture, encoding="utf-8") as svg:
            self.assertIn("station 260 De Bilt", svg.read())

    def test_each_failure_says_what_went_wrong_writes_nothing_and_caches_nothing(self):
        closed = socket.socket()
        closed.bind(("127.0.0.1", 0))
        refused_url = f"http://127.0.0.1:{closed.getsockname()[1]}/klimatologie/uurgegevens"
        closed.close()
        cases = (
            # (name, stand-in's mode, changed environment, station, message, requests)
            ("refused", "data", {"DAGWAARDE_KNMI_URL": refused_url}, "260",
             "geen verbinding met 127.0.0.1 (geen netwerk?)", 0),
            ("server_error", "status500", {}, "260", "het KNMI antwoordde met HTTP-status 500", 4),
            ("not_found", "status404", {}, "260", "het KNMI antwoordde met HTTP-status 404", 1),
            ("html_page", "html", {}, "260",
             'het KNMI gaf geen uurgegevens terug: een webpagina "<!DOCTYPE html>"', 1),
            ("cut_mid_line", "cut_mid_line", {}, "260",
             "het antwoord van het KNMI is afgebroken (de laatste regel is niet af)", 4),
            ("connection_dropped", "short_body", {}, "260",
             "de verbinding met 127.0.0.1 brak af voordat het antwoord binnen was", 4),
            ("too_slow", "slow", {}, "260", "127.0.0.1 gaf niet binnen 1 seconde antwoord", 4),
            ("unknown_station", "data", {}, "999", "station 999 is bij het KNMI onbekend", 1),
            ("plain_http_elsewhere", "data", {"DAGWAARDE_KNMI_URL": "http://example.org/"}, "260",
             "het adres http://example.org/ gaat niet via https", 0),
            # A name that cannot exist (RFC 6761); a machine without a name
            # server may let the lookup run into the timeout instead.
            ("name_does_not_resolve", "data", {"DAGWAARDE_KNMI_URL": "https://knmi.invalid/"},
             "260", ("kan de naam knmi.invalid niet opzoeken (geen netwerk?)",
                     "knmi.invalid gaf niet binnen 1 seconde antwoord"), 0),
        )
        self.stand_in.delay = 2
        for name, mode, environment, station, message, requests in cases:
            with self.subTest(name):
                self.stand_in.mode = mode
                self.stand_in.requests.clear()
                done = self.run_program("--ophalen", "--station", station, *JUNE,
                                        "-o", self.output, **environment)
                self.assertEqual(done.returncode, 1)
                messages = (message,) if isinstance(message, str) else message
                self.assertTrue(any(m.encode() in done.stderr for m in messages), done.stderr)
                self.assertEqual(done.stderr.count(b"\n"), 1, done.stderr)
                self.assertFalse(os.path.exists(self.output))
                self.assertEqual(self.cache_files(), [])
                self.assertEqual(len(self.stand_in.requests), requests)

    def test_an_interrupted_run_leaves_no_half_file(self):
        # 2023 is answered and kept; the run is stopped while 2024 is asked.
        self.stand_in.mode = "slow"
        self.stand_in.stall_from = 1
        self.stand_in.delay = 30
        self.addCleanup(setattr, self.stand_in, "stall_from", 0)
        run = subprocess.Popen([PROGRAM, "--ophalen", "--station", "260", "--van", "2023-12-01",
                                "--tot", "2024-01-31", "-o", self.output],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=dict(self.environment, DAGWAARDE_KNMI_TIMEOUT="60"))
        self.addCleanup(run.kill)
        deadline = time.monotonic() + 30
        while len(self.stand_in.requests) < 2 and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(len(self.stand_in.requests), 2)
        run.send_signal(signal.SIGTERM)
        self.assertEqual(run.wait(30), -signal.SIGTERM)
        self.assertFalse(os.path.exists(self.output))
        self.assertEqual(self.cache_files(), ["dagwaarde/knmi-uurgegevens/N-FH-DR-RH-M/260/2023.txt"])
        self.assertFalse([name for name in os.listdir(self.folder) if name.startswith(".")])
        with open(os.path.join(self.cache, self.cache_files()[0]), encoding="latin-1") as kept:
            lines = kept.read().splitlines()
        self.assertEqual(lines[-1].split(",")[1:3], ["20231231", "   24"])
        self.assertEqual(len([line for line in lines if line.startswith("  260,")]), 31 * 24)

    def test_a_long_fetch_shows_its_progress_on_a_terminal(self):
        self.stand_in.mode = "slow"
        self.stand_in.delay = 0.5
        reader, terminal = pty.openpty()
        self.addCleanup(os.close, reader)
        run = subprocess.run([PROGRAM, "--ophalen", "--station", "260", "--van", "2021-12-30",
                              "--tot", "2024-01-02"], stdout=subprocess.DEVNULL, stderr=terminal,
                             env=dict(self.environment, DAGWAARDE_KNMI_TIMEOUT="10"), timeout=60)
        os.close(terminal)
        shown = terminal_reading.read_all(reader)
        self.assertEqual(run.returncode, 0)
        self.assertIn("verzoeken aan het KNMI gedaan".encode(), shown)
        self.assertIn(b"4 van 4", shown)
        self.assertTrue(shown.endswith(b"\r\033[K"), shown)

    def test_every_asked_day_has_a_row_also_one_the_service_lacks(self):
        # De Bilt's file, which the stand-in answers from, ends on 26 May 2025.
        done = self.fetch("--van", "2025-05-25", "--tot", "2025-05-28")
        rows = done.stdout.decode().splitlines()[1:]
        self.assertEqual([row.split(",")[1] for row in rows],
                         ["2025-05-25", "2025-05-26", "2025-05-27", "2025-05-28"])
        self.assertNotEqual(rows[1].split(",")[7], "")
        for row in rows[2:]:
            self.assertEqual(row.split(",", 3)[3], ",,,,,geen gegevens,,,,")

    def test_a_cache_never_stops_a_run_and_is_never_trusted(self):
        first = self.fetch(*JUNE).stdout
        [cached] = self.cache_files()
        path = os.path.join(self.cache, cached)
        with open(path, "rb") as whole:
            data = whole.read()
        with open(path, "wb") as cut:
            cut.write(data[:len(data) // 2 - 7])  # cut mid-line
        self.stand_in.requests.clear()
        again = self.fetch(*JUNE)
        self.assertEqual(again.stdout, first)
        self.assertEqual(len(self.stand_in.requests), 1)
        self.assertIn("onvolledig of beschadigd; opnieuw gevraagd", again.stderr.decode())
        with open(path, "rb") as mended:
            self.assertEqual(mended.read(), data)
        # A file where the cache folder should be: the run goes on without.
        blocked = os.path.join(self.folder, "geen-map")
        with open(blocked, "w") as file:
            file.write("x")
        done = self.run_program("--ophalen", "--station", "260", *JUNE, XDG_CACHE_HOME=blocked)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout, first)
        self.assertEqual(done.stderr.decode().count(
            blocked + "/dagwaarde: een deel van het pad is geen map; deze keer zonder cache"), 1)

    def test_without_van_yesterday_is_fetched(self):
        yesterday = (datetime.datetime.now(datetime.timezone.utc).date()
                     - datetime.timedelta(days=1)).strftime("%Y%m%d")
        done = self.run_program("--ophalen", "--station", "260")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertEqual([request["fields"]["start"] for request in self.stand_in.requests],
                         [yesterday + "01"])
        self.assertEqual(len(done.stdout.decode().splitlines()), 2)

    def test_station_alle_asks_every_station_of_the_list(self):
        self.stand_in.mode = "every_station"
        done = self.run_program("--ophalen", "--station", "alle", "--van", "2024-06-01",
                                "--tot", "2024-06-01")
        # Stations that lack the same days are asked together, 20 a request.
        requests = [request["fields"]["stns"].split(":") for request in self.stand_in.requests]
        self.assertTrue(all(len(stations) <= 20 for stations in requests))
        asked = sorted(int(station) for stations in requests for station in stations)
        with open(os.path.join(DATA, "..", "..", "records", "knmi_stations.cpp"),
                  encoding="utf-8") as table:
            listed = sorted(int(line.split(",")[0].strip(" {")) for line in table
                            if line.strip().startswith("{") and line.strip()[1:4].isdigit())
        self.assertEqual(asked, listed)
        self.assertEqual(len(requests), math.ceil(len(listed) / 20))
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        rows = done.stdout.decode().splitlines()[1:]
        self.assertEqual(sorted(int(row.split(",")[0]) for row in rows), listed)

    def test_usage_errors(self):
        for args in (("--ophalen", "--station", "260", "--van", "2024-06-01", self.de_bilt),
                     ("--ophalen", "--van", "2024-06-01"),
                     ("--ophalen", "--station", "260", "--van", "2024-06-02", "--tot", "2024-06-01"),
                     ("--ophalen", "--station", "alle", "--plaatje", "k.png"),
                     ("--vernieuw", self.de_bilt)):
            with self.subTest(args):
                done = self.run_program(*args)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertEqual(self.stand_in.requests, [])


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    DATA = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
