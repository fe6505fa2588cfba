"""Start-up time and peak memory of Dagwaarde against a bare Qt Widgets
window, in one run on one private X server (Xvfb).

Each round starts both programs, one after the other and in alternating
order, and measures for each
- the time from just before the process is started until its window holds
  the X keyboard focus, i.e. is shown and activated;
- its peak resident memory (VmHWM) once the window has been up for a while.
It prints the medians and the ratios Dagwaarde / baseline.

Usage: startup_bench.py DAGWAARDE BASELINE [ROUNDS]
"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from Xlib import X, display  # noqa: E402
from xsession import TIMEOUT, XServer  # noqa: E402

SETTLE_SECONDS = 0.3  # time for the first paint before the peak is read
GOALS = {"start-up time": 1.3, "peak memory": 1.2}


def focus_owner_pid(connection, pid_atom):
    focus = connection.get_input_focus().focus
    if focus in (X.NONE, X.PointerRoot) or focus == connection.screen().root:
        return None
    try:
        prop = focus.get_full_property(pid_atom, X.AnyPropertyType)
    except Exception:  # the window went away between the two requests
        return None
    return prop.value[0] if prop else None


def measure(server, connection, command):
    """Seconds until the program's window is focused, and its peak kB."""
    pid_atom = connection.intern_atom("_NET_WM_PID")
    start = time.perf_counter()
    process = subprocess.Popen(command, env=server.env, stderr=subprocess.DEVNULL)
    try:
        deadline = start + TIMEOUT
        while focus_owner_pid(connection, pid_atom) != process.pid:
            if time.perf_counter() > deadline:
                raise RuntimeError("%s never took the focus" % command[0])
            time.sleep(0.0005)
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
    server = XServer()
    connection = display.Display(server.name)
    results = {program: [], baseline: []}
    try:
        measure(server, connection, [baseline])  # warm the caches once
        for round_number in range(rounds):
            order = [program, baseline] if round_number % 2 == 0 else [baseline, program]
            for command in order:
                results[command].append(measure(server, connection, [command]))
    finally:
        connection.close()
        server.stop()

    def median(command, index):
        return statistics.median(result[index] for result in results[command])

    print("%d rounds, medians:" % rounds)
    print("  %-12s start-up %6.1f ms, peak memory %7d kB"
          % ("dagwaarde", median(program, 0) * 1e3, median(program, 1)))
    print("  %-12s start-up %6.1f ms, peak memory %7d kB"
          % ("baseline", median(baseline, 0) * 1e3, median(baseline, 1)))
    for index, name in enumerate(GOALS):
        ratio = median(program, index) / median(baseline, index)
        print("%-36s %5.2fx  (goal <= %.1fx: %s)"
              % ("dagwaarde / baseline, " + name, ratio, GOALS[name],
                 "met" if ratio <= GOALS[name] else "MISSED"))


if __name__ == "__main__":
    main()
