"""End-to-end tests of what dagwaarde-reeks promises when a result is thin,
a service is busy or silent, a helper misbehaves, standard output fails
and the cache is odd: each says what is missing or wrong in one Dutch line
and never replaces a picture or file it should not.

Usage: reeks_promises_test.py PATH_TO_DAGWAARDE_REEKS PATH_TO_TESTS_DATA
"""
import bisect
import datetime
import email.utils
import gzip
import math
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

import knmi_stand_in
import open_meteo_stand_in
import single_runs_stand_in

PROGRAM = None
DATA = None
WINDOW = ("--van", "2023-12-28", "--tot", "2024-01-03")
POINTER = " (welke stations welke versie kunnen geven: dagwaarde-reeks --stations)"


def without_columns(text, names):
    """A KNMI hourly record with the named columns emptied on every line."""
    lines = text.splitlines(keepends=True)
    header = next(i for i, line in enumerate(lines) if line.startswith("# STN,YYYYMMDD"))
    columns = [name.strip() for name in lines[header][2:].split(",")]
    wanted = [columns.index(name) for name in names]
    for i in range(header + 1, len(lines)):
        fields = lines[i].rstrip("\r\n").split(",")
        if len(fields) != len(columns):
            continue
        for index in wanted:
            fields[index] = " " * len(fields[index])
        lines[i] = ",".join(fields) + "\n"
    return "".join(lines)


class Base(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dagwaarde-beloften-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.woensdrecht = os.path.join(DATA, "uurgeg_340_20210210.txt")
        self.de_bilt = os.path.join(DATA, "uurgeg_260_2021-2030.zip")

    def path(self, name):
        return os.path.join(self.folder, name)

    def run_program(self, *args, program=None, **kwargs):
        environment = dict(os.environ, **kwargs.pop("env", {}))
        return subprocess.run([program or PROGRAM, *args], capture_output=True, timeout=120,
                              env=environment, **kwargs)


class ThinResults(Base):
    def test_thin_runs_say_what_is_missing(self):
        source = open(self.woensdrecht, encoding="latin-1").read()
        ijmond_like = self.path("zonder_n_m.txt")
        with open(ijmond_like, "w", encoding="latin-1") as out:
            out.write(without_columns(source, ["N", "M"]))
        cases = [
            # (arguments, exit status, line on standard error, rows written)
            ((self.woensdrecht, "--van", "2023-01-01"), 0,
             "station 340 (Woensdrecht): geen gegevens binnen --van en --tot; de invoer heeft van "
             "dit station alleen 2021-02-10, en --van t/m --tot valt daarbuiten", False),
            ((self.woensdrecht, "--tot", "2020-12-31"), 0,
             "station 340 (Woensdrecht): geen gegevens binnen --van en --tot; de invoer heeft van "
             "dit station alleen 2021-02-10, en --van t/m --tot valt daarbuiten", False),
            ((ijmond_like,), 0, "station 340 (Woensdrecht): geen enkele dagwaarde in de NMB-versie: "
             "de invoer heeft geen zicht (M) en geen bewolking (N)" + POINTER, True),
            ((ijmond_like, "--versie", "zon"), 0,
             "station 340 (Woensdrecht): geen enkele dagwaarde in de zonneschijnversie: de invoer "
             "heeft geen zicht (M) en geen zonneschijn (SQ)" + POINTER, True),
            ((self.woensdrecht, "--station", "999"), 1,
             "station 999 komt in de invoer niet voor; niets geschreven", None),
        ]
        for args, status, line, rows in cases:
            with self.subTest(args=args):
                done = self.run_program(*args)
                said = done.stderr.decode()
                self.assertEqual(done.returncode, status, said)
                self.assertIn("dagwaarde-reeks: " + line + "\n", said)
                self.assertEqual(said.count(line), 1)
                if rows is None:
                    self.assertEqual(done.stdout, b"")
                else:
                    self.assertEqual(len(done.stdout.splitlines()) > 1, rows, done.stdout)


class OpenMeteo(Base):
    @classmethod
    def setUpClass(cls):
        record = os.path.join(DATA, "uurgeg_260_2021-2030.zip")
        cls.forecast = open_meteo_stand_in.StandIn(record)
        cls.runs = single_runs_stand_in.StandIn(record)
        cls.knmi = knmi_stand_in.StandIn(record)

    @classmethod
    def tearDownClass(cls):
        for server in (cls.forecast, cls.runs, cls.knmi):
            server.close()

    def setUp(self):
        super().setUp()
        for server in (self.forecast, self.runs, self.knmi):
            server.requests.clear()
        self.forecast.mode = "data"
        self.runs.mode = "data"
        self.environment = {"XDG_CACHE_HOME": self.path("cache"),
                            "DAGWAARDE_VERWACHTING_URL": self.forecast.url,
                            "DAGWAARDE_TOETS_URL": self.runs.url, "DAGWAARDE_KNMI_URL": self.knmi.url,
                            "DAGWAARDE_KNMI_PAUSE": "0", "DAGWAARDE_KNMI_TIMEOUT": "10"}

    def reeks(self, *args, **environment):
        return self.run_program(*args, env=dict(self.environment, **environment))

    def test_runs_side_by_side_keep_open_meteos_limit_together(self):
        # The ledger that every run shares in the cache folder holds 570
        # requests of 50 seconds ago; two runs of about 40 requests each,
        # started together, must wait for those to pass the minute: never
        # more than 600 in a minute, the ledger's and theirs together (the
        # stand-in's clock sees a request a little after it was counted,
        # hence the half second).
        folder = os.path.join(self.path("cache"), "dagwaarde")
        os.makedirs(folder)
        earlier, since = time.time() - 50, time.monotonic() - 50
        with open(os.path.join(folder, "verzoeken-open-meteo"), "w") as ledger:
            ledger.write(("%d\n" % int(earlier * 1000)) * 570)
        windows = (("--van", "2022-01-01", "--tot", "2022-02-09"),
                   ("--van", "2023-01-01", "--tot", "2023-02-09"))
        runs = [subprocess.Popen([PROGRAM, "--toets", "--station", "260", *window, "-o", os.devnull],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 env=dict(os.environ, **self.environment))
                for window in windows]
        for run in runs:
            _, said = run.communicate(timeout=120)
            self.assertEqual(run.returncode, 0, said.decode())
        asked = sorted(request["time"] for request in self.runs.requests)
        self.assertGreater(len(asked), 60)
        times = [since] * 570 + asked
        busiest = max(bisect.bisect_left(times, start + 59.5) - i for i, start in enumerate(times))
        self.assertLessEqual(busiest, 600)
        # They waited: the 31st request only once the ledger's had passed.
        self.assertGreaterEqual(asked[30] - since, 59.5)

    def test_a_run_is_asked_once_whatever_the_window_days_and_variant(self):
        steps = [
            # (arguments, runs asked anew)
            (WINDOW + ("--dagen", "7"), 13),
            (("--van", "2023-12-29", "--tot", "2024-01-04", "--dagen", "7"), 1),  # a day later
            (("--van", "2023-12-29", "--tot", "2024-01-04", "--dagen", "9"), 1),  # two leads more
            (("--van", "2023-12-29", "--tot", "2024-01-04", "--dagen", "9", "--versie", "zon"), 0),
            (("--van", "2023-12-29", "--tot", "2024-01-04", "--dagen", "9", "--versie", "alle"), 0),
        ]
        for args, asked in steps:
            with self.subTest(args=args):
                self.runs.requests.clear()
                done = self.reeks("--toets", "--station", "260", *args)
                self.assertEqual(done.returncode, 0, done.stderr.decode())
                self.assertEqual(len(self.runs.requests), asked)
        # A run is kept by its place: Soesterberg, 0.1 degrees from De Bilt,
        # has runs of its own (which the KNMI stand-in then has no
        # observations for).
        self.runs.requests.clear()
        self.reeks("--toets", "--station", "265", *WINDOW, "--dagen", "7")
        self.assertEqual(len(self.runs.requests), 13)
        self.assertEqual({r["query"]["latitude"] for r in self.runs.requests}, {"52.1300"})

    def test_the_budget_counts_what_is_not_kept_and_akkoord_lifts_it(self):
        # 437 days at 2 leads: 438 runs of 16 days, which Open-Meteo counts
        # as 8/7 of a call each: 501. Asked afresh they need --akkoord; with
        # the window's last two runs kept, 436 runs count as 499 and do not.
        # The stand-in then fails the first request: the fetcher went past
        # the budget.
        window = ("--van", "2022-10-24", "--tot", "2024-01-03", "--dagen", "2")
        done = self.reeks("--toets", "--station", "260", *window)
        self.assertEqual((done.returncode, done.stdout), (2, b""), done.stderr.decode())
        self.assertIn("dit telt bij Open-Meteo als 501 verzoeken (meer dan 500); binnen de grenzen "
                      "van de gratis dienst (600 per minuut, 5000 per uur, 10000 per dag)",
                      done.stderr.decode())
        self.assertEqual(self.runs.requests, [])
        self.runs.mode = "status500"
        for args in (window + ("--akkoord",),):
            done = self.reeks("--toets", "--station", "260", *args)
            self.assertEqual(done.returncode, 1, done.stderr.decode())
            self.assertIn("HTTP-status 500", done.stderr.decode())
        self.runs.mode = "data"
        kept = self.reeks("--toets", "--station", "260", "--van", "2024-01-03", "--tot",
                          "2024-01-03", "--dagen", "2")
        self.assertEqual(kept.returncode, 0, kept.stderr.decode())
        self.runs.requests.clear()
        self.runs.mode = "status500"
        done = self.reeks("--toets", "--station", "260", *window)
        self.assertEqual(done.returncode, 1, done.stderr.decode())
        self.assertIn("HTTP-status 500", done.stderr.decode())
        self.assertGreater(len(self.runs.requests), 0)

    def test_a_run_is_kept_for_good_and_a_forecast_from_the_future_is_not(self):
        done = self.reeks("--toets", "--station", "260", *WINDOW, "--dagen", "2")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        done = self.reeks("--verwachting", "--station", "260", "--dagen", "2")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        folder = os.path.join(self.path("cache"), "dagwaarde")
        day = 24 * 3600
        for name in os.listdir(os.path.join(folder, "runs")):  # a year old: still a run
            entry = os.path.join(folder, "runs", name)
            os.utime(entry, (time.time() - 365 * day,) * 2)
        for name in os.listdir(os.path.join(folder, "verwachting")):  # from tomorrow
            entry = os.path.join(folder, "verwachting", name)
            os.utime(entry, (time.time() + day,) * 2)
        self.runs.requests.clear()
        self.forecast.requests.clear()
        self.assertEqual(self.reeks("--toets", "--station", "260", *WINDOW, "--dagen", "2").returncode, 0)
        self.assertEqual(self.reeks("--verwachting", "--station", "260", "--dagen", "2").returncode, 0)
        self.assertEqual((len(self.runs.requests), len(self.forecast.requests)), (0, 1))

    def test_every_station_however_written(self):
        # Every listed station with 36 runs of 16 days (8/7 of a call each):
        # more than 500 calls, and nothing asked.
        listed = len(self.reeks("--stations").stdout.decode().splitlines()) - 1
        done = self.reeks("--toets", "--station", "ALLE")
        said = done.stderr.decode()
        self.assertEqual(done.returncode, 2, said)
        self.assertIn("dit telt bij Open-Meteo als %d verzoeken" % math.ceil(listed * 36 * 8 / 7), said)
        self.assertEqual(self.runs.requests, [])

    def test_a_busy_service_is_waited_for_as_it_asks(self):
        # The date is made when the stand-in answers, so that it lies ahead
        # however long the run took to ask.
        def in_three_seconds():
            return email.utils.formatdate(time.time() + 3, usegmt=True)
        for retry_after, at_least in (("2", 2), (in_three_seconds, 1)):
            with self.subTest(retry_after=retry_after):
                self.forecast.requests.clear()
                self.forecast.mode = "busy"
                self.forecast.busy_answers = 1
                self.forecast.retry_after = retry_after
                started = time.monotonic()
                done = self.reeks("--verwachting", "--station", "260", "--dagen", "2", "--vernieuw")
                self.assertEqual(done.returncode, 0, done.stderr.decode())
                self.assertEqual(len(self.forecast.requests), 2)
                # Not our own pause of 0 s.
                self.assertGreaterEqual(time.monotonic() - started, at_least)
                # Said, also off a terminal.
                self.assertRegex(done.stderr.decode(),
                                 r"dagwaarde-reeks: Open-Meteo vraagt \d seconden? te wachten; er wordt gewacht\n")

    def test_a_wait_for_the_limit_is_said_off_a_terminal(self):
        # 600 requests of 54 seconds ago in the ledger: the next waits some
        # 6 seconds, said in one line where no terminal shows a countdown.
        folder = os.path.join(self.path("cache"), "dagwaarde")
        os.makedirs(folder)
        with open(os.path.join(folder, "verzoeken-open-meteo"), "w") as ledger:
            ledger.write(("%d\n" % int((time.time() - 54) * 1000)) * 600)
        done = self.reeks("--verwachting", "--station", "260", "--dagen", "2")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertRegex(done.stderr.decode(),
                         r"^dagwaarde-reeks: wacht \d seconden op de grens van Open-Meteo van 600 per minuut\n")

    def test_a_long_wait_ends_the_run_with_the_services_own_words(self):
        # Also a number of seconds too large for any clock: a long wait, not
        # none.
        for retry_after, said_wait in (("3600", "1 uur"),
                                       ("99999999999999999999999", "277777 uur en 46 minuten")):
            with self.subTest(retry_after=retry_after):
                self.forecast.requests.clear()
                self.forecast.mode = "busy"
                self.forecast.busy_answers = 10
                self.forecast.retry_after = retry_after
                done = self.reeks("--verwachting", "--station", "260", "--dagen", "2", "--vernieuw")
                said = done.stderr.decode()
                self.assertEqual((done.returncode, done.stdout), (1, b""), said)
                self.assertIn('HTTP-status 429; Open-Meteo zegt: "Minutely API request limit '
                              'exceeded. Please try again in one minute."', said)
                self.assertIn("Open-Meteo vraagt %s te wachten" % said_wait, said)
                self.assertEqual(len(self.forecast.requests), 1)

    def test_a_redirect_off_https_is_refused_in_dutch(self):
        self.forecast.mode = "redirect_http"
        done = self.reeks("--verwachting", "--station", "260", "--dagen", "2")
        said = done.stderr.decode()
        self.assertEqual((done.returncode, done.stdout), (1, b""), said)
        self.assertTrue(said.endswith("127.0.0.1 stuurt door naar een adres dat niet via https "
                                      "gaat\n"), said)
        self.assertEqual(len(self.forecast.requests), 1)

    def test_a_silent_server_is_given_up_on(self):
        self.forecast.mode = "slow"
        self.forecast.delay = 4
        started = time.monotonic()
        done = self.reeks("--verwachting", "--station", "260", "--dagen", "2",
                          DAGWAARDE_KNMI_TIMEOUT="60", DAGWAARDE_KNMI_SILENCE="1")
        self.assertEqual(done.returncode, 1)
        self.assertIn("127.0.0.1 zweeg 1 seconde lang", done.stderr.decode())
        self.assertLess(time.monotonic() - started, 30)

    def test_many_requests_need_confirming(self):
        # 2023-01-01 t/m 2024-06-30 at 7 leads: 553 runs of 16 days, 632 calls.
        args = ("--toets", "--station", "260", "--van", "2023-01-01", "--tot", "2024-06-30")
        done = self.reeks(*args)
        said = done.stderr.decode()
        self.assertEqual((done.returncode, done.stdout), (2, b""), said)
        self.assertIn("dit telt bij Open-Meteo als 632 verzoeken (meer dan 500)", said)
        self.assertIn("--akkoord", said)
        self.assertEqual((self.runs.requests, self.knmi.requests), ([], []))

    def test_no_cache_is_said_once(self):
        environment = dict(os.environ, **self.environment)
        del environment["XDG_CACHE_HOME"]
        environment.pop("HOME", None)
        done = subprocess.run([PROGRAM, "--toets", "--station", "260", *WINDOW, "--dagen", "2"],
                              capture_output=True, timeout=120, env=environment)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        # getpwuid gives root's home folder here, so a cache is made there
        # unless HOME is missing and the user has none: at most one line.
        self.assertLessEqual(done.stderr.decode().count("zonder cache"), 1)

    def test_cache_edges(self):
        cache = self.path("cache")
        # A non-empty folder where a run's entry belongs is replaced, said once.
        done = self.reeks("--toets", "--station", "260", *WINDOW, "--dagen", "2")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        runs = os.path.join(cache, "dagwaarde", "runs")
        entry = os.path.join(runs, sorted(os.listdir(runs))[0])
        os.unlink(entry)
        os.makedirs(os.path.join(entry, "binnen"))
        os.chmod(os.path.join(cache, "dagwaarde"), 0o777)
        done = self.reeks("--toets", "--station", "260", *WINDOW, "--dagen", "2")
        said = done.stderr.decode()
        self.assertEqual(done.returncode, 0, said)
        self.assertEqual(said, "dagwaarde-reeks: %s: geen gewoon bestand; opnieuw gevraagd\n" % entry)
        self.assertTrue(os.path.isfile(entry))
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(cache, "dagwaarde")).st_mode), 0o700)
        # Another user's cache folder is not used.
        os.chown(os.path.join(cache, "dagwaarde"), 65534, 65534)
        self.runs.requests.clear()
        done = self.reeks("--toets", "--station", "260", *WINDOW, "--dagen", "2")
        said = done.stderr.decode()
        self.assertEqual(done.returncode, 0, said)
        self.assertEqual(said.count("is van een andere gebruiker; deze keer zonder cache"), 1, said)
        self.assertEqual(len(self.runs.requests), 8)

    def test_without_a_cache_the_days_still_come(self):
        not_a_folder = self.path("bestand")
        open(not_a_folder, "w").close()
        done = self.reeks("--ophalen", "--station", "260", "--van", "2023-12-28", "--tot",
                          "2024-01-03", XDG_CACHE_HOME=not_a_folder)
        said = done.stderr.decode()
        self.assertEqual(done.returncode, 0, said)
        self.assertEqual(said, "dagwaarde-reeks: %s/dagwaarde: een deel van het pad is geen map; "
                               "deze keer zonder cache\n" % not_a_folder)
        self.assertNotIn("geen gegevens", done.stdout.decode())
        self.assertEqual(len(done.stdout.decode().splitlines()), 8)

    def test_an_entry_for_another_place_is_asked_again(self):
        done = self.reeks("--toets", "--station", "260", *WINDOW, "--dagen", "2")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        runs = os.path.join(self.path("cache"), "dagwaarde", "runs")
        entry = os.path.join(runs, sorted(os.listdir(runs))[0])
        text = open(entry).read().replace('"latitude": 52.09', '"latitude": 53.09', 1)
        with open(entry, "w") as out:
            out.write(text)
        self.runs.requests.clear()
        done = self.reeks("--toets", "--station", "260", *WINDOW, "--dagen", "2")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertIn("een antwoord voor een andere plaats (53.090, 5.200, 110,1 km van de gevraagde plek; het rooster van het model laat 3,8 km toe); opnieuw gevraagd", done.stderr.decode())
        self.assertEqual(len(self.runs.requests), 1)

    def test_thin_checks_are_said(self):
        self.runs.archive_start = "2024-01-01"  # the runs before are refused
        done = self.reeks("--toets", "--station", "260", *WINDOW, "--dagen", "2")
        self.runs.archive_start = "2000-01-01"
        said = done.stderr.decode()
        self.assertEqual(done.returncode, 0, said)
        self.assertIn("De Bilt (260), 0 dagen vooruit: geen verwachting op 4 dagen "
                      "(2023-12-28 t/m 2023-12-31)", said)
        self.assertIn("De Bilt (260), 1 dag vooruit: geen verwachting op 5 dagen "
                      "(2023-12-28 t/m 2024-01-01)", said)
        self.runs.archive_start = "2030-01-01"
        done = self.reeks("--toets", "--station", "260", *WINDOW, "--dagen", "2", "--vernieuw")
        self.runs.archive_start = "2000-01-01"
        self.assertIn("geen enkele dag met zowel een verwachte als een waargenomen dagwaarde",
                      done.stderr.decode())


class Helpers(Base):
    """dagwaarde-reeks beside helpers that misbehave."""

    def with_helper(self, name, script):
        folder = self.path("bin")
        os.makedirs(folder, exist_ok=True)
        program = os.path.join(folder, "dagwaarde-reeks")
        shutil.copy(PROGRAM, program)
        helper = os.path.join(folder, name)
        with open(helper, "w") as out:
            out.write("#!/bin/sh\n" + script + "\n")
        os.chmod(helper, 0o755)
        return program

    def test_a_helper_is_checked_not_trusted(self):
        picture = self.path("k.png")
        cases = [
            ("dagwaarde-tekenaar", "cat > /dev/null; exit 0",
             "dagwaarde-tekenaar stopte zonder fout, maar gaf geen plaatje (leeg)"),
            ("dagwaarde-tekenaar", "cat > /dev/null; echo tekst > \"$1\"; exit 0",
             "dagwaarde-tekenaar stopte zonder fout, maar gaf geen plaatje (geen PNG of SVG)"),
            ("dagwaarde-tekenaar", "cat > /dev/null; exit 1",
             "dagwaarde-tekenaar stopte met afsluitstatus 1 zonder te zeggen waarom"),
            ("dagwaarde-tekenaar", "kill -9 $$", "dagwaarde-tekenaar is afgebroken door SIGKILL"),
        ]
        for name, script, line in cases:
            with self.subTest(script=script):
                with open(picture, "wb") as out:
                    out.write(b"oud")
                program = self.with_helper(name, script)
                done = self.run_program(self.woensdrecht, "--plaatje", picture, program=program)
                self.assertEqual((done.returncode, done.stdout), (1, b""))
                self.assertEqual(done.stderr.decode().splitlines()[-1].startswith(
                    "dagwaarde-reeks: " + line), True, done.stderr.decode())
                self.assertEqual(open(picture, "rb").read(), b"oud")
        fetched = ("--ophalen", "--station", "260", "--van", "2024-01-01", "--tot", "2024-01-02")
        fetcher_cases = [
            ("exit 0", fetched,
             "dagwaarde-ophalen stopte zonder fout, maar gaf geen uurgegevens door"),
            ("exit 1", fetched,
             "dagwaarde-ophalen stopte met afsluitstatus 1 zonder te zeggen waarom"),
            ("echo '# STN,YYYYMMDD,HH,N,FH,DR,RH,M'; exit 0",
             ("--verwachting", "--station", "260", "-o", self.path("v.csv")),
             "dagwaarde-ophalen gaf niet de gevraagde verwachting: De Bilt ontbreekt"),
            # Saying it explained itself counts only with the statuses that go
            # with it (1 and 2).
            ("echo gezegd >&3; exit 3", fetched,
             "dagwaarde-ophalen stopte met afsluitstatus 3 zonder te zeggen waarom"),
        ]
        # A place's name answered with what is no place.
        named = ("--verwachting", "--plaats", "Zandvoort")
        for answer in ("ja\\tx\\t4.5\\tZandvoort", "ja\\t52.3\\t4.5y\\tZandvoort", "ja\\t52.3\\t4.5\\t",
                       "ja\\t52.3\\t4.5", "misschien\\tZandvoort", ""):
            fetcher_cases.append(("printf '%s\\n' \"%s\"; exit 0" % ("%b", answer), named,
                                  "dagwaarde-ophalen gaf geen plaats voor 'Zandvoort'"))
        for script, args, line in fetcher_cases:
            with self.subTest(script=script):
                program = self.with_helper("dagwaarde-ophalen", script)
                done = self.run_program(*args, program=program)
                self.assertEqual((done.returncode, done.stdout), (1, b""))
                self.assertEqual(done.stderr.decode(), "dagwaarde-reeks: " + line + "\n")

    def test_a_helper_writes_its_report_only_to_a_pipe(self):
        # A descriptor 3 that is a user's file, not the pipe dagwaarde-reeks
        # made, is never written to, whatever the variable says.
        fetcher = os.path.join(os.path.dirname(PROGRAM), "dagwaarde-ophalen")
        report = self.path("melding.txt")
        with open(report, "w") as file:
            done = subprocess.run([fetcher, "--onbekend"], capture_output=True, timeout=60,
                                  pass_fds=(3,),
                                  preexec_fn=lambda: os.dup2(file.fileno(), 3),
                                  env=dict(os.environ, DAGWAARDE_MELDING_FD="3"))
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn(b"waarde ontbreekt na --onbekend", done.stderr)
        self.assertEqual(os.path.getsize(report), 0)


class Compressed(Base):
    """Answers packed with gzip, whole or damaged."""

    def test_a_damaged_compressed_answer_is_named_as_such(self):
        knmi = knmi_stand_in.StandIn(os.path.join(DATA, "uurgeg_260_2021-2030.zip"))
        self.addCleanup(knmi.close)
        packings = {"whole": gzip.compress,
                    "cut": lambda data: gzip.compress(data)[:len(gzip.compress(data)) // 2],
                    "header only": lambda data: gzip.compress(data)[:12],
                    "not gzip": lambda data: b"\x1f\x8b" + b"rommel" * 10}
        for name, packing in packings.items():
            with self.subTest(packing=name):
                knmi.packing = packing
                done = self.run_program(
                    "--ophalen", "--station", "260", "--van", "2024-06-01", "--tot", "2024-06-02",
                    env={"XDG_CACHE_HOME": self.path("cache-" + name), "DAGWAARDE_KNMI_PAUSE": "0",
                         "DAGWAARDE_KNMI_URL": knmi.url})
                said = done.stderr.decode()
                if name == "whole":
                    self.assertEqual(done.returncode, 0, said)
                    self.assertEqual(len(done.stdout.decode().splitlines()), 3)
                else:
                    self.assertEqual((done.returncode, done.stdout), (1, b""), said)
                    self.assertIn("het antwoord van 127.0.0.1 is beschadigd: het gecomprimeerde "
                                  "antwoord laat zich niet (helemaal) uitpakken", said)


class Outputs(Base):
    def test_a_failing_standard_output_leaves_the_old_picture(self):
        picture = self.path("k.png")
        for how in ("> /dev/full", "| head -1"):
            with self.subTest(how=how):
                with open(picture, "wb") as out:
                    out.write(b"oud")
                done = subprocess.run("'%s' '%s' --versie alle --plaatje '%s' %s" %
                                      (PROGRAM, self.de_bilt, picture, how),
                                      shell=True, capture_output=True, timeout=120)
                self.assertEqual(open(picture, "rb").read(), b"oud", done.stderr)

    def test_temporary_files_honour_tmpdir_and_leave_nothing(self):
        picture = self.path("k.png")
        missing = self.path("weg")
        done = self.run_program(self.woensdrecht, "--plaatje", picture, env={"TMPDIR": missing})
        self.assertEqual(done.returncode, 1)
        self.assertIn("kan geen tijdelijk bestand maken", done.stderr.decode())
        own = self.path("tmp")
        os.mkdir(own)
        environment = {"TMPDIR": own}
        done = subprocess.run([PROGRAM, self.woensdrecht, "--plaatje", picture], capture_output=True,
                              timeout=120, env={k: v for k, v in dict(os.environ, **environment).items()
                                                if k != "XDG_RUNTIME_DIR"})
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertEqual(os.listdir(own), [])

    def test_a_long_output_name_is_written(self):
        name = self.path("d" * 250 + ".csv")
        done = self.run_program(self.woensdrecht, "-o", name)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertTrue(open(name).read().startswith("station,datum"))


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    DATA = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
