"""Start-up time and peak memory of Dagwaarde against two baselines, in one
run on one private X server (Xvfb):
- the bare baseline, an empty Qt Widgets window of the same size;
- the text baseline, the same window holding one label and one line edit in
  Dagwaarde's control font (the cost of showing text at all).

Each round starts the three programs one after the other, in rotating order,
and measures for each
- the time from just before the process is started until the X server maps
  its window (the window is shown), the same event for every program;
- its peak resident memory (VmHWM) once the window has been up for a while.
It prints the medians and the ratios of Dagwaarde to each baseline.

Usage: startup_bench.py DAGWAARDE BASELINE [ROUNDS]
(BASELINE is the baseline_window program; with --text it is the text one.)
"""
import os
import select
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from Xlib import X, display  # noqa: E402
from xsession import TIMEOUT, XServer  # noqa: E402

SETTLE_SECONDS = 0.3  # time for the first paint before the peak is read
TEXT_GOAL = 1.1  # Dagwaarde against the text baseline, time and memory


def window_pid(window, pid_atom):
    try:
        prop = window.get_full_property(pid_atom, X.AnyPropertyType)
    except Exception:  # the window went away between the two requests
        return None
    return prop.value[0] if prop else None


def wait_for_map(connection, pid_atom, pid, deadline):
    """Returns when a top-level window of the process pid is mapped."""
    while True:
        while connection.pending_events():
            event = connection.next_event()
            if event.type == X.MapNotify and window_pid(event.window, pid_atom) == pid:
                return
        remaining = deadline - time.perf_counter()
        if remaining <= 0:
            raise RuntimeError("no window of process %d was mapped" % pid)
        select.select([connection.fileno()], [], [], remaining)


def measure(server, connection, command):
    """Seconds until the program's window is mapped, and its peak kB."""
    pid_atom = connection.intern_atom("_NET_WM_PID")
    start = time.perf_counter()
    process = subprocess.Popen(command, env=server.env, stderr=subprocess.DEVNULL)
    try:
        wait_for_map(connection, pid_atom, process.pid, start + TIMEOUT)
        elapsed = time.perf_counter() - start
        time.sleep(SETTLE_SECONDS)
        with open("/proc/%d/status" % process.pid) as status:
            peak = next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))
        return elapsed, peak
    finally:
        process.kill()
        process.wait()


def main():
    program, baseline = (os.path.abspath(path) for path in sys.argv[1:3])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    commands = {"dagwaarde": [program], "bare": [baseline], "text": [baseline, "--text"]}
    server = XServer()
    connection = display.Display(server.name)
    connection.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
    results = {name: [] for name in commands}
    try:
        measure(server, connection, commands["bare"])  # warm the caches once
        names = list(commands)
        for round_number in range(rounds):
            shift = round_number % len(names)
            for name in names[shift:] + names[:shift]:
                results[name].append(measure(server, connection, commands[name]))
    finally:
        connection.close()
        server.stop()

    def median(name, index):
        return statistics.median(result[index] for result in results[name])

    if rounds < 5:
        print("(a short run: it shows the benchmark works; its ratios are not the measurement)")
    print("%d rounds, medians (start-up: process start to window mapped):" % rounds)
    for name in commands:
        print("  %-10s start-up %6.1f ms, peak memory %7d kB"
              % (name, median(name, 0) * 1e3, median(name, 1)))
    for index, quantity in enumerate(["start-up time", "peak memory"]):
        ratio = median("dagwaarde", index) / median("bare", index)
        print("dagwaarde / bare baseline, %-14s %5.2fx" % (quantity, ratio))
        ratio = median("dagwaarde", index) / median("text", index)
        print("dagwaarde / text baseline, %-14s %5.2fx  (goal <= %.1fx: %s)"
              % (quantity, ratio, TEXT_GOAL, "met" if ratio <= TEXT_GOAL else "MISSED"))


if __name__ == "__main__":
    main()
