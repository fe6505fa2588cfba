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

from Xlib import X, display, protocol

PROGRAM = None
SCREEN = (1680, 1050)
MAIN_TITLE = "^Dagwaarde, Nimbusgilde$"
BOX_TITLE = "^dagwaarde$"  # message boxes carry the program's file name
TIMEOUT = 10.0


def wait_until(condition, what):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


class XServer:
    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset",
             "-screen", "0", "%dx%dx24" % SCREEN],
            pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.name = ":" + pipe.readline().strip()

    def stop(self):
        self.process.terminate()
        self.process.wait()


class WindowEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = XServer()
        cls.env = dict(os.environ, DISPLAY=cls.server.name, QT_QPA_PLATFORM="xcb")
        cls.env.pop("QT_ENABLE_HIGHDPI_SCALING", None)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.program = subprocess.Popen([PROGRAM], env=self.env, stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop_program)
        self.window = wait_until(lambda: self.find(MAIN_TITLE), "the main window")
        # The window is mapped before its first activation settles.
        wait_until(lambda: self.xdotool("getwindowfocus") == self.window,
                   "the main window to take the keyboard focus")

    def stop_program(self):
        if self.program.poll() is None:
            self.program.kill()
            self.program.wait()

    def xdotool(self, *args):
        done = subprocess.run(["xdotool", *args], env=self.env,
                              capture_output=True, text=True)
        return done.stdout.strip() if done.returncode == 0 else ""

    def find(self, title):
        found = self.xdotool("search", "--onlyvisible", "--name", title)
        return found.splitlines()[0] if found else ""

    def box_shown(self):
        return self.find(BOX_TITLE)

    def expect_box_and_press(self, key):
        wait_until(self.box_shown, "a message box")
        self.xdotool("key", key)
        wait_until(lambda: not self.box_shown(), "the message box to close")
        wait_until(lambda: self.xdotool("getwindowfocus") == self.window,
                   "the main window to get the focus back")

    def expect_no_box(self):
        time.sleep(0.5)
        self.assertEqual(self.box_shown(), "")

    def click(self, left, top):
        """Clicks at a point of the window's client area."""
        x, y = self.origin()
        self.xdotool("mousemove", str(x + left), str(y + top), "click", "1")

    def type(self, text):
        self.xdotool("type", "--delay", "50", text)

    def origin(self):
        lines = self.xdotool("getwindowgeometry", self.window).splitlines()
        x, y = lines[1].split()[1].split(",")
        return int(x), int(y)

    def expect_exit_status_zero(self):
        self.assertEqual(self.program.wait(timeout=TIMEOUT), 0)

    def close_window(self):
        """Asks the window to close, as a window manager's close box does."""
        connection = display.Display(self.server.name)
        window = connection.create_resource_object("window", int(self.window))
        protocols = connection.intern_atom("WM_PROTOCOLS")
        delete = connection.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        connection.sync()
        connection.close()

    # Control centres in the client area.
    NBW, WIND, MIST = (64, 98), (64, 154), (64, 258)
    OPT_ZON = (601, 32)
    STOP = (658, 314)

    def test_first_activation_centres_the_window_and_focuses_the_first_field(self):
        # 1680 / 2 - 732 / 2 = 474; 1050 / 2 - 353 / 2 = 348.5, even: 348.
        self.assertEqual(self.origin(), (474, 348))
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

    def test_closing_the_window_exits_with_status_zero_and_no_pass(self):
        self.type("9")
        self.expect_box_and_press("Escape")
        self.close_window()  # Nbw has the focus and holds 9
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


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
