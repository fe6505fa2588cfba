"""Installs the program the way users get it and starts it from its menu
entry's command in Xvfb.

- The install tree (cmake --install): program, desktop entry, metainfo and
  icon in their places; the entry and the metainfo pass their validators.
- The .deb made by cpack: Debian's checker, lintian --pedantic, finds no
  error and no warning in it. In CI (as root) it is installed on the machine
  with apt-get, which also proves its dependencies resolve, and `man` and
  bash's Tab find their pages and completion; elsewhere it is unpacked into a
  scratch root. Either way the installed program is started from the entry's
  Exec command, shows its window and exits with status 0 when the window is
  closed.

Usage: package_test.py BUILD_DIR
"""
import configparser
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from xsession import TIMEOUT, Program, XServer

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from make_hourly_record import write_record  # noqa: E402

BUILD = None
APP_ID = "nl.nimbusgilde.Dagwaarde"
DESKTOP_ENTRY = "share/applications/%s.desktop" % APP_ID
METAINFO = "share/metainfo/%s.metainfo.xml" % APP_ID
PAGE_ENTRY = "share/applications/%s.Pagina.desktop" % APP_ID
INSTALLED_FILES = [
    "bin/dagwaarde",
    "bin/dagwaarde-reeks",
    "libexec/dagwaarde/dagwaarde-tekenaar",
    "libexec/dagwaarde/dagwaarde-ophalen",
    DESKTOP_ENTRY,
    METAINFO,
    "share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
    "share/man/man1/dagwaarde.1.gz",
    "share/man/man1/dagwaarde-reeks.1.gz",
    "share/bash-completion/completions/dagwaarde-reeks",
    "share/doc/dagwaarde/changelog.gz",
    "share/doc/dagwaarde/copyright",
    "share/doc/dagwaarde/README.md",
    "lib/systemd/user/dagwaarde-kansen@.service",
    "lib/systemd/user/dagwaarde-kansen@.timer",
    "lib/systemd/user/dagwaarde-pagina@.service",
    "lib/systemd/user/dagwaarde-pagina@.timer",
    "libexec/dagwaarde/dagwaarde-pagina-openen",
    PAGE_ENTRY,
    "share/dagwaarde/nederland.txt",
    "share/dagwaarde/plaatsen.txt",
]
UNITS = ("dagwaarde-kansen@.service", "dagwaarde-kansen@.timer", "dagwaarde-pagina@.service",
         "dagwaarde-pagina@.timer")


def require_tools(*tools):
    """Fails, naming them, when tools the test runs are not installed."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        raise AssertionError("tool missing: " + ", ".join(missing))


def run(*command, **options):
    require_tools(command[0])
    return subprocess.run(command, check=True, capture_output=True, text=True, **options)


def desktop_entry(prefix, path=DESKTOP_ENTRY):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(os.path.join(prefix, path), encoding="utf-8")
    return entry["Desktop Entry"]


class Package(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="dagwaarde-package-")
        self.addCleanup(shutil.rmtree, self.scratch)

    def start_from_entry_and_close(self, prefix):
        """Runs the entry's Exec command with the prefix's bin first on PATH."""
        command = desktop_entry(prefix)["Exec"].split()
        server = XServer()
        try:
            env = dict(server.env, PATH=os.path.join(prefix, "bin") + os.pathsep + os.environ["PATH"])
            resolved = shutil.which(command[0], path=env["PATH"])
            self.assertEqual(resolved, os.path.join(prefix, "bin", "dagwaarde"))
            # The record program is installed beside it and draws its pictures.
            record = os.path.join(self.scratch, "uurgeg.txt")
            write_record(record, 2020, 1)
            picture = os.path.join(self.scratch, "kalender.png")
            run(os.path.join(prefix, "bin", "dagwaarde-reeks"), "--versie", "alle", "--plaatje",
                picture, "-o", os.path.join(self.scratch, "dagen.csv"), record, env=env)
            self.assertTrue(os.path.getsize(picture) > 0)
            program = Program(server, command, env=env)
            try:
                server.close_window(program.window)
                self.assertEqual(program.process.wait(timeout=TIMEOUT), 0)
            finally:
                program.stop()
        finally:
            server.stop()

    def man_and_tab_find_the_installed_pages(self):
        page = run("man", "dagwaarde-reeks", env=dict(os.environ, MANWIDTH="80", MANPAGER="cat",
                                                      PAGER="cat")).stdout
        self.assertIn("dagwaarde-reeks - geef elke dag van een KNMI-uurreeks", page)
        self.assertIn("dagwaarde - geef het weer", run("man", "dagwaarde",
                                                        env=dict(os.environ, PAGER="cat")).stdout)
        # bash-completion loads the installed completion on the first Tab.
        offered = run("bash", "-c",
                      "source /usr/share/bash-completion/bash_completion\n"
                      "_completion_loader dagwaarde-reeks\n"
                      "COMP_LINE='dagwaarde-reeks --versie '; COMP_POINT=${#COMP_LINE}\n"
                      "COMP_WORDS=(dagwaarde-reeks --versie ''); COMP_CWORD=2\n"
                      "_dagwaarde_reeks dagwaarde-reeks '' --versie\n"
                      "echo ${COMPREPLY[@]}").stdout
        self.assertEqual(offered.split(), ["nmb", "wol", "zon", "alle"])

    def test_install_tree_holds_valid_desktop_files(self):
        prefix = os.path.join(self.scratch, "usr")
        run("cmake", "--install", BUILD, "--prefix", prefix)
        for path in INSTALLED_FILES:
            self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)
        # The installed record program finds its fetcher (which then finds no server).
        fetched = subprocess.run(
            [os.path.join(prefix, "bin", "dagwaarde-reeks"), "--ophalen", "--station", "260",
             "--van", "2024-06-01", "--tot", "2024-06-01"], capture_output=True, text=True,
            env=dict(os.environ, DAGWAARDE_KNMI_URL="http://127.0.0.1:9/", DAGWAARDE_KNMI_PAUSE="0",
                     XDG_CACHE_HOME=os.path.join(self.scratch, "cache")))
        self.assertEqual(fetched.returncode, 1)
        self.assertIn("geen verbinding met 127.0.0.1", fetched.stderr)
        run("desktop-file-validate", os.path.join(prefix, DESKTOP_ENTRY))
        run("appstreamcli", "validate", "--no-net", os.path.join(prefix, METAINFO))
        entry = desktop_entry(prefix)
        self.assertEqual(entry["Name"], "Dagwaarde")
        self.assertEqual(entry["Icon"], APP_ID)
        # The installed drawer finds its map data; without it, no picture and
        # a clear word.
        record = os.path.join(self.scratch, "uurgeg.txt")
        write_record(record, 2020, 1)
        reeks = os.path.join(prefix, "bin", "dagwaarde-reeks")
        kaart = os.path.join(self.scratch, "kaart.png")
        run(reeks, record, "--van", "2020-01-01", "--tot", "2020-01-02", "--kaart", "--plaatje", kaart,
            "-o", os.devnull)
        self.assertGreater(os.path.getsize(kaart), 0)
        os.remove(os.path.join(prefix, "share/dagwaarde/nederland.txt"))
        without = os.path.join(self.scratch, "zonder.png")
        drawn = subprocess.run([reeks, record, "--van", "2020-01-01", "--tot", "2020-01-02", "--kaart",
                                "--plaatje", without, "-o", os.devnull], capture_output=True, text=True)
        self.assertEqual(drawn.returncode, 1, drawn.stderr)
        self.assertIn("de kaart van Nederland (%s/share/dagwaarde/nederland.txt) ontbreekt of is niet "
                      "te lezen; installeer het programma opnieuw" % prefix, drawn.stderr)
        self.assertFalse(os.path.exists(without))
        # The morning job starts the program at the prefix it was installed to.
        self.units_pass_systemds_checks(prefix, installed=False)
        self.page_entry_opens_the_page(prefix)

    def page_entry_opens_the_page(self, prefix, program_prefix=None):
        """The menu entry of the morning page is valid and opens the page in
        the user's browser (xdg-open, here a stand-in that says what it was
        given); without a page it says how to make one."""
        run("desktop-file-validate", os.path.join(prefix, PAGE_ENTRY))
        opener = desktop_entry(prefix, PAGE_ENTRY)["Exec"]
        self.assertEqual(opener, (program_prefix or prefix) + "/libexec/dagwaarde/dagwaarde-pagina-openen")
        opener = opener.replace(program_prefix or prefix, prefix)
        home = os.path.join(self.scratch, "thuis")
        tools = os.path.join(self.scratch, "gereedschap")
        os.makedirs(tools)
        with open(os.path.join(tools, "xdg-open"), "w") as browser:
            browser.write('#!/bin/sh\necho "geopend: $1"\n')
        os.chmod(os.path.join(tools, "xdg-open"), 0o755)
        env = dict(os.environ, HOME=home, PATH=tools + os.pathsep + "/usr/bin:/bin")
        missing = subprocess.run([opener], capture_output=True, text=True, env=env)
        self.assertEqual(missing.returncode, 1)
        self.assertIn("Er is nog geen ochtendpagina. Zet de ochtendtaak aan met: systemctl --user enable "
                      "--now dagwaarde-pagina@260.timer", missing.stderr)
        page = os.path.join(home, ".local/share/dagwaarde/pagina/index.html")
        os.makedirs(os.path.dirname(page))
        with open(page, "w") as html:
            html.write("<!DOCTYPE html>\n")
        opened = subprocess.run([opener], capture_output=True, text=True, env=env)
        self.assertEqual((opened.returncode, opened.stdout), (0, "geopend: " + page + "\n"))

    def test_debian_package_installs_and_starts(self):
        # cpack's DEB generator runs `file` to find the binaries whose library
        # dependencies dpkg-shlibdeps reads.
        require_tools("file", "dpkg-shlibdeps")
        run("cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", self.scratch,
            cwd=self.scratch)
        [package] = glob.glob(os.path.join(self.scratch, "*.deb"))
        depends = run("dpkg-deb", "--field", package, "Depends").stdout
        self.assertIn("libqt6widgets6", depends)
        self.assertIn("libcurl4", depends)
        self.assertIn("fonts-crosextra-carlito", depends)
        self.assertIn("qt6-translations-l10n", depends)
        checked = subprocess.run(["lintian", "--pedantic", "--info", package], capture_output=True,
                                 text=True, timeout=600)
        complaints = [line for line in checked.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(complaints, [], checked.stdout)
        if os.environ.get("CI") == "true" and os.geteuid() == 0:
            run("apt-get", "install", "-y", "--reinstall", "-o", "DPkg::Lock::Timeout=120", package,
                env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
            self.start_from_entry_and_close("/usr")
            self.man_and_tab_find_the_installed_pages()
            self.units_pass_systemds_checks("/usr", installed=True)
            self.page_entry_opens_the_page("/usr")
        else:
            root = os.path.join(self.scratch, "root")
            run("dpkg-deb", "--extract", package, root)
            self.start_from_entry_and_close(os.path.join(root, "usr"))
            self.units_pass_systemds_checks(os.path.join(root, "usr"), installed=False,
                                            program_prefix="/usr")
            self.page_entry_opens_the_page(os.path.join(root, "usr"), program_prefix="/usr")

    def units_pass_systemds_checks(self, prefix, installed, program_prefix=None):
        """The morning job's units, as an instance for station 260, name the
        program at `program_prefix` (by default the prefix they are found
        at), try a failed morning again a bounded number of times, and pass
        systemd-analyze verify; a package unpacked elsewhere is checked with
        the program where it was unpacked."""
        require_tools("systemd-analyze")
        program_prefix = program_prefix or prefix
        with open(os.path.join(prefix, "lib/systemd/user", UNITS[0])) as service:
            text = service.read()
        self.assertIn("\nExecStart=%s/bin/dagwaarde-reeks --kansen --station %%I --versie alle\n"
                      % program_prefix, text)
        with open(os.path.join(prefix, "lib/systemd/user", UNITS[2])) as service:
            page = service.read()
        self.assertIn("\nExecStart=%s/bin/dagwaarde-reeks --pagina %%h/.local/share/dagwaarde/pagina --station %%I\n"
                      % program_prefix, page)
        # The page follows this morning's odds.
        for line in ("Wants=dagwaarde-kansen@%i.service", "After=dagwaarde-kansen@%i.service"):
            self.assertIn("\n" + line + "\n", page)
        for line in ("Restart=on-failure", "RestartSec=20min", "StartLimitBurst=5"):
            self.assertIn("\n" + line + "\n", text)
            self.assertIn("\n" + line + "\n", page)
        folder = os.path.join(self.scratch, "units")
        os.makedirs(folder)
        for unit in UNITS:
            with open(os.path.join(prefix, "lib/systemd/user", unit)) as source:
                text = source.read().replace(program_prefix + "/bin/", prefix + "/bin/")
            with open(os.path.join(folder, unit.replace("@", "@260")), "w") as instance:
                instance.write(text)
        runtime = tempfile.mkdtemp(prefix="dagwaarde-runtime-", dir=self.scratch)
        checked = subprocess.run(
            ["systemd-analyze", "verify", "--user", "--man=" + ("yes" if installed else "no"),
             *[os.path.join(folder, unit.replace("@", "@260")) for unit in UNITS]],
            capture_output=True, text=True, env=dict(os.environ, XDG_RUNTIME_DIR=runtime))
        self.assertEqual((checked.returncode, checked.stderr), (0, ""))


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
