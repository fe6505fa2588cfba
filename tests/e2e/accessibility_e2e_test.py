"""Reads the real program through the accessibility bus, as a screen reader
does: Xvfb, a session bus with the AT-SPI bus on it, and Qt's bridge.

Usage (inside a session bus): dbus-run-session -- python3 accessibility_e2e_test.py PROGRAM
"""
import os
import subprocess
import sys
import unittest
import warnings

import pyatspi

from xsession import Program, XServer, wait_until

# pyatspi itself calls what its own library has deprecated.
warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")

PROGRAM = None
NMB = ["Gemiddelde bewolking (06, 10, 14, 18 UTC) in achtsten.",
       "Maximale (3 uursgemiddelde) windsnelheid overdag in Bft.",
       "Aantal uurvakken met neerslag, overdag.",
       "Aantal uurvakken overdag met mist."]
WOL = ["Gemiddelde bewolking (in achtsten) overdag.",
       "Maximale windsnelheid overdag in Bft.",
       "Neerslagduur in minuten, overdag.",
       "Aantal uurvakken overdag met mist."]
OPT_WOL = (347, 32)  # centre of the Weer Online selector in the client area


def descendants(node):
    for child in node:
        if child is not None:
            yield child
            yield from descendants(child)


class AccessibilityEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = XServer()
        cls.bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                   env=cls.server.env, stderr=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.bus.terminate()
        cls.bus.wait()
        cls.server.stop()

    def setUp(self):
        env = dict(self.server.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        program = Program(self.server, [PROGRAM], env=env)
        self.addCleanup(program.stop)
        self.window = program.window
        self.application = wait_until(self.find_application, "the program on the bus")

    def find_application(self):
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == "dagwaarde":
                return application
        return None

    def nodes(self, role):
        return [node for node in descendants(self.application) if node.getRole() == role]

    def field_names(self):
        texts = self.nodes(pyatspi.ROLE_TEXT)
        return [node.name for node in texts if node.name != "Dagwaarde"]

    def result(self):
        [field] = [node for node in self.nodes(pyatspi.ROLE_TEXT) if node.name == "Dagwaarde"]
        return field.queryText().getText(0, -1)

    def test_window_fields_selectors_and_buttons_are_named(self):
        [frame] = self.nodes(pyatspi.ROLE_FRAME)
        self.assertEqual(frame.name, "Dagwaarde, Nimbusgilde")
        self.assertEqual(self.field_names(), NMB)
        self.assertEqual([node.name for node in self.nodes(pyatspi.ROLE_RADIO_BUTTON)],
                         ["NMB versie", "Weer Online versie", "Zonneschijn versie"])
        self.assertEqual([node.name for node in self.nodes(pyatspi.ROLE_PUSH_BUTTON)],
                         ["Stop", "Invoer wissen"])

    def test_result_follows_the_edits_and_names_follow_the_variant(self):
        self.server.xdotool("key", "Tab")  # leaving Nbw computes "10"
        wait_until(lambda: self.result() == "10", "the result 10")
        self.server.click(self.window, *OPT_WOL)
        wait_until(lambda: self.field_names() == WOL, "the Weer Online descriptions")
        self.assertEqual(self.result(), "")

    def test_message_box_text_is_readable(self):
        self.server.xdotool("type", "9")  # out of range for the cloud cover
        wait_until(lambda: any(node.name == "Invoer buiten toegestane grenzen"
                               for node in descendants(self.application)),
                   "the message on the bus")
        self.server.xdotool("key", "Escape")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
