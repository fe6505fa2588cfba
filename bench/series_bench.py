"""Speed and memory of dagwaarde-reeks on made-up station records, measured
side by side in one run.

- Speed: on a record of YEARS years of one station's hours, each variant
  (and all three at once) against `wc -l` on the same file, which only reads
  the bytes: the floor. Runs alternate, ROUNDS of each; the medians and
  their ratios are printed.
- Memory: the peak resident memory (ru_maxrss) of `--versie alle` on that
  record against a record of one year: it must not grow with the file.

Usage: series_bench.py DAGWAARDE_REEKS [ROUNDS] [YEARS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from make_hourly_record import write_record  # noqa: E402

SPEED_GOAL = 4.0
MEMORY_GOAL = 1.2
VARIANTS = ["nmb", "wol", "zon", "alle"]


def run(command):
    """Seconds and peak kB of one run, output discarded."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError("%s failed" % " ".join(command))
    return elapsed, usage.ru_maxrss


def main():
    program = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    years = int(sys.argv[3]) if len(sys.argv) > 3 else 70
    with tempfile.TemporaryDirectory(prefix="dagwaarde-bench-") as folder:
        long_record = os.path.join(folder, "long.txt")
        one_year = os.path.join(folder, "year.txt")
        write_record(long_record, 2020 - years, years)
        write_record(one_year, 2019, 1)
        with open(long_record, "rb") as record:
            lines = sum(block.count(b"\n") for block in iter(lambda: record.read(1 << 20), b""))

        commands = {"wc -l": ["wc", "-l", long_record]}
        for variant in VARIANTS:
            commands[variant] = [program, "--versie", variant, long_record]
        times = {name: [] for name in commands}
        run(commands["wc -l"])  # the file into the page cache
        for _ in range(rounds):
            for name, command in commands.items():
                times[name].append(run(command)[0])

        peaks = {"long": [], "year": []}
        for _ in range(max(3, rounds // 3)):
            peaks["long"].append(run([program, "--versie", "alle", long_record])[1])
            peaks["year"].append(run([program, "--versie", "alle", one_year])[1])

    floor = statistics.median(times["wc -l"])
    if rounds < 5 or years < 70:
        print("(a short run: it shows the benchmark works; its ratios are not the measurement)")
    print("%d years, %d lines, %d rounds, medians:" % (years, lines, rounds))
    print("  %-28s %7.1f ms" % ("wc -l", floor * 1e3))
    for variant in VARIANTS:
        median = statistics.median(times[variant])
        ratio = median / floor
        print("  %-28s %7.1f ms  %5.2fx wc -l  (goal <= %.0fx: %s)"
              % ("dagwaarde-reeks --versie " + variant, median * 1e3, ratio, SPEED_GOAL,
                 "met" if ratio <= SPEED_GOAL else "MISSED"))
    long_peak = statistics.median(peaks["long"])
    year_peak = statistics.median(peaks["year"])
    ratio = long_peak / year_peak
    print("peak memory, %d years / 1 year: %d kB / %d kB = %.2fx  (goal <= %.1fx: %s)"
          % (years, long_peak, year_peak, ratio, MEMORY_GOAL,
             "met" if ratio <= MEMORY_GOAL else "MISSED"))


if __name__ == "__main__":
    main()
