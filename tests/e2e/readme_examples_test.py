"""Runs every example of the README that starts with "$ " as written, from
the project's root, and compares what it prints (standard output and
standard error, in order) with the lines shown under it. Fetching goes to
the local stand-ins for KNMI's service and Open-Meteo's Single Runs and
Ensemble APIs, which answer from KNMI's own De Bilt file, as the README
says, and for its geocoding API; the --kansen example was made on 12 June
2026.

Usage: readme_examples_test.py PATH_TO_DAGWAARDE_REEKS PROJECT_ROOT
"""
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import ensemble_stand_in
import geocoding_stand_in
import knmi_stand_in
import single_runs_stand_in

PROGRAM = None
ROOT = None


def examples(text):
    """(command, expected lines) for each "$ " line and the lines under it."""
    lines = text.splitlines()
    found = []
    for i, line in enumerate(lines):
        match = re.match(r"^(\s+)\$ (.*)$", line)
        if not match:
            continue
        indent, command = match.groups()
        shown = []
        for following in lines[i + 1:]:
            # A line of the indent alone is an empty line of the output.
            if not following.startswith(indent) or (not following.strip() and following != indent):
                break
            shown.append(following[len(indent):])
        found.append((command, shown))
    return found


class ReadmeExamples(unittest.TestCase):
    def test_the_cron_line_runs_once_a_morning_after_seven_ut_all_year(self):
        # cron counts in the computer's time: in the Netherlands 07:30 UT is
        # 08:30 in winter and 09:30 in summer. The line starts at the hours
        # it lists and goes on only where the hour in UT is the one it
        # names; each day of the year that is once, after 07:00 UT.
        import zoneinfo
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as readme:
            [line] = [line.strip() for line in readme if "* * * " in line]
        match = re.match(r'^(\d+) ([\d,]+) \* \* \* \[ "\$\(date -u \+\\%H\)" = (\d\d) \] && '
                         r'dagwaarde-reeks --kansen ', line)
        self.assertIsNotNone(match, line)
        minute, hours, utc_hour = int(match[1]), [int(h) for h in match[2].split(",")], int(match[3])
        amsterdam = zoneinfo.ZoneInfo("Europe/Amsterdam")
        for day in (datetime.date(2027, 1, 1), datetime.date(2027, 7, 1), datetime.date(2027, 3, 28),
                    datetime.date(2027, 10, 31)):
            starts = [datetime.datetime(day.year, day.month, day.day, hour, minute, tzinfo=amsterdam)
                      .astimezone(datetime.timezone.utc) for hour in hours]
            runs = [start for start in starts if start.hour == utc_hour]
            self.assertEqual(len(runs), 1, (day, starts))
            self.assertGreaterEqual(runs[0].time(), datetime.time(7, 0), day)
        with open(os.path.join(ROOT, "data", "dagwaarde-kansen@.timer")) as timer:
            self.assertIn("OnCalendar=*-*-* %02d:00:00 UTC" % utc_hour, timer.read())

    def test_every_example_prints_what_the_readme_shows(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as readme:
            found = examples(readme.read())
        self.assertGreaterEqual(len(found), 5)
        stand_in = knmi_stand_in.StandIn(os.path.join(ROOT, "tests", "data",
                                                      "uurgeg_260_2021-2030.zip"))
        self.addCleanup(stand_in.close)
        runs = single_runs_stand_in.StandIn(os.path.join(ROOT, "tests", "data",
                                                         "uurgeg_260_2021-2030.zip"))
        self.addCleanup(runs.close)
        # The --toets example asks a month of 2026, which the archive of the
        # KNMI model's runs holds (from April 2026 on); the stand-ins answer
        # it with the real hours of 2024.
        for server in (stand_in, runs):
            server.years_back = 2
        runs.archive_start = "2026-04-01"
        ensemble = ensemble_stand_in.StandIn(os.path.join(ROOT, "tests", "data",
                                                          "uurgeg_260_2021-2030.zip"))
        self.addCleanup(ensemble.close)
        ensemble.model_run = datetime.datetime(2026, 6, 12, 0, 0)
        cache = tempfile.mkdtemp(prefix="dagwaarde-readme-")
        self.addCleanup(shutil.rmtree, cache)
        places = geocoding_stand_in.StandIn()
        self.addCleanup(places.close)
        environment = dict(os.environ,
                           PATH=os.path.dirname(PROGRAM) + os.pathsep + os.environ["PATH"],
                           XDG_CACHE_HOME=cache, XDG_DATA_HOME=cache,
                           DAGWAARDE_KNMI_URL=stand_in.url, DAGWAARDE_TOETS_URL=runs.url,
                           DAGWAARDE_KANSEN_URL=ensemble.url, DAGWAARDE_PLAATSEN_URL=places.url,
                           DAGWAARDE_KNMI_PAUSE="0")
        for command, shown in found:
            with self.subTest(command=command):
                # The odds are of the day the example was made.
                now = {"DAGWAARDE_NU": "2026-06-12T06:00Z"} if "--kansen" in command else {}
                done = subprocess.run(["bash", "-o", "pipefail", "-c", command + " 2>&1"],
                                      cwd=ROOT, env=dict(environment, **now), capture_output=True,
                                      timeout=120)
                printed = done.stdout.decode("utf-8").splitlines()
                self.assertEqual(printed, shown)


if __name__ == "__main__":
    PROGRAM, ROOT = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
