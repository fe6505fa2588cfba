"""dagwaarde-reeks's help, manual page and bash completion, which are made
from one table of options and must say the same; and the options that
answer at once (--stations, --version, station names).

Usage: reeks_docs_test.py PATH_TO_DAGWAARDE_REEKS MAN_PAGE BASH_COMPLETION PATH_TO_TESTS_DATA
"""
import csv
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None
MAN_PAGE = None
DATA = None
COMPLETION = None
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"


def run(*args):
    return subprocess.run([PROGRAM, *args], capture_output=True, timeout=30)


class Documentation(unittest.TestCase):
    def test_every_option_of_the_help_is_in_the_manual_page(self):
        help_text = run("--help").stdout.decode()
        options = sorted(set(re.findall(r"(?m)^  (?:-\w, )?(--[\w-]+)", help_text)))
        self.assertIn("--versie", options)
        self.assertIn("--stations", options)
        page = subprocess.run(["man", "--warnings", "-l", MAN_PAGE], capture_output=True,
                              env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"), timeout=30)
        self.assertEqual(page.returncode, 0, page.stderr)
        self.assertEqual(page.stderr, b"", "groff warns about the page")
        text = page.stdout.decode()
        for option in options:
            with self.subTest(option=option):
                self.assertRegex(text, r"(?m)^\s+(-\w, )?%s\b" % re.escape(option))
        for section in ("NAAM", "OPTIES", "CSV-KOLOMMEN", "ONTBREKEND EN ONGELDIG", "CACHE",
                        "AFSLUITSTATUS", "OMGEVING", "BESTANDEN", "VOORBEELDEN"):
            self.assertIn("\n" + section + "\n", text)

    def test_the_manual_page_names_every_column_and_the_synopsis_of_the_help(self):
        page = subprocess.run(["man", "-l", MAN_PAGE], capture_output=True,
                              env=dict(os.environ, MANWIDTH="200", LC_ALL="C.UTF-8"), timeout=30)
        text = page.stdout.decode()
        record = os.path.join(DATA, "uurgeg_340_20210210.txt")
        for args in ([record], [record, "--overzicht", "jaar"]):
            header = run(*args).stdout.decode().splitlines()[0]
            for column in header.split(","):
                with self.subTest(column=column):
                    self.assertRegex(text, r"(?m)^\s+(\w+, )*%s\b" % column)
        usage = re.search(r"Gebruik: (.*)", run("--help").stdout.decode()).group(1)
        self.assertIn("\n       " + usage + "\n", text)

    def complete(self, line, folder=None):
        """The words bash offers for the last word of `line`."""
        words = line.split(" ")
        script = ("source %s\nsource %s\n"
                  "COMP_LINE=%s; COMP_POINT=${#COMP_LINE}\n"
                  "COMP_WORDS=(%s); COMP_CWORD=%d\n"
                  "_dagwaarde_reeks %s %s %s\n"
                  'printf "%%s\\n" "${COMPREPLY[@]}"\n') % (
            BASH_COMPLETION, COMPLETION, shlex_quote(line),
            " ".join(shlex_quote(word) for word in words), len(words) - 1,
            shlex_quote(PROGRAM), shlex_quote(words[-1]),
            shlex_quote(words[-2] if len(words) > 1 else ""))
        done = subprocess.run(["bash", "-c", script], capture_output=True, timeout=30, cwd=folder)
        self.assertEqual(done.returncode, 0, done.stderr)
        return sorted(word for word in done.stdout.decode().split("\n") if word)

    def test_bash_completes_options_variants_stations_and_records(self):
        self.assertEqual(self.complete("dagwaarde-reeks --versie "), ["alle", "nmb", "wol", "zon"])
        self.assertEqual(self.complete("dagwaarde-reeks --vers"), ["--versie", "--version"])
        self.assertIn("--plaatje", self.complete("dagwaarde-reeks --"))
        stations = self.complete("dagwaarde-reeks --station ")
        self.assertIn("260", stations)
        self.assertIn("DeBilt", stations)
        self.assertEqual(self.complete("dagwaarde-reeks --station Vli"), ["Vlieland", "Vlissingen"])
        folder = tempfile.mkdtemp(prefix="dagwaarde-tab-")
        self.addCleanup(shutil.rmtree, folder)
        for name in ("uurgeg_260.zip", "uurgeg_340.txt", "kalender.png", "notities.md"):
            open(os.path.join(folder, name), "w").close()
        os.mkdir(os.path.join(folder, "oud"))
        self.assertEqual(self.complete("dagwaarde-reeks ", folder),
                         ["oud", "uurgeg_260.zip", "uurgeg_340.txt"])
        self.assertIn("kalender.png", self.complete("dagwaarde-reeks --plaatje ", folder))

    def test_stations_lists_the_built_in_stations_as_csv(self):
        done = run("--stations")
        self.assertEqual(done.returncode, 0)
        rows = list(csv.DictReader(io.StringIO(done.stdout.decode())))
        self.assertEqual(list(rows[0]), ["station", "naam", "breedte", "lengte", "nmb", "wol", "zon"])
        by_number = {row["station"]: row for row in rows}
        self.assertEqual(by_number["260"], {"station": "260", "naam": "De Bilt", "breedte": "52.100",
                                            "lengte": "5.180", "nmb": "ja", "wol": "ja", "zon": "ja"})
        # Only wind; fog but no cloud cover; no sunshine.
        for number, name, can in (("209", "IJmond", "nee nee nee"), ("249", "Berkhout", "nee nee ja"),
                                  ("340", "Woensdrecht", "ja ja nee"),
                                  ("229", "Texelhors", "nee nee nee")):
            row = by_number[number]
            self.assertEqual((row["naam"], " ".join((row["nmb"], row["wol"], row["zon"]))), (name, can))
        self.assertGreater(len(rows), 40)

    def test_version_and_station_names(self):
        self.assertEqual(run("--version").stdout, b"dagwaarde-reeks 1.0.0\n")
        for name, status, said in (("Vlis", 1, "station 'Vlis' opgevat als Vlissingen (310)"),
                                   ("Vli", 2, "Vlieland (242), Vlissingen (310)"),
                                   ("xyz", 2, "onbekend station 'xyz'")):
            with self.subTest(name=name):
                done = run("--station", name, "-")
                self.assertEqual(done.returncode, status)
                self.assertIn(said, done.stderr.decode())


def shlex_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    MAN_PAGE = os.path.abspath(sys.argv.pop(1))
    COMPLETION = os.path.abspath(sys.argv.pop(1))
    DATA = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
