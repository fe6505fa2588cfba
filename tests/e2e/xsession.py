"""A private X server (Xvfb, no window manager) and the few things the
end-to-end tests and the start-up benchmark do with it."""
import os
import subprocess
import time

from Xlib import X, display, protocol

TIMEOUT = 10.0
MAIN_TITLE = "^Dagwaarde, Nimbusgilde$"


def wait_until(condition, what, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.02)
    raise AssertionError("timed out waiting for " + what)


class XServer:
    """Xvfb on a free display; -noreset keeps it up between clients."""

    def __init__(self, width=1680, height=1050):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset",
             "-screen", "0", "%dx%dx24" % (width, height)],
            pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.name = ":" + pipe.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.name, QT_QPA_PLATFORM="xcb")

    def xdotool(self, *args):
        done = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        return done.stdout.strip() if done.returncode == 0 else ""

    def find(self, title):
        found = self.xdotool("search", "--onlyvisible", "--name", title)
        return found.splitlines()[0] if found else ""

    def focused_window(self):
        return self.xdotool("getwindowfocus")

    def origin(self, window):
        """The screen position of a window's top-left corner."""
        lines = self.xdotool("getwindowgeometry", window).splitlines()
        x, y = lines[1].split()[1].split(",")
        return int(x), int(y)

    def click(self, window, left, top):
        """Clicks at a point of a window's client area."""
        x, y = self.origin(window)
        self.xdotool("mousemove", str(x + left), str(y + top), "click", "1")

    def close_window(self, window):
        """Asks a window to close, as a window manager's close box does."""
        connection = display.Display(self.name)
        target = connection.create_resource_object("window", int(window))
        event = protocol.event.ClientMessage(
            window=target, client_type=connection.intern_atom("WM_PROTOCOLS"),
            data=(32, [connection.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        target.send_event(event)
        connection.sync()
        connection.close()

    def stop(self):
        self.process.terminate()
        self.process.wait()


class Program:
    """A program started in the server, stopped for good at the end."""

    def __init__(self, server, command, env=None):
        self.server = server
        self.process = subprocess.Popen(command, env=env or server.env,
                                        stderr=subprocess.DEVNULL)
        self.window = wait_until(lambda: server.find(MAIN_TITLE), "the main window")
        wait_until(lambda: server.focused_window() == self.window,
                   "the main window to take the keyboard focus")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
