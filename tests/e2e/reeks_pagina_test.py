"""dagwaarde-reeks --pagina against the local stand-ins: the page is made of
the runs a user could make by hand and asks no more than they would; it is
put in place whole or not at all (a failing run, a killed run, two runs at
once), pictures it no longer uses go, and its folder is checked as an
output is. The page in a real browser: pagina_browser_test.py.

Usage: reeks_pagina_test.py PATH_TO_DAGWAARDE_REEKS PATH_TO_TESTS_DATA
"""
import datetime
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import pagina_harness as harness

PROGRAM = None
DATA = None


class Pagina(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.services = harness.Services(DATA)
        cls.shared = tempfile.mkdtemp(prefix="dagwaarde-pagina-")
        cls.env = harness.environment(cls.services, cls.shared)
        harness.log_mornings(PROGRAM, cls.services, cls.env)

    @classmethod
    def tearDownClass(cls):
        cls.services.close()
        shutil.rmtree(cls.shared)

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dagwaarde-pagina-map-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.page = os.path.join(self.folder, "pagina")
        self.services.forecast.mode = "data"

    def make(self, *where, env=None, page=None, **options):
        return harness.run(PROGRAM, self.services, env or self.env, "--pagina", page or self.page,
                           *(where or ("--station", "260")), **options)

    def assertMade(self, done):
        self.assertEqual(done.returncode, 0, done.stderr.decode())

    def pictures_of(self, page):
        with open(os.path.join(page, "index.html"), encoding="utf-8") as html:
            return re.findall(r'<img src="([^"]+)"', html.read())

    def assertWhole(self, page):
        """index.html and every picture it shows are there, and no more."""
        pictures = self.pictures_of(page)
        self.assertTrue(pictures)
        for picture in pictures:
            self.assertTrue(os.path.getsize(os.path.join(page, picture)) > 0, picture)
        shown = {picture for picture in os.listdir(page) if picture.endswith(".png")}
        self.assertEqual(shown, set(pictures))

    def test_the_parts_are_the_runs_a_user_makes_by_hand(self):
        self.assertMade(self.make("--station", "260", "--plaats", harness.MARKUP_POSTCODE))
        today = harness.NOW.date()
        year = ["--van", str(today - datetime.timedelta(days=365)), "--tot", str(today - datetime.timedelta(days=1))]
        by_hand = {
            "verwachting-1.csv": ["--verwachting", "--station", "260"],
            "kansen-2.csv": ["--kansen", "--plaats", harness.MARKUP_POSTCODE],
            "waargenomen-1.csv": ["--ophalen", "--station", "260", "--van", str(today - datetime.timedelta(days=30)),
                                  "--tot", str(today - datetime.timedelta(days=1))],
            "toets-1.csv": ["--toets", "--kansen", "--station", "260", *year],
            "toets-dagen-2.csv": ["--toets", "--kansen", "--per-dag", "--plaats", harness.MARKUP_POSTCODE, *year],
            "land.csv": ["--verwachting", "--raster", "10", "--van", str(today),
                         "--tot", str(today + datetime.timedelta(days=1))],
            "weekend.csv": ["--verwachting", "--raster", "10", "--weekend"],
        }
        for part, arguments in by_hand.items():
            done = harness.run(PROGRAM, self.services, self.env, *arguments)
            self.assertEqual(done.returncode, 0, done.stderr.decode())
            with open(os.path.join(self.page, part), "rb") as made:
                self.assertEqual(made.read(), done.stdout, part)
        # The place observed at its nearest station, said with its distance.
        with open(os.path.join(self.page, "index.html"), encoding="utf-8") as page:
            text = html.unescape(page.read())
        self.assertIn("station De Bilt (260), 1 km van " + harness.MARKUP_POSTCODE + " (" + harness.MARKUP + ")",
                      text)
        # A place asked by its name or postcode names the gazetteer among the sources.
        self.assertIn("<li>Plaatsnamen: GeoNames (CC BY 4.0).</li>", text)

    def test_a_page_asks_no_more_than_its_runs_one_by_one(self):
        self.services.clear()
        env = harness.environment(self.services, self.folder, cache="eigen-cache")
        self.assertMade(self.make("--station", "260", "--plaats", harness.MARKUP_POSTCODE, env=env))
        page = self.services.counted()
        self.services.clear()
        env = harness.environment(self.services, self.folder, cache="los-cache")
        today = harness.NOW.date()
        scratch = os.path.join(self.folder, "los")
        os.mkdir(scratch)
        for n, where in enumerate((("--station", "260"), ("--plaats", harness.MARKUP_POSTCODE)), 1):
            year = ["--van", str(today - datetime.timedelta(days=365)), "--tot", str(today - datetime.timedelta(days=1))]
            for arguments in (["--verwachting", *where], ["--kansen", *where], ["--toets", "--kansen", *where, *year],
                              ["--toets", "--kansen", "--per-dag", *where, *year],
                              ["--ophalen", "--station", "260", "--van", str(today - datetime.timedelta(days=30)),
                               "--tot", str(today - datetime.timedelta(days=1))]):
                harness.run(PROGRAM, self.services, env, *arguments, "--plaatje", os.path.join(scratch, "p.png"))
        for arguments in (["--van", str(today), "--tot", str(today + datetime.timedelta(days=1))], ["--weekend"]):
            harness.run(PROGRAM, self.services, env, "--verwachting", "--raster", "10", "--kaart", *arguments,
                        "--plaatje", os.path.join(scratch, "p.png"))
        one_by_one = self.services.counted()
        for service, count in page.items():
            self.assertLessEqual(count, one_by_one[service], (service, page, one_by_one))
        # Within the hour, a new page asks the forecast nothing again.
        self.services.clear()
        self.assertMade(self.make("--station", "260", "--plaats", harness.MARKUP_POSTCODE,
                                  env=harness.environment(self.services, self.folder, cache="eigen-cache")))
        self.assertEqual(self.services.counted()["verwachting"], 0)

    def test_a_failing_run_leaves_the_previous_page_as_it_was(self):
        self.assertMade(self.make())
        before = harness.fingerprint(self.page)
        self.services.forecast.mode = "status500"
        fresh = harness.environment(self.services, self.folder, cache="lege-cache")
        done = self.make(env=fresh)
        self.assertEqual(done.returncode, 1)
        said = done.stderr.decode()
        self.assertIn("Open-Meteo antwoordde met", said)
        self.assertIn("dagwaarde-reeks: de pagina is niet gemaakt; " + self.page + " is gebleven zoals ze was", said)
        self.assertEqual(harness.fingerprint(self.page), before)
        self.assertEqual(harness.leftovers(self.page), [])

    def test_a_run_killed_while_it_writes_leaves_the_previous_page_whole(self):
        self.assertMade(self.make())
        before = harness.fingerprint(self.page)
        # A fresh cache, so that the run takes its time asking.
        fresh = harness.environment(self.services, self.folder, cache="trage-cache")
        self.services.ensemble.model_run = harness.model_run(harness.NOW)
        running = subprocess.Popen([PROGRAM, "--pagina", self.page, "--station", "260"], env=fresh,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and running.poll() is None:
            aside = harness.leftovers(self.page)
            if aside and "kansen-1.png" in os.listdir(os.path.join(self.folder, aside[0])):
                break
            time.sleep(0.01)
        self.assertIsNone(running.poll(), "the run ended before it could be killed")
        running.kill()
        running.wait()
        self.assertEqual(harness.fingerprint(self.page), before)
        self.assertWhole(self.page)
        # The next run makes its page and takes away what the killed one left.
        self.assertMade(self.make())
        self.assertWhole(self.page)
        self.assertEqual(harness.leftovers(self.page), [])

    def test_two_runs_at_once_leave_one_whole_page(self):
        self.assertMade(self.make())
        self.services.ensemble.model_run = harness.model_run(harness.NOW)
        runs = [subprocess.Popen([PROGRAM, "--pagina", self.page, *where], env=self.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                for where in (("--station", "260"), ("--station", "260", "--plaats", harness.MARKUP_POSTCODE))]
        for running in runs:
            _, said = running.communicate(timeout=300)
            self.assertEqual(running.returncode, 0, said.decode())
        self.assertWhole(self.page)
        self.assertEqual(harness.leftovers(self.page), [])

    def test_pictures_the_new_page_no_longer_shows_are_removed(self):
        self.assertMade(self.make("--station", "260", "--plaats", harness.MARKUP_POSTCODE))
        self.assertIn("verwachting-2.png", os.listdir(self.page))
        self.assertMade(self.make("--station", "260"))
        self.assertNotIn("verwachting-2.png", os.listdir(self.page))
        with open(os.path.join(self.page, "index.html"), encoding="utf-8") as page:
            self.assertNotIn("GeoNames", page.read())
        self.assertWhole(self.page)

    def test_a_link_to_the_page_is_followed(self):
        target = os.path.join(self.folder, "echt")
        os.symlink("echt", self.page)
        self.assertMade(self.make())
        self.assertTrue(os.path.islink(self.page))
        self.assertWhole(target)

    def test_the_folder_is_checked_as_an_output_is(self):
        log = os.path.join(self.shared, "gegevens", "dagwaarde", "kansen")
        self.assertTrue(os.path.isdir(log))
        foreign = os.path.join(self.folder, "van-iemand")
        os.mkdir(foreign)
        with open(os.path.join(foreign, "brief.txt"), "w") as letter:
            letter.write("niet weggooien\n")
        a_file = os.path.join(self.folder, "bestand")
        with open(a_file, "w") as plain:
            plain.write("tekst\n")
        cases = [
            (foreign, "die map is niet leeg en geen pagina van dagwaarde-reeks; kies een lege of nieuwe map"),
            (a_file, "geen map (de pagina is een map met index.html en haar plaatjes)"),
            (log, "het logboek van de kansen staat erin; kies een andere map"),
            (os.path.dirname(log), "het logboek van de kansen staat erin; kies een andere map"),
            ("/dev/null", "geen map (de pagina is een map met index.html en haar plaatjes)"),
            (os.path.join(self.folder, "weg", "pagina"), "de map erboven is er niet"),
        ]
        for page, reason in cases:
            before = harness.fingerprint(os.path.dirname(page))
            done = self.make(page=page)
            self.assertEqual(done.returncode, 2, (page, done.stderr.decode()))
            self.assertIn("dagwaarde-reeks: '" + page + "': " + reason, done.stderr.decode())
            self.assertEqual(harness.fingerprint(os.path.dirname(page)), before, page)
        self.assertTrue(os.path.isfile(os.path.join(foreign, "brief.txt")))

    def test_what_does_not_go_with_a_page_is_a_usage_error(self):
        cases = [
            (("--station", "260", "--kaart"), "--pagina gaat niet samen met --kaart"),
            (("--station", "260", "-o", "x.csv"), "--pagina gaat niet samen met --uitvoer"),
            (("--station", "alle"), "--pagina toont de stations die je noemt, niet alle"),
            (("--versie", "wol"), "--pagina hoort bij --station of --plaats: voor welke plaatsen?"),
            (tuple(a for n in range(11) for a in ("--station", str(240 + n))),
             "--pagina toont hoogstens 10 stations en plaatsen"),
        ]
        for where, message in cases:
            done = self.make(*where)
            self.assertEqual(done.returncode, 2, where)
            self.assertIn("dagwaarde-reeks: " + message, done.stderr.decode())
            self.assertFalse(os.path.exists(self.page))


if __name__ == "__main__":
    PROGRAM, DATA = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
