"""End-to-end tests of dagwaarde-reeks as Dutch users use it: the CSV for a
Dutch spreadsheet, read back as a spreadsheet reads it.

Usage: reeks_habits_test.py PATH_TO_DAGWAARDE_REEKS PATH_TO_TESTS_DATA
"""
import csv
import io
import os
import subprocess
import sys
import unittest

PROGRAM = None
DATA = None


def run(*args):
    done = subprocess.run([PROGRAM, *args], capture_output=True, timeout=120)
    assert done.returncode == 0, done.stderr
    return done.stdout.decode()


class Spreadsheet(unittest.TestCase):
    def test_every_csv_reads_back_in_a_dutch_spreadsheet(self):
        de_bilt = os.path.join(DATA, "uurgeg_260_2021-2030.zip")
        for args in ((de_bilt, "--versie", "alle", "--van", "2024-06-01", "--tot", "2024-06-30"),
                     (de_bilt, "--overzicht", "seizoen", "--versie", "alle"),
                     ("--stations",)):
            with self.subTest(args=args):
                plain = list(csv.reader(io.StringIO(run(*args))))
                text = run(*args, "--rekenblad")
                self.assertNotIn(",", text.splitlines()[0])  # the header: ";" only
                spreadsheet = list(csv.reader(io.StringIO(text), delimiter=";"))
                self.assertEqual(len(spreadsheet), len(plain))
                decimals = 0
                for plain_row, sheet_row in zip(plain, spreadsheet):
                    self.assertEqual(len(sheet_row), len(plain_row))
                    for plain_field, sheet_field in zip(plain_row, sheet_row):
                        if "." in plain_field and plain_field.replace(".", "", 1).lstrip("-").isdigit():
                            decimals += 1
                            self.assertEqual(sheet_field, plain_field.replace(".", ","))
                        else:
                            self.assertEqual(sheet_field, plain_field)
                if args[0] != de_bilt or "--overzicht" in args:
                    self.assertGreater(decimals, 0)  # means, latitudes: the case that matters


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    DATA = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
