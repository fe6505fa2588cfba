"""End-to-end tests of the real program in a real X server (Xvfb, no window
manager): first activation and centring, focus moves by keyboard and mouse,
message boxes closed by the keyboard, and the exit status of every way out.

Input comes from xdotool as real X events; what the window does is read off
the X server (window geometry, message boxes appearing and going away) and
off the process (its exit status).

Usage: window_e2e_test.py PATH_TO_DAGWAARDE
"""
import os
import subprocess
import sys
import time
import unittest

from xsession import TIMEOUT, Program, XServer, wait_until

PROGRAM = None
BOX_TITLE = "^dagwaarde$"  # message boxes carry the program's file name


class WindowEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = XServer(1680, 1050)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        program = Program(self.server, [PROGRAM])
        self.addCleanup(program.stop)
        self.program = program.process
        self.window = program.window

    def xdotool(self, *args):
        return self.server.xdotool(*args)

    def find(self, title):
        return self.server.find(title)

    def box_shown(self):
        return self.find(BOX_TITLE)

    def expect_box_and_press(self, key):
        wait_until(self.box_shown, "a message box")
        self.xdotool("key", key)
        wait_until(lambda: not self.box_shown(), "the message box to close")
        wait_until(lambda: self.server.focused_window() == self.window,
                   "the main window to get the focus back")

    def expect_no_box(self):
        time.sleep(0.5)
        self.assertEqual(self.box_shown(), "")

    def click(self, left, top):
        self.server.click(self.window, left, top)

    def type(self, text):
        self.xdotool("type", "--delay", "50", text)

    def expect_exit_status_zero(self):
        self.assertEqual(self.program.wait(timeout=TIMEOUT), 0)

    # Control centres in the client area.
    NBW, WIND, MIST = (64, 98), (64, 154), (64, 258)
    OPT_NMB, OPT_WOL, OPT_ZON = (85, 32), (347, 32), (601, 32)
    STOP = (658, 314)

    def test_first_activation_centres_the_window_and_focuses_the_first_field(self):
        # 1680 / 2 - 732 / 2 = 474; 1050 / 2 - 353 / 2 = 348.5, even: 348.
        self.assertEqual(self.server.origin(self.window), (474, 348))
        self.assertIn("Geometry: 732x353", self.xdotool("getwindowgeometry", self.window))
        # "0" is selected in Nbw, so a typed 9 replaces it (limit 1): out of range.
        self.type("9")
        self.expect_box_and_press("Escape")

    def test_leaving_the_first_field_by_keyboard_or_mouse_recalculates(self):
        self.type("9")
        self.expect_box_and_press("Escape")
        self.xdotool("key", "Tab")
        self.expect_box_and_press("Return")
        # A click into Nbw selects its text, so typing replaces it.
        self.click(*self.NBW)
        self.type("1")
        self.expect_no_box()
        self.type("9")  # Nbw kept the focus: its limit of 1 refuses a second digit
        self.expect_no_box()
        self.click(*self.NBW)  # already focused: the click selects nothing
        self.xdotool("key", "ctrl+a")
        self.type("9")
        self.expect_box_and_press("Escape")
        self.click(*self.MIST)
        self.expect_box_and_press("Escape")

    def test_a_switch_whose_pass_reports_an_error_leaves_no_field_focused(self):
        self.click(*self.OPT_WOL)
        self.click(*self.NBW)
        self.type("5")
        self.click(*self.WIND)
        self.type("-")
        self.expect_box_and_press("Return")
        self.click(*self.OPT_NMB)  # the switch's first pass meets the "-" in Wind
        self.expect_box_and_press("Return")
        # The window itself has the focus: keys reach no field, so nothing
        # is recalculated (in Nbw they would empty it and then type a 9,
        # out of range).
        time.sleep(0.3)
        self.xdotool("key", "BackSpace")
        self.type("9")
        self.expect_no_box()

    def test_closing_the_window_exits_with_status_zero_and_no_pass(self):
        self.type("9")
        self.expect_box_and_press("Escape")
        self.server.close_window(self.window)  # Nbw has the focus and holds 9
        self.expect_exit_status_zero()

    def test_stop_exits_with_status_zero_despite_invalid_input(self):
        self.xdotool("key", "Tab")
        self.type("15")
        self.expect_box_and_press("Return")
        self.click(*self.STOP)
        self.expect_exit_status_zero()

    def test_cancel_in_the_error_report_exits_with_status_zero(self):
        self.click(*self.OPT_ZON)
        self.click(*self.WIND)
        self.type("a")
        wait_until(self.box_shown, "the error report")
        self.xdotool("key", "Return")  # OK: the program goes on
        wait_until(lambda: not self.box_shown(), "the error report to close")
        self.assertIsNone(self.program.poll())
        self.click(*self.WIND)
        self.type("b")
        wait_until(self.box_shown, "the error report")
        self.xdotool("key", "Escape")
        self.expect_exit_status_zero()


    def test_letters_typed_into_the_error_report_never_end_the_program(self):
        # GNOME's platform theme gives the standard buttons mnemonics
        # ("&Cancel"), which a message box presses on the plain letter.
        self.program.kill()
        self.program.wait()
        for theme in ("", "gtk3"):
            with self.subTest(theme=theme or "default"):
                program = Program(self.server, [PROGRAM],
                                  env=dict(self.server.env, QT_QPA_PLATFORMTHEME=theme))
                self.addCleanup(program.stop)
                self.window = program.window
                self.click(*self.OPT_WOL)
                self.click(*self.WIND)
                self.type("a")
                wait_until(self.box_shown, "the error report")
                self.type("cokc")
                time.sleep(0.5)
                self.assertIsNone(program.process.poll(), "a letter ended the program")
                self.assertNotEqual(self.box_shown(), "")
                self.xdotool("key", "Escape")
                self.assertEqual(program.process.wait(timeout=TIMEOUT), 0)


class WithoutDisplay(unittest.TestCase):
    def test_no_usable_display_is_a_dutch_message_and_status_one(self):
        base = {name: value for name, value in os.environ.items()
                if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        for changes, tried in (({}, "DISPLAY is niet gezet"),
                               ({"DISPLAY": ":97"}, "DISPLAY=:97")):
            with self.subTest(tried=tried):
                done = subprocess.run([PROGRAM], env=dict(base, **changes), capture_output=True,
                                      timeout=TIMEOUT)
                self.assertEqual(done.returncode, 1, done.stderr)
                message = done.stderr.decode("utf-8")
                self.assertEqual(message, "dagwaarde: geen beeldscherm om het venster op te tonen "
                                          "(%s); start Dagwaarde in een grafische sessie\n" % tried)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
