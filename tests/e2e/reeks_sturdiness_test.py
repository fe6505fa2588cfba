"""End-to-end tests of what dagwaarde-reeks reads for itself and how it
ends: cache entries that are no cache file, signals at every stage, helpers
that die, outputs that cannot be written, forecast values no variable can
have, answers with more hours than asked, and the days a window gives rows.
Every run is bounded in time and memory and must leave no temporary file
and no process behind.

Usage: reeks_sturdiness_test.py PATH_TO_DAGWAARDE_REEKS PATH_TO_TESTS_DATA
"""
import datetime
import os
import pty
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

import knmi_stand_in
import open_meteo_stand_in
import terminal_reading

PROGRAM = None
DATA = None
MEMORY_LIMIT = 1 << 30  # address space of a run: far below any whole read of a huge entry


def limited():
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # SIGQUIT leaves no core file


def today():
    return datetime.datetime.now(datetime.timezone.utc).date()


def group_alive(group):
    try:
        os.killpg(group, 0)
        return True
    except ProcessLookupError:
        return False


def make_record(path, years, stations=(260,)):
    """A made-up hourly record of `years` years from 1990 on."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                          "make_hourly_record.py")
    stations_args = [arg for station in stations for arg in ("--station", str(station))]
    subprocess.run([sys.executable, script, path, "1990", str(years), *stations_args], check=True,
                   capture_output=True)
    return path


def children_named(pid, name):
    found = subprocess.run(["pgrep", "-P", str(pid), "-f", name], capture_output=True, text=True)
    return [int(child) for child in found.stdout.split()]


class Base(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.de_bilt = os.path.join(DATA, "uurgeg_260_2021-2030.zip")
        cls.knmi = knmi_stand_in.StandIn(cls.de_bilt)
        cls.open_meteo = open_meteo_stand_in.StandIn(cls.de_bilt)

    @classmethod
    def tearDownClass(cls):
        cls.knmi.close()
        cls.open_meteo.close()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dagwaarde-stevig-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.cache = os.path.join(self.folder, "cache")
        self.knmi.mode = "data"
        self.knmi.stall_from = 0
        self.knmi.requests.clear()
        self.open_meteo.mode = "data"
        self.open_meteo.requests.clear()
        self.environment = dict(os.environ, XDG_CACHE_HOME=self.cache,
                                DAGWAARDE_KNMI_URL=self.knmi.url,
                                DAGWAARDE_VERWACHTING_URL=self.open_meteo.url,
                                DAGWAARDE_KNMI_PAUSE="0", DAGWAARDE_KNMI_TIMEOUT="5")

    def path(self, name):
        return os.path.join(self.folder, name)

    def run_program(self, *args, **kwargs):
        environment = dict(self.environment, **kwargs.pop("env", {}))
        kwargs.setdefault("stdout", subprocess.PIPE)
        return subprocess.run([PROGRAM, *args], stderr=subprocess.PIPE, timeout=60,
                              env=environment, preexec_fn=limited, **kwargs)

    def litter(self):
        """Temporary files anywhere below the test's folder."""
        return [os.path.join(root, name) for root, _, names in os.walk(self.folder)
                for name in names if name.startswith(".")]


class CacheEntries(Base):
    """Whatever stands where a cache file should: asked again, replaced, one
    line, within seconds and a gigabyte."""

    def cache_entry(self, *args):
        done = self.run_program(*args)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        files = [os.path.join(root, name) for root, _, names in os.walk(self.cache)
                 for name in names if name != "verzoeken-open-meteo"]
        self.assertEqual(len(files), 1, files)
        return files[0], done.stdout

    def test_anything_but_a_small_regular_file_is_asked_again_and_replaced(self):
        outside = self.path("buiten.txt")
        with open(outside, "w") as text:
            text.write("niet van de cache\n")
        spoilers = {
            "huge_sparse_file": lambda entry: os.truncate(entry, 20 << 30),
            "fifo": os.mkfifo,
            "link_to_a_device": lambda entry: os.symlink("/dev/zero", entry),
            "link_out_of_the_folder": lambda entry: os.symlink(outside, entry),
            "folder": os.mkdir,
        }
        asks = {
            "knmi": ("--ophalen", "--station", "260", "--van", "2024-06-01", "--tot", "2024-06-03"),
            "forecast": ("--verwachting", "--station", "260", "--dagen", "2"),
        }
        for cache_kind, args in asks.items():
            for name, spoil in spoilers.items():
                with self.subTest(cache=cache_kind, entry=name):
                    shutil.rmtree(self.cache, ignore_errors=True)
                    entry, rows = self.cache_entry(*args)
                    os.unlink(entry)
                    if name == "huge_sparse_file":
                        open(entry, "w").close()
                    spoil(entry)
                    started = time.monotonic()
                    done = self.run_program(*args)
                    self.assertLess(time.monotonic() - started, 30)
                    self.assertEqual(done.returncode, 0, done.stderr.decode())
                    self.assertEqual(done.stdout, rows)
                    said = done.stderr.decode()
                    self.assertEqual(said.count("opnieuw gevraagd"), 1, said)
                    self.assertTrue(stat.S_ISREG(os.lstat(entry).st_mode))
                    with open(outside) as text:
                        self.assertEqual(text.read(), "niet van de cache\n")
                    self.assertEqual(self.litter(), [])

    def test_cache_folders_are_private_and_no_home_folder_is_made(self):
        self.cache_entry("--ophalen", "--station", "260", "--van", "2024-06-01", "--tot", "2024-06-02")
        for root, folders, _ in os.walk(self.cache):
            for folder in folders:
                self.assertEqual(stat.S_IMODE(os.stat(os.path.join(root, folder)).st_mode), 0o700)
        home = self.path("bestaat-niet")
        environment = {"HOME": home, "XDG_CACHE_HOME": ""}
        done = self.run_program("--ophalen", "--station", "260", "--van", "2024-06-01",
                                "--tot", "2024-06-02", env=environment)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertFalse(os.path.exists(home))
        self.assertEqual(done.stderr.decode().count("zonder cache"), 1, done.stderr.decode())

    def test_a_forecast_entry_past_its_hour_is_removed_when_the_cache_is_next_written(self):
        entry, _ = self.cache_entry("--verwachting", "--station", "260", "--dagen", "2")
        old = time.time() - 2 * 3600
        os.utime(entry, (old, old))
        self.cache_entry("--verwachting", "--station", "260", "--dagen", "3")
        self.assertFalse(os.path.exists(entry))


class Signals(Base):
    """Every signal that ends a run leaves no temporary file and no process,
    and ends it by that signal."""

    def start(self, args, stdin=None, stdout=subprocess.DEVNULL):
        process = subprocess.Popen([PROGRAM, *args], stdin=stdin, stdout=stdout,
                                   stderr=subprocess.PIPE, env=self.environment,
                                   start_new_session=True, preexec_fn=limited)
        self.addCleanup(lambda: group_alive(process.pid) and os.killpg(process.pid, signal.SIGKILL))
        return process

    def wait_for(self, condition, what):
        deadline = time.monotonic() + 30
        while not condition():
            self.assertLess(time.monotonic(), deadline, what)
            time.sleep(0.02)

    def ends_clean(self, process, number):
        self.assertEqual(process.wait(timeout=30), -number)
        self.wait_for(lambda: not group_alive(process.pid), "a process of the run is left")
        self.assertEqual(self.litter(), [])
        self.assertEqual(process.stderr.read(), b"")

    SIGNALS = (signal.SIGUSR1, signal.SIGALRM, signal.SIGXFSZ, signal.SIGQUIT, signal.SIGTERM,
               signal.SIGUSR2, signal.SIGHUP)
    # Every signal whose default action ends the program, real-time ones at
    # both ends of their range included.
    ENDING = (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGPIPE, signal.SIGALRM,
              signal.SIGTERM, signal.SIGUSR1, signal.SIGUSR2, signal.SIGIO, signal.SIGPROF,
              signal.SIGVTALRM, signal.SIGXCPU, signal.SIGXFSZ, signal.SIGSTKFLT, signal.SIGPWR,
              signal.SIGRTMIN, signal.SIGRTMIN + 1, signal.SIGRTMAX)

    def test_while_reading(self):
        with open(self.de_bilt, "rb") as archive:
            import zipfile
            text = zipfile.ZipFile(archive).read("uurgeg_260_2021-2030.txt")
        for number in self.ENDING:
            with self.subTest(signal=int(number)):
                process = self.start(["-", "--versie", "alle", "-o", self.path("uit.csv"),
                                      "--plaatje", self.path("uit.png"), "--station", "260"],
                                     stdin=subprocess.PIPE)
                process.stdin.write(text[:len(text) // 2])
                process.stdin.flush()
                self.wait_for(lambda: len(self.litter()) == 2, "the temporary files")
                os.kill(process.pid, number)
                process.stdin.close()
                self.ends_clean(process, number)

    def test_while_fetching(self):
        self.knmi.mode = "slow"
        self.knmi.delay = 30
        for number in self.SIGNALS:
            with self.subTest(signal=signal.Signals(number).name):
                count = len(self.knmi.requests)
                process = self.start(["--ophalen", "--station", "260", "--van", "2023-06-01",
                                      "--tot", "2023-06-30", "-o", self.path("uit.csv")])
                self.wait_for(lambda: len(self.knmi.requests) > count, "the request")
                os.kill(process.pid, number)
                self.ends_clean(process, number)

    def test_while_drawing(self):
        long_record = self.path("lang.txt")
        make_record(long_record, 30)
        # The drawer's own runtime folder goes with it.
        tmp = self.path("tmp")
        os.mkdir(tmp)
        self.environment = {name: value for name, value in self.environment.items()
                            if name != "XDG_RUNTIME_DIR"}
        self.environment["TMPDIR"] = tmp
        for number in self.SIGNALS:
            with self.subTest(signal=signal.Signals(number).name):
                process = self.start(["--versie", "alle", "--plaatje", self.path("k.png"),
                                      long_record])
                self.wait_for(lambda: children_named(process.pid, "dagwaarde-tekenaar"),
                              "the drawer")
                os.kill(process.pid, number)
                self.ends_clean(process, number)
                self.assertEqual(os.listdir(tmp), [])

    def test_a_reader_that_goes_away_ends_the_run_quietly(self):
        long_record = self.path("lang.txt")
        make_record(long_record, 5)
        for args in (["--versie", "alle"],
                     ["--versie", "alle", "--plaatje", self.path("k.png"), "--station", "260"]):
            with self.subTest(args=args):
                process = self.start([long_record, *args], stdout=subprocess.PIPE)
                os.read(process.stdout.fileno(), 10)
                process.stdout.close()
                self.ends_clean(process, signal.SIGPIPE)
        # An overview is small enough to be written whole before the reader
        # goes: the run may end well; either way it leaves nothing.
        process = self.start([long_record, "--overzicht", "maand", "--plaatje", self.path("b.png")],
                             stdout=subprocess.PIPE)
        os.read(process.stdout.fileno(), 10)
        process.stdout.close()
        self.assertIn(process.wait(timeout=30), (0, -signal.SIGPIPE))
        self.assertEqual(self.litter(), [])

    def test_a_helper_that_dies_is_named(self):
        self.knmi.mode = "slow"
        self.knmi.delay = 30
        for number in (signal.SIGKILL, signal.SIGTERM, signal.SIGSEGV, signal.SIGINT):
            with self.subTest(signal=signal.Signals(number).name):
                count = len(self.knmi.requests)
                process = self.start(["--ophalen", "--station", "260", "--van", "2023-06-01"])
                self.wait_for(lambda: len(self.knmi.requests) > count, "the request")
                [fetcher] = children_named(process.pid, "dagwaarde-ophalen")
                os.kill(fetcher, number)
                self.assertEqual(process.wait(timeout=30), 1)
                said = process.stderr.read().decode()
                self.assertIn("dagwaarde-ophalen is afgebroken door " + signal.Signals(number).name,
                              said)
                self.assertEqual(said.count("\n"), 1, said)


class Outputs(Base):
    def test_output_that_cannot_be_written_is_a_failure_naming_it(self):
        record = self.path("dag.txt")
        make_record(record, 1)
        full = os.open("/dev/full", os.O_WRONLY)
        self.addCleanup(os.close, full)
        cases = [
            (["--help"], "standaarduitvoer: schrijven mislukt: geen ruimte meer op het apparaat"),
            (["--version"], "standaarduitvoer: schrijven mislukt"),
            (["--stations"], "standaarduitvoer: schrijven mislukt"),
            ([record], "standaarduitvoer: schrijven mislukt"),
            ([record, "--overzicht", "jaar"], "standaarduitvoer: schrijven mislukt"),
            ([record, "-o", "/dev/full"], "/dev/full: schrijven mislukt"),
            (["--stations", "-o", "/dev/full"], "/dev/full: schrijven mislukt"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                done = self.run_program(*args, stdout=full)
                self.assertEqual(done.returncode, 1)
                said = done.stderr.decode()
                self.assertIn(message, said)
                self.assertNotIn("libpng", said)
        # A closed standard output or error is refused in every mode, before
        # any file of the run could take its number; a closed standard input
        # reads as empty.
        output = self.path("uit.csv")
        for args in (["--version"], [record, "-o", output], ["--stations"]):
            for closed in (1, 2):
                with self.subTest(args=args, closed=closed):
                    done = subprocess.run([PROGRAM, *args], stdout=subprocess.PIPE,
                                          stderr=subprocess.PIPE,
                                          preexec_fn=lambda fd=closed: os.close(fd))
                    self.assertEqual(done.returncode, 1)
                    if closed == 1:
                        self.assertEqual(done.stderr.decode(),
                                         "dagwaarde-reeks: standaarduitvoer is gesloten; start het "
                                         "programma met een open standaarduitvoer (desnoods > "
                                         "/dev/null)\n")
                    else:
                        self.assertEqual((done.stdout, done.stderr), (b"", b""))
                    self.assertFalse(os.path.exists(output))
        done = subprocess.run([PROGRAM, "-", "-o", output], stderr=subprocess.PIPE,
                              preexec_fn=lambda: os.close(0))
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertNotIn(b"niet open", done.stderr)
        full_picture = self.path("vol.png")
        os.symlink("/dev/full", full_picture)
        done = self.run_program(record, "--station", "260", "--plaatje", full_picture)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, b"")
        self.assertNotIn("libpng", done.stderr.decode())

    def test_a_file_size_limit_is_a_failure_naming_the_file(self):
        # ulimit -f: the output that meets it is named, nothing is left, and
        # no program of the run dies by SIGXFSZ.
        def small_files():
            limited()
            resource.setrlimit(resource.RLIMIT_FSIZE, (16 << 10, 16 << 10))
        record = make_record(self.path("jaar.txt"), 2)
        output, picture = self.path("uit.csv"), self.path("kalender.png")
        for args, named in (([record, "-o", output], output),
                            ([record, "--van", "1991-01-01", "--tot", "1991-01-31", "-o", output,
                              "--plaatje", picture], picture)):
            with self.subTest(args=args):
                done = subprocess.run([PROGRAM, *args], capture_output=True, timeout=60, env=self.environment,
                                      preexec_fn=small_files)
                said = done.stderr.decode()
                self.assertEqual(done.returncode, 1, said)
                self.assertIn("%s: schrijven mislukt: bestand te groot" % named, said)
                self.assertNotIn("SIGXFSZ", said)
                self.assertNotIn("libpng", said)
                self.assertFalse(os.path.exists(output) or os.path.exists(picture))
                self.assertEqual(self.litter(), [])

    def test_stations_honours_o_and_refuses_other_options(self):
        out = self.path("stations.csv")
        done = self.run_program("--stations", "-o", out)
        self.assertEqual((done.returncode, done.stdout), (0, b""))
        with open(out) as written:
            self.assertTrue(written.readline().startswith("station,naam"))
        for args in (["--versie", "nmb"], ["--streng"], ["bestand.txt"]):
            with self.subTest(args=args):
                self.assertEqual(self.run_program("--stations", *args).returncode, 2)

    def test_with_a_picture_the_csv_waits_until_the_picture_is_made(self):
        two = self.path("twee.txt")
        make_record(two, 1, (260, 380))
        done = self.run_program(two, "--plaatje", self.path("k.png"))
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, b"")
        self.assertIn("een plaatje toont", done.stderr.decode())

    def test_control_characters_in_names_are_shown_escaped(self):
        done = self.run_program("bestaat\x1b[31mniet\n.txt")
        self.assertEqual(done.returncode, 1)
        self.assertNotIn(b"\x1b", done.stderr)
        self.assertIn(b"bestaat\\x1b[31mniet\\n.txt", done.stderr)


class ForecastValues(Base):
    def test_impossible_values_are_unusable_and_named_as_the_service_gave_them(self):
        self.open_meteo.mode = "impossible"
        done = self.run_program("--verwachting", "--station", "260", "--dagen", "2")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        said = done.stderr.decode()
        first = today()
        self.assertIn("2 ongeldige waarden", said)
        self.assertIn("De Bilt (260), %s 10:00 UT: wind wind_speed_10m_knmi_seamless = "
                      "1000000000.0 m/s kan niet" % first.isoformat(), said)
        self.assertIn("%s 10:00 UT: bewolking cloud_cover_knmi_seamless = 150.0 %% kan niet"
                      % first.isoformat(), said)
        self.assertNotIn("-2147483648", done.stdout.decode())
        strict = self.run_program("--verwachting", "--station", "260", "--dagen", "2", "--streng")
        self.assertEqual(strict.returncode, 1)
        self.assertRegex(strict.stderr.decode(),
                         "^dagwaarde-reeks: De Bilt \\(260\\), [-0-9]+ 10:00 UT: .* kan niet\n$")
        self.assertNotIn("verwachting van Open-Meteo:", strict.stderr.decode())

    def test_an_answer_with_more_hours_than_asked_gives_the_same_rows(self):
        asked = self.run_program("--verwachting", "--station", "260", "--dagen", "3", "--vernieuw")
        self.open_meteo.mode = "whole_days"
        more = self.run_program("--verwachting", "--station", "260", "--dagen", "3", "--vernieuw")
        self.assertEqual(more.returncode, 0, more.stderr.decode())
        self.assertEqual(more.stdout, asked.stdout)

    def test_sixteen_days_the_most_the_service_gives_are_asked(self):
        done = self.run_program("--verwachting", "--station", "260", "--dagen", "16")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertEqual(len(done.stdout.decode().splitlines()), 1 + 16)

    def test_a_slow_answer_shows_that_it_waits_on_a_terminal(self):
        self.open_meteo.mode = "slow"
        self.open_meteo.delay = 2
        reader, terminal = pty.openpty()
        self.addCleanup(os.close, reader)
        run = subprocess.run([PROGRAM, "--verwachting", "--station", "260", "--dagen", "1"],
                             stdout=subprocess.DEVNULL, stderr=terminal, env=self.environment,
                             timeout=60)
        os.close(terminal)
        shown = terminal_reading.read_all(reader)
        self.assertEqual(run.returncode, 0)
        self.assertIn("wacht op Open-Meteo…".encode(), shown)


class Windows(Base):
    def test_fetching_before_1951_or_after_yesterday(self):
        early = self.run_program("--ophalen", "--station", "260", "--van", "1950-06-01",
                                 "--tot", "1951-01-02")
        self.assertEqual(early.returncode, 2)
        self.assertIn("beginnen op 1951-01-01", early.stderr.decode())
        self.assertEqual(self.knmi.requests, [])
        yesterday = today() - datetime.timedelta(days=1)
        late = self.run_program("--ophalen", "--station", "260", "--van", yesterday.isoformat(),
                                "--tot", (today() + datetime.timedelta(days=2)).isoformat())
        self.assertEqual(late.returncode, 0, late.stderr.decode())
        rows = late.stdout.decode().splitlines()[1:]
        self.assertEqual(len(rows), 4)
        for row in rows[1:]:
            self.assertTrue(row.endswith(",nog geen gegevens,,,,"), row)

    def test_the_overview_counts_the_day_rows_of_each_period(self):
        # De Bilt's file runs from 2021-01-01: with a window from 2020-06-01
        # the months of 2020 have rows saying there are no data.
        done = self.run_program(self.de_bilt, "--van", "2020-06-01", "--tot", "2021-02-28",
                                "--overzicht", "maand")
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        rows = [line.split(",") for line in done.stdout.decode().splitlines()[1:]]
        self.assertEqual([row[2] for row in rows],
                         ["2020-06", "2020-07", "2020-08", "2020-09", "2020-10", "2020-11",
                          "2020-12", "2021-01", "2021-02"])
        self.assertEqual([row[3] for row in rows], ["30", "31", "31", "30", "31", "30", "31", "31", "28"])
        self.assertEqual([row[4] for row in rows[:7]], ["0"] * 7)
        seasons = self.run_program(self.de_bilt, "--tot", "2021-02-28", "--overzicht", "seizoen")
        self.assertEqual(seasons.stdout.decode().splitlines()[1].split(",")[2:4], ["2021-winter", "59"])


class MapData(Base):
    """The map's data file, which the program reads for itself: missing,
    empty, damaged, a FIFO, huge or spanning the world, it is said in Dutch,
    exit status 1, no picture, within seconds and a gigabyte."""

    def installed_with(self, make):
        """The programs in a tree of their own, beside `make`'s map data."""
        app = os.path.join(self.folder, "app")
        share = os.path.join(self.folder, "share", "dagwaarde")
        os.makedirs(app)
        os.makedirs(share)
        for name in ("dagwaarde-reeks", "dagwaarde-tekenaar", "dagwaarde-ophalen"):
            shutil.copy(os.path.join(os.path.dirname(PROGRAM), name), app)
        path = os.path.join(share, "nederland.txt")
        make(path)
        return os.path.join(app, "dagwaarde-reeks"), path

    def test_map_data_that_cannot_serve_is_said_and_ends_the_run(self):
        shipped = os.path.join(os.path.dirname(PROGRAM), "..", "share", "dagwaarde", "nederland.txt")

        def write(text):
            def make(path):
                with open(path, "w") as file:
                    file.write(text)
            return make

        def huge(path):
            with open(path, "w") as file:
                file.truncate(17 << 20)

        def world(path):
            with open(shipped) as source:
                text = source.read()
            with open(path, "w") as file:
                file.write(text + "> NL\n-179.0 -80.0\n179.0 -80.0\n179.0 80.0\n-179.0 80.0\n")
        cases = {
            "missing": (lambda path: None, "ontbreekt of is niet te lezen"),
            "empty": (write(""), "is beschadigd (geen Nederland of geen bron)"),
            "damaged": (write("# DCW-GMT 2.1.1\n> NL\n4.5 52.3\nnot a point\n"), "is beschadigd (regel 4)"),
            "a FIFO": (os.mkfifo, "is geen gewoon bestand"),
            "huge": (huge, "is te groot"),
            "around the world": (world, "is beschadigd (regel"),
        }
        for name, (make, said) in cases.items():
            for args in ((self.de_bilt, "--van", "2024-06-01", "--tot", "2024-06-02", "--kaart"),
                         ("--verwachting", "--raster", "10", "--dagen", "1", "--kaart")):
                with self.subTest(case=name, mode=args[0]):
                    shutil.rmtree(self.folder)
                    os.makedirs(self.folder)
                    program, path = self.installed_with(make)
                    picture = self.path("kaart.png")
                    done = subprocess.run([program, *args, "--plaatje", picture, "-o", self.path("uit.csv")],
                                          capture_output=True, timeout=60, env=self.environment,
                                          preexec_fn=limited)
                    self.assertEqual(done.returncode, 1, done.stderr.decode())
                    self.assertIn("de kaart van Nederland (%s) %s" % (path, said), done.stderr.decode())
                    self.assertIn("installeer het programma opnieuw", done.stderr.decode())
                    self.assertNotIn("terminate", done.stderr.decode())
                    self.assertFalse(os.path.exists(picture))
                    self.assertFalse(os.path.exists(self.path("uit.csv")))


if __name__ == "__main__":
    PROGRAM, DATA = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
