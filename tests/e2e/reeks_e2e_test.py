"""End-to-end tests of dagwaarde-reeks, the program, on small hourly records
made here: the rows it writes for every variant, the input forms (plain,
.zip, standard input), the options, the errors and exit statuses, and the
output file written whole or not at all, also when interrupted.

Usage: reeks_e2e_test.py PATH_TO_DAGWAARDE_REEKS
"""
import datetime
import io
import os
import pty
import struct
import xml.dom.minidom
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

import terminal_reading

PROGRAM = None
HEADER = ("# BRON: KONINKLIJK NEDERLANDS METEOROLOGISCH INSTITUUT (KNMI)\n"
          "# STN         LON(east)   LAT(north)  ALT(m)      NAME\n"
          "# 260:         5.180       52.100       1.90  De Bilt\n"
          "# 380:         5.762       50.906     114.30  Maastricht\n"
          "# \n"
          "# STN,YYYYMMDD,   HH,   FH,   DR,   RH,    N,    M,   SQ\n")


def hour_line(station, date, hour, wind, rain, amount, cloud, fog, sun):
    return "%5d,%s,%5d,%5s,%5s,%5s,%5s,%5s,%5s\n" % (
        station, date, hour, wind, rain, amount, cloud, fog, sun)


def make_record():
    """De Bilt on 21 June 2024 (a whole day) and 22 June (cut off after block
    8); Maastricht on 21 June, whose block 12 lacks its wind."""
    lines = []
    for hour in range(1, 25):
        cloud = 4 if hour < 12 else 8
        rain = 5 if hour in (13, 14) else 0
        lines.append(hour_line(260, "20240621", hour, 60, rain, 1, cloud, int(hour == 7),
                               10 if 8 <= hour <= 15 else 0))
    for hour in range(1, 9):
        lines.append(hour_line(260, "20240622", hour, 60, 0, 0, 4, 0, 0))
    for hour in range(1, 25):
        lines.append(hour_line(380, "20240621", hour, "" if hour == 12 else 20, "", -1 if hour == 9 else 0,
                               0, 0, 5))
    return HEADER + "".join(lines)


EXPECTED_ALL = (
    "station,datum,versie,nbw,wind,neerslag,mist,dagwaarde,ontbreekt,"
    "aftrek_nbw,aftrek_wind,aftrek_neerslag,aftrek_mist\n"
    # NMB: cloud (4+4+8+8)/4 = 6, wind 60 = Bft 4, rain in 2 blocks, fog 1.
    # Cloud above 0.5 and 4.5, wind above 2.1 and 3.1, rain above 0.9.
    "260,2024-06-21,nmb,6,4,2,1,5,,2,2,1,0\n"
    # Weer Online: cloud 76/12 = 6.3, rain 10 tenths = 60 minutes; fog
    # above 0.9 costs a point here.
    "260,2024-06-21,wol,6,4,60,1,4,,2,2,1,1\n"
    # Sunshine: 8 hours of a 16.8-hour day = 48%, below 87.
    "260,2024-06-21,zon,48,4,2,1,6,,1,2,1,0\n"
    "260,2024-06-22,nmb,,,,,,N uur 10 14 18; FH uur 9-18; DR en RH uur 9-18; M uur 9-18,,,,\n"
    "260,2024-06-22,wol,,,,,,N uur 9-18; FH uur 9-18; DR uur 9-18; M uur 9-18,,,,\n"
    "260,2024-06-22,zon,,,,,,SQ uur 9-24; FH uur 9-18; DR en RH uur 9-18; M uur 9-18,,,,\n"
    # Maastricht: no DR at all; RH -1 (a trace) in block 9 counts as rain.
    "380,2024-06-21,nmb,0,,1,0,,FH uur 12,,,,\n"
    "380,2024-06-21,wol,0,,,0,,FH uur 12; DR uur 7-18,,,,\n"
    "380,2024-06-21,zon,73,,1,0,,FH uur 12,,,,\n")


def only(rows, keep):
    """The header and the rows for which keep(row) holds."""
    lines = rows.splitlines(keepends=True)
    return lines[0] + "".join(line for line in lines[1:] if keep(line))


def of_variant(variant):
    return only(EXPECTED_ALL, lambda row: row.split(",")[2] == variant)


def starting(prefix):
    return only(EXPECTED_ALL, lambda row: row.startswith(prefix))


class ReeksEndToEnd(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dagwaarde-reeks-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.record = self.write("uurgeg.txt", make_record())

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as out:
            out.write(text.encode("latin-1") if isinstance(text, str) else text)
        return path

    def run_program(self, *args, stdin=None):
        return subprocess.run([PROGRAM, *args], input=stdin, capture_output=True, timeout=30)

    def expect_rows(self, done, expected):
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertEqual(done.stdout.decode("utf-8"), expected)

    def test_scores_every_day_in_each_variant(self):
        self.expect_rows(self.run_program("--versie", "alle", self.record), EXPECTED_ALL)
        for variant in ["nmb", "wol", "zon"]:
            with self.subTest(variant=variant):
                self.expect_rows(self.run_program("--versie", variant, self.record),
                                 of_variant(variant))
        self.expect_rows(self.run_program(self.record), of_variant("nmb"))  # the default

    def test_reads_a_zip_and_standard_input_alike(self):
        archive = io.BytesIO()
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as zipped:
            zipped.writestr("uurgeg_260_2021-2030.txt", make_record())
        zipped_path = self.write("uurgeg.zip", archive.getvalue())
        self.expect_rows(self.run_program("--versie", "alle", zipped_path), EXPECTED_ALL)
        self.expect_rows(self.run_program("--versie", "alle", "-", stdin=make_record().encode()),
                         EXPECTED_ALL)
        self.expect_rows(self.run_program("--versie", "alle", "-", stdin=archive.getvalue()),
                         EXPECTED_ALL)

    def test_station_and_period_select_rows(self):
        self.expect_rows(self.run_program("--versie", "alle", "--station", "380", self.record),
                         starting("380,"))
        self.expect_rows(self.run_program("--versie", "alle", "--van", "2024-06-22", self.record),
                         starting("260,2024-06-22"))
        self.expect_rows(self.run_program("--versie", "alle", "--tot", "2024-06-21", self.record),
                         only(EXPECTED_ALL, lambda row: ",2024-06-21," in row))

    def test_output_file_is_written_whole(self):
        output = self.write("dagen.csv", "earlier\n")
        done = self.run_program("--versie", "alle", "-o", output, self.record)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertEqual(done.stdout, b"")
        with open(output, encoding="utf-8") as written:
            self.assertEqual(written.read(), EXPECTED_ALL)
        self.assertEqual(sorted(os.listdir(self.folder)), ["dagen.csv", "uurgeg.txt"])

    def test_bad_input_fails_clearly_and_leaves_the_earlier_output(self):
        lines = make_record().splitlines(keepends=True)
        lines[10] = lines[10].replace("20240621", "2024062x", 1)  # line 11: hour 5 of 21 June
        bad = self.write("bad.txt", "".join(lines))
        output = self.write("dagen.csv", "earlier\n")
        done = self.run_program("-o", output, bad)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.decode("utf-8"),
                         "dagwaarde-reeks: %s:11: kolom YYYYMMDD: onleesbaar getal \"2024062x\"\n" % bad)
        with open(output) as kept:
            self.assertEqual(kept.read(), "earlier\n")
        self.assertEqual(sorted(os.listdir(self.folder)), ["bad.txt", "dagen.csv", "uurgeg.txt"])

    def test_errors_and_exit_statuses(self):
        cases = [
            (["--versie", "alle", os.path.join(self.folder, "absent.txt")], 1,
             "kan niet openen: bestand of map bestaat niet"),
            (["--versie", "zomer", self.record], 2, "onbekende versie 'zomer'"),
            (["--van", "2024-02-30", self.record], 2, "ongeldige datum '2024-02-30'"),
            (["--tijd", self.record], 2, "onbekende optie '--tijd'"),
            ([], 2, "geef één of meer invoerbestanden"),
            (["-", "-"], 2, "standaardinvoer (-) kan maar één keer worden gelezen"),
            (["-", "--versie", "nmb"], 1, "geen kolomregel"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                done = self.run_program(*args, stdin=b"")
                self.assertEqual(done.returncode, status)
                self.assertIn(message, done.stderr.decode("utf-8"))
                self.assertEqual(done.stdout, b"")

    def test_help_is_dutch(self):
        done = self.run_program("--help")
        self.assertEqual(done.returncode, 0)
        text = done.stdout.decode("utf-8")
        for part in ["Gebruik:", "Opties:", "Argumenten:", "--versie <versie>", "--van <datum>",
                     "--tot <datum>", "--station <station>", "-o, --uitvoer <bestand>"]:
            self.assertIn(part, text)

    def png_size(self, path):
        with open(path, "rb") as png:
            head = png.read(24)
        self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
        return struct.unpack(">II", head[16:24])

    def test_draws_the_calendar_for_every_variant_setting(self):
        heights = {}
        for variant in ["nmb", "wol", "zon", "alle"]:
            with self.subTest(variant=variant):
                png = os.path.join(self.folder, variant + ".png")
                done = self.run_program("--versie", variant, "--station", "260", "--plaatje", png,
                                        self.record)
                self.assertEqual(done.returncode, 0, done.stderr.decode())
                self.assertEqual(done.stderr, b"")
                self.assertEqual(done.stdout.decode(), starting("260,") if variant == "alle"
                                 else only(of_variant(variant), lambda r: r.startswith("260,")))
                width, heights[variant] = self.png_size(png)
                self.assertLessEqual(max(width, heights[variant]), 4000)
        self.assertEqual(heights["nmb"], heights["zon"])
        self.assertGreater(heights["alle"], 2 * heights["nmb"])  # three calendars

    def test_draws_an_svg_titled_with_station_variant_and_period(self):
        svg = os.path.join(self.folder, "kalender.svg")
        done = self.run_program("--versie", "wol", "--station", "260", "--plaatje", svg,
                                self.record)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        title = xml.dom.minidom.parse(svg).getElementsByTagName("title")[0].firstChild.data
        self.assertEqual(title, "Dagwaarde, station 260 De Bilt, Weer Online-versie, "
                                "vr 21 jun 2024 t/m za 22 jun 2024")

    def test_a_picture_it_cannot_draw_is_an_error(self):
        png = os.path.join(self.folder, "kalender.png")
        several = self.run_program("--plaatje", png, self.record)
        self.assertEqual(several.returncode, 1)
        self.assertIn("kies er één met --station", several.stderr.decode("utf-8"))
        wrong = self.run_program("--plaatje", os.path.join(self.folder, "kalender.bmp"),
                                 self.record)
        self.assertEqual(wrong.returncode, 2)
        self.assertIn(".png of .svg", wrong.stderr.decode("utf-8"))
        bad = self.write("bad.txt", make_record().replace("20240622,    3", "20240622,   33"))
        done = self.run_program("--station", "260", "--plaatje", png, bad)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(sorted(os.listdir(self.folder)), ["bad.txt", "uurgeg.txt"])

    def test_an_interruption_leaves_the_earlier_output_and_no_litter(self):
        output = self.write("dagen.csv", "earlier\n")
        process = subprocess.Popen([PROGRAM, "-o", output, "-"], stdin=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        record = make_record()
        process.stdin.write(record[:len(record) // 2].encode())
        process.stdin.flush()
        deadline = time.monotonic() + 10
        while len(os.listdir(self.folder)) < 3 and time.monotonic() < deadline:
            time.sleep(0.01)  # until the temporary file beside the output exists
        self.assertEqual(len(os.listdir(self.folder)), 3)
        process.send_signal(signal.SIGINT)
        self.assertEqual(process.wait(timeout=10), -signal.SIGINT)
        process.stdin.close()
        process.stderr.close()
        with open(output) as kept:
            self.assertEqual(kept.read(), "earlier\n")
        self.assertEqual(sorted(os.listdir(self.folder)), ["dagen.csv", "uurgeg.txt"])


def zipped(members):
    """A .zip of (name, text) members, in the order given."""
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as out:
        for name, text in members:
            out.writestr(name, text)
    return archive.getvalue()


def record_of(lines):
    """The header and these hour lines."""
    return HEADER + "".join(lines)


def de_bilt_day(date, wind=60):
    return [hour_line(260, date, hour, wind, 0, 0, 4, 0, 5) for hour in range(1, 25)]


def de_bilt_years(first, last):
    """Every day's hour lines from 1 January of `first` to 31 December of `last`."""
    lines = []
    day = datetime.date(first, 1, 1)
    while day.year <= last:
        lines += de_bilt_day(day.strftime("%Y%m%d"))
        day += datetime.timedelta(days=1)
    return lines


class OutputsAndInputs(unittest.TestCase):
    """Outputs planned before anything is read and put in place together;
    inputs as users have them."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dagwaarde-uitvoer-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.record = self.write("uurgeg.txt", make_record())

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as out:
            out.write(data.encode("latin-1") if isinstance(data, str) else data)
        return self.path(name)

    def read(self, path):
        with open(path, "rb") as data:
            return data.read()

    def run_program(self, *args, **kwargs):
        kwargs.setdefault("capture_output", True)
        return subprocess.run([PROGRAM, *args], timeout=60, **kwargs)

    def test_output_targets_get_what_users_expect(self):
        rows = only(of_variant("nmb"), lambda row: row.startswith("260,")).encode()
        picture_args = ("--station", "260", self.record)
        # A regular file keeps its mode; a symlink's target is replaced.
        kept = self.write("kept.csv", "earlier\n")
        os.chmod(kept, 0o600)
        os.mkdir(self.path("arch"))
        target = self.write("arch/2024.csv", "earlier\n")
        os.symlink("arch/2024.csv", self.path("latest.csv"))
        odd = self.path(b"dagen-\xff.csv".decode("utf-8", "surrogateescape"))
        for path in (kept, self.path("latest.csv"), odd):
            with self.subTest(path=path):
                done = self.run_program("-o", os.fsencode(path), *picture_args)
                self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.read(kept), rows)
        self.assertEqual(os.stat(kept).st_mode & 0o777, 0o600)
        self.assertTrue(os.path.islink(self.path("latest.csv")))
        self.assertEqual(self.read(target), rows)
        self.assertEqual(self.read(odd), rows)
        # A FIFO is written through, and stays a FIFO.
        fifo = self.path("pijp.csv")
        os.mkfifo(fifo)
        process = subprocess.Popen([PROGRAM, "-o", fifo, *picture_args], stderr=subprocess.PIPE)
        with open(fifo, "rb") as reader:
            self.assertEqual(reader.read(), rows)
        self.assertEqual(process.wait(timeout=30), 0)
        process.stderr.close()
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))
        # A /dev/fd of a pipe, as a shell's process substitution gives.
        read_end, write_end = os.pipe()
        done = self.run_program("-o", "/dev/fd/%d" % write_end, *picture_args, pass_fds=(write_end,))
        os.close(write_end)
        self.assertEqual(done.returncode, 0, done.stderr)
        with os.fdopen(read_end, "rb") as reader:
            self.assertEqual(reader.read(), rows)
        # A character device stays one (root makes one; others use /dev/null).
        device = self.path("mijnnull")
        try:
            os.mknod(device, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        except PermissionError:
            device = "/dev/null"
        for args in (("-o", device), ("--plaatje", device + ".png")):
            if args[0] == "--plaatje":
                if device == "/dev/null":
                    continue
                os.symlink(device, device + ".png")
            with self.subTest(args=args):
                done = self.run_program(*args, *picture_args)
                self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(stat.S_ISCHR(os.stat(device).st_mode))
        # The picture: through a symlink to its target, and into a FIFO.
        target_png = self.write("arch/kalender.png", "earlier")
        os.symlink("arch/kalender.png", self.path("kalender.png"))
        done = self.run_program("--plaatje", self.path("kalender.png"), *picture_args)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(os.path.islink(self.path("kalender.png")))
        self.assertEqual(self.read(target_png)[:8], b"\x89PNG\r\n\x1a\n")
        fifo_png = self.path("pijp.png")
        os.mkfifo(fifo_png)
        process = subprocess.Popen([PROGRAM, "--plaatje", fifo_png, *picture_args],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        with open(fifo_png, "rb") as reader:
            self.assertEqual(reader.read(8), b"\x89PNG\r\n\x1a\n")
            reader.read()
        self.assertEqual(process.wait(timeout=30), 0)
        process.stderr.close()
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo_png).st_mode))
        leftovers = [name for name in os.listdir(self.folder) if name.startswith(".")]
        self.assertEqual(leftovers, [])

    def test_a_failing_run_leaves_every_earlier_output_as_it_was(self):
        csv = self.write("dagen.csv", "earlier csv\n")
        png = self.write("kalender.png", "earlier picture\n")
        before = sorted(os.listdir(self.folder))
        cases = [
            # Two stations for one picture: known only once read.
            (("-o", csv, "--plaatje", png, self.record), 1, "een plaatje toont één station"),
            (("-o", csv, "--plaatje", self.path("absent/k.png"), self.record), 2,
             "absent/k.png: kan niet schrijven: bestand of map bestaat niet"),
            (("-o", csv, "--plaatje", png, "--station", "260", "--station", "380", self.record), 2,
             "een plaatje toont één station"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                done = self.run_program(*args)
                self.assertEqual(done.returncode, status)
                self.assertIn(message, done.stderr.decode())
                self.assertEqual(self.read(csv), b"earlier csv\n")
                self.assertEqual(self.read(png), b"earlier picture\n")
                self.assertEqual(sorted(os.listdir(self.folder)), before)

    def test_a_signal_while_drawing_leaves_the_earlier_outputs_and_stops_the_drawer(self):
        # Ten years of one station: drawing takes long enough to be caught.
        long_record = self.write("lang.txt", record_of(de_bilt_years(2011, 2020)))
        csv = self.write("dagen.csv", "earlier csv\n")
        png = self.write("kalender.png", "earlier picture\n")
        before = sorted(os.listdir(self.folder))
        process = subprocess.Popen([PROGRAM, "--versie", "alle", "-o", csv, "--plaatje", png,
                                    long_record], stderr=subprocess.DEVNULL)
        drawer = None
        deadline = time.monotonic() + 30
        while drawer is None and process.poll() is None and time.monotonic() < deadline:
            children = subprocess.run(["pgrep", "-P", str(process.pid)], capture_output=True,
                                      text=True).stdout.split()
            drawer = int(children[0]) if children else None
        self.assertIsNotNone(drawer, "the drawer was never seen")
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=10), -signal.SIGTERM)
        self.assertFalse(os.path.exists("/proc/%d" % drawer) and
                         "dagwaarde-tekenaar" in self.read("/proc/%d/cmdline" % drawer).decode(
                             errors="replace"))
        self.assertEqual(self.read(csv), b"earlier csv\n")
        self.assertEqual(self.read(png), b"earlier picture\n")
        self.assertEqual(sorted(os.listdir(self.folder)), before)

    def test_an_output_that_is_an_input_or_another_output_is_refused(self):
        archive = self.write("in.zip", zipped([("uurgeg.txt", make_record())]))
        picture_input = self.write("rec.svg", make_record())
        os.symlink("in.zip", self.path("link.csv"))
        cases = [
            ((archive, "-o", archive), "'%s' is ook een invoerbestand" % archive),
            ((archive, "-o", self.path("link.csv")), "is ook een invoerbestand"),
            ((picture_input, "--station", "260", "--plaatje", picture_input), "is ook een invoerbestand"),
            ((self.record, "--station", "260", "-o", self.path("same.png"), "--plaatje",
              self.path("same.png")), "-o en --plaatje noemen hetzelfde bestand"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                before = {name: self.read(self.path(name)) for name in os.listdir(self.folder)
                          if not os.path.islink(self.path(name))}
                done = self.run_program(*args)
                self.assertEqual(done.returncode, 2)
                self.assertIn(message, done.stderr.decode())
                self.assertEqual(done.stdout, b"")
                after = {name: self.read(self.path(name)) for name in os.listdir(self.folder)
                         if not os.path.islink(self.path(name))}
                self.assertEqual(after, before)

    def test_options_are_checked_before_anything_is_read(self):
        cases = [
            (("--versie", "nmb", "--versie", "wol"), "--versie mag maar één keer worden gegeven"),
            (("--van", "2024-06-01", "--van", "2024-06-02"), "--van mag maar één keer"),
            (("--van", "-2024-06-01"), "ongeldige datum '-2024-06-01'"),
            (("--van", "24-06-01"), "ongeldige datum '24-06-01'"),
            (("--van", "2024-06-22", "--tot", "2024-06-21"), "--van ligt na --tot"),
            (("--station", "-260"), "ongeldig stationsnummer '-260'"),
            (("--station", "0"), "ongeldig stationsnummer '0'"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                done = self.run_program(*args, self.record)
                self.assertEqual(done.returncode, 2)
                self.assertIn(message, done.stderr.decode())
                self.assertEqual(done.stdout, b"")
        version = self.run_program("--version")
        self.assertEqual((version.returncode, version.stdout), (0, b"dagwaarde-reeks 1.0.0\n"))

    def test_zip_members_are_read_in_name_order_and_others_skipped(self):
        first = record_of(de_bilt_day("20240621"))
        second = record_of(de_bilt_day("20240622"))
        archive = self.write("twee.zip", zipped([("b.txt", second), ("LEESMIJ.txt", "Lees mij.\n"),
                                                 ("a.txt", first)]))
        done = self.run_program(archive)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual([row.split(",")[1] for row in done.stdout.decode().splitlines()[1:]],
                         ["2024-06-21", "2024-06-22"])
        self.assertEqual(done.stderr.decode(),
                         "dagwaarde-reeks: %s: LEESMIJ.txt overgeslagen: geen uurgegevens\n" % archive)
        with open(archive, "rb") as piped:
            self.assertEqual(self.run_program("-", stdin=piped).stdout, done.stdout)
        readme_only = self.write("leeg.zip", zipped([("LEESMIJ.txt", "x\n"), ("info.txt", "y\n")]))
        done = self.run_program(readme_only)
        self.assertEqual(done.returncode, 1)
        self.assertIn("%s: het zip-archief bevat geen uurgegevens, alleen LEESMIJ.txt, info.txt"
                      % readme_only, done.stderr.decode())

    def test_input_edges(self):
        plain = self.run_program(self.record).stdout
        cases = {
            "bom.txt": b"\xef\xbb\xbf" + make_record().encode("latin-1"),
            "cr.txt": make_record().replace("\n", "\r").encode("latin-1"),
            b"uurgeg-\xff.txt".decode("utf-8", "surrogateescape"): make_record().encode("latin-1"),
        }
        for name, data in cases.items():
            with self.subTest(name=name):
                path = self.write(name, data)
                done = self.run_program(os.fsencode(path))
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stdout, plain)
        far = self.write("ver.txt", record_of(de_bilt_day("15000101") + de_bilt_day("99991231")))
        done = self.run_program(far)
        self.assertEqual(done.returncode, 1)
        self.assertIn("ver.txt:7: kolom YYYYMMDD: datum 15000101 ligt buiten de jaren 1900 t/m",
                      done.stderr.decode())

    def test_streng_stops_only_on_a_value_the_run_uses(self):
        lines = de_bilt_day("20240620") + de_bilt_day("20240621")
        lines[2] = lines[2].replace(",    4,    0,    5\n", ",   88,    0,    5\n")  # 20 June, hour 3
        lines[24 + 2] = lines[24 + 2].replace(",    4,    0,    5\n", ",   88,    0,    5\n")  # hour 3
        flawed = self.write("fout.txt", record_of(lines))
        for args in (("--van", "2024-06-21"), ()):
            with self.subTest(args=args):
                done = self.run_program("--streng", *args, flawed)
                self.assertEqual(done.returncode, 0, done.stderr)
        # A station the input lacks: nothing written, and no word of the flaw.
        done = self.run_program("--streng", "--station", "380", flawed)
        self.assertEqual((done.returncode, done.stdout), (1, b""))
        self.assertEqual(done.stderr.decode(),
                         "dagwaarde-reeks: station 380 komt in de invoer niet voor; niets geschreven\n")
        lines[24 + 9] = lines[24 + 9].replace(",    4,    0,    5\n", ",   88,    0,    5\n")  # hour 10
        flawed = self.write("fout.txt", record_of(lines))
        done = self.run_program("--streng", flawed)
        self.assertEqual(done.returncode, 1)
        self.assertIn("fout.txt:40: kolom N: waarde 88 ligt buiten 0 t/m 9", done.stderr.decode())

    def test_the_progress_line_never_mixes_with_messages_or_rows(self):
        lines = de_bilt_years(2015, 2019)
        # N of the last day's hour 10, which the NMB variant reads.
        lines[-15] = lines[-15].replace(",    4,    0,    5\n", ",   88,    0,    5\n")
        long_record = self.write("lang.txt", record_of(lines))
        environment = dict(os.environ, DAGWAARDE_VOORTGANG_NA="0")

        def on_terminal(stdout_on_terminal):
            main, side = pty.openpty()
            stdout = side if stdout_on_terminal else subprocess.DEVNULL
            process = subprocess.Popen([PROGRAM, long_record], stdout=stdout, stderr=side,
                                       env=environment)
            os.close(side)
            seen = terminal_reading.read_all(main)
            self.assertEqual(process.wait(timeout=30), 0)
            os.close(main)
            return seen.decode("utf-8")

        alone = on_terminal(False)
        self.assertIn("gelezen", alone)
        # The message starts on a cleared line, not after the percentage.
        self.assertIn("\r\x1b[Kdagwaarde-reeks: 1 ongeldige waarde niet gebruikt", alone)
        self.assertNotIn("gelezendagwaarde-reeks", alone)
        self.assertNotIn("gelezen", on_terminal(True))


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
