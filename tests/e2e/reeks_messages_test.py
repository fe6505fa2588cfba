"""End-to-end tests of what dagwaarde-reeks tells its users: every failing
or thin run says in Dutch what it is about, in one line each, with no
English word; --station alle; a KNMI daily file is recognised.

Usage: reeks_messages_test.py PATH_TO_DAGWAARDE_REEKS PATH_TO_TESTS_DATA
"""
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None
DATA = None

# Words that give an English message away (none of them is Dutch).
ENGLISH = re.compile(r"\b(the|error|file|cannot|can't|failed|invalid|missing|no such|not found|"
                     r"unknown|denied|warning|usage|expected|directory|write|read)\b",
                     re.IGNORECASE)


def in_days(count):
    """The day `count` days after today (UT), as the command line writes it."""
    return (datetime.datetime.now(datetime.timezone.utc).date() + datetime.timedelta(days=count)).isoformat()


class Messages(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dagwaarde-meldingen-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.de_bilt = os.path.join(DATA, "uurgeg_260_2021-2030.zip")
        self.woensdrecht = os.path.join(DATA, "uurgeg_340_20210210.txt")
        self.daily = os.path.join(DATA, "etmgeg_260_fragment.txt")

    def run_program(self, *args):
        environment = dict(os.environ, LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8")
        return subprocess.run([PROGRAM, *args], capture_output=True, timeout=60, env=environment)

    def test_failing_and_thin_runs_say_what_they_are_about_in_dutch(self):
        missing = os.path.join(self.folder, "weg.txt")
        # KNMI's download page saved instead of the file behind its link.
        self.page = os.path.join(self.folder, "uurgeg_260_2021-2030.zip")
        with open(self.page, "w") as page:
            page.write("<!DOCTYPE html>\n<html lang=\"nl\"><head><title>KNMI Data Platform</title></head>\n"
                       "<body><a href=\"uurgeg_260_2021-2030.zip\">uurgeg_260_2021-2030.zip</a></body></html>\n")
        cases = [
            # (arguments, exit status, what the message must name)
            ((missing,), 1, missing + ": kan niet openen: bestand of map bestaat niet"),
            ((self.daily,), 1, "daggegevens"),
            ((self.page,), 1, self.page + ": dit is een webpagina (HTML), geen uurgegevens van het KNMI"),
            ((self.folder,), 1, self.folder),
            ((self.de_bilt, "--station", "999"), 1,
             "station 999 komt in de invoer niet voor; niets geschreven"),
            ((self.de_bilt, "--station", "380", "--station", "260", "--van", "2025-05-26"), 0,
             "station 380 komt in de invoer niet voor"),
            ((self.de_bilt, "--van", "2020-12-30", "--tot", "2021-01-01"), 0,
             "station 260 (De Bilt): geen gegevens op 2 dagen (2020-12-30 t/m 2020-12-31)"),
            ((self.de_bilt, "--van", "2025-05-26", "--tot", "2025-05-28"), 0,
             "station 260 (De Bilt): geen gegevens op 2 dagen (2025-05-27 t/m 2025-05-28)"),
            ((self.de_bilt, "--versie", "vandaag"), 2, "onbekende versie 'vandaag'"),
            ((self.de_bilt, "--tijd"), 2, "onbekende optie '--tijd'"),
            ((self.de_bilt, "--van"), 2, "waarde ontbreekt bij '--van'"),
            # An option with a fixed set of values names them.
            ((self.de_bilt, "--versie"), 2, "waarde ontbreekt bij '--versie' (nmb, wol, zon, alle)"),
            ((self.de_bilt, "--streng=ja"), 2, "'--streng' neemt geen waarde"),
            ((self.de_bilt, "--van", "2024-13-01"), 2, "ongeldige datum '2024-13-01' bij --van"),
            ((self.de_bilt, "--station", "Rott"), 2,
             "bedoel je Rotterdam Geulhaven (343), Rotterdam (344)?"),
            ((self.de_bilt, "--station", "Bilt", "--van", "2025-05-26"), 0,
             "station 'Bilt' opgevat als De Bilt (260)"),
            ((self.de_bilt, "-o", os.path.join(self.folder, "geen", "map.csv")), 2,
             "kan niet schrijven"),
            (("--verwachting", "--station", "260", "--dagen", "17"), 2, "--dagen is 1 t/m 16"),
            # What leads on: the option that would do, the station to use.
            (("--verwachting", "--station", "260", "--van", in_days(8)), 2,
             "--van ligt buiten de dagen van de verwachting (%s t/m %s); met --dagen 9 komt die dag erbij "
             "(nu 7, hoogstens 16)" % (in_days(0), in_days(6))),
            (("--kansen", "--station", "260", "--tot", in_days(12)), 2, "--dagen reikt hoogstens 10 dagen vooruit"),
            (("--verwachting", "--station", "Zandvoort"), 2,
             "een plaats die geen KNMI-station is, geef je bij --verwachting en --kansen met --plaats, bv. "
             "--plaats \"Zandvoort\""),
            (("--toets", "--plaats", "52.37,4.90"), 2,
             "de verwachting toetst het aan een KNMI-station: bij 52.37,4.90 is dat Schiphol (240), 9 km weg: "
             "--toets --station 240"),
            (("--verwachting", "--plaats", "52.37,4.90", "--plaats", "52.10,5.18", "--plaatje",
              os.path.join(self.folder, "p.png")), 2, "een plaatje toont één plaats of station"),
            (("--verwachting", "--raster", "10.5"), 2, "niet '10.5' (een heel getal)"),
            ((self.woensdrecht, "--versie", "wol", "--streng"), 1,
             ":41: kolom N: waarde 10 ligt buiten 0 t/m 9"),
        ]
        for args, status, named in cases:
            with self.subTest(args=args):
                done = self.run_program(*args)
                said = done.stderr.decode("utf-8")
                self.assertEqual(done.returncode, status, said)
                self.assertIn(named, said)
                for line in said.splitlines():
                    self.assertTrue(line.startswith("dagwaarde-reeks: ") or line.startswith("Zie "),
                                    line)
                    without_names = line.replace(missing, "").replace(self.folder, "")
                    self.assertIsNone(ENGLISH.search(without_names), line)
                    if line.startswith("dagwaarde-reeks: "):  # a message, not the pointer to --help
                        self.assertFalse(line.rstrip().endswith("."), line)

    def test_a_station_whose_table_gives_no_place_is_named_off_the_map(self):
        # A station KNMI's list does not know, whose file's table gives it
        # degrees no place has: its name is kept, and said as the station
        # that is not on the map.
        with open(self.woensdrecht, encoding="latin-1") as source:
            lines = source.read().splitlines()
        column = next(i for i, line in enumerate(lines) if line.startswith("# STN,YYYYMMDD"))
        table = ["# STN         LON(east)   LAT(north)     ALT(m)  NAME",
                 "# 996:         999.000     999.000       0.00  Nergenshuizen", "# "]
        data = [line.replace("  340,", "  996,", 1) for line in lines[column + 1:]]
        nowhere = os.path.join(self.folder, "uurgeg_996_nergens.txt")
        with open(nowhere, "w", encoding="latin-1") as record:
            record.write("\n".join(lines[:column] + table + [lines[column]] + data) + "\n")
        done = self.run_program(self.de_bilt, nowhere, "--station", "alle", "--van", "2021-02-10",
                                "--tot", "2021-02-10", "--kaart", "--plaatje", os.path.join(self.folder, "k.png"),
                                "-o", os.devnull)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertIn("dagwaarde-reeks: niet op de kaart (plek onbekend of buiten Nederland): Nergenshuizen\n",
                      done.stderr.decode())
        # Without a place it has no day length either: the sunshine version
        # says what it lacks.
        sunny = self.run_program(nowhere, "--versie", "zon")
        self.assertEqual(sunny.returncode, 0, sunny.stderr.decode())
        self.assertIn("coördinaten van station 996", sunny.stdout.decode())

    def test_station_alle_takes_every_station_of_the_input(self):
        two = os.path.join(self.folder, "twee.txt")
        with open(self.woensdrecht, encoding="latin-1") as text:
            woensdrecht = text.read()
        header, _, lines = woensdrecht.partition("# STN,YYYYMMDD")
        column_line, _, data = lines.partition("\n")
        other = data.replace("  340,", "  350,")
        with open(two, "w", encoding="latin-1") as out:
            out.write(header + "# STN,YYYYMMDD" + column_line + "\n" + data + other)
        every = self.run_program(two, "--station", "alle")
        self.assertEqual(every.returncode, 0, every.stderr.decode())
        self.assertEqual([row.split(",")[0] for row in every.stdout.decode().splitlines()[1:]],
                         ["340", "350"])
        self.assertEqual(every.stdout, self.run_program(two).stdout)
        picture = self.run_program(two, "--station", "alle", "--plaatje",
                                   os.path.join(self.folder, "k.png"))
        self.assertEqual(picture.returncode, 2)
        self.assertIn("een plaatje toont één station", picture.stderr.decode())

    def test_a_daily_file_is_named_as_such_and_where_hourly_data_are(self):
        done = self.run_program(self.daily)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, b"")
        said = done.stderr.decode()
        self.assertIn("dit zijn daggegevens van het KNMI", said)
        self.assertIn("uurgegevens nodig (uurgeg_", said)
        self.assertIn("--ophalen", said)


if __name__ == "__main__":
    PROGRAM, DATA = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
