"""Speed and memory of dagwaarde-reeks on made-up station records, measured
side by side in one run.

- Speed: on a record of YEARS years of one station's hours, each variant
  (and all three at once) against `wc -l` on the same file, which only reads
  the bytes: the floor. Runs alternate, ROUNDS of each; the medians and
  their ratios are printed.
- Memory: the peak resident memory (ru_maxrss) of `--versie alle` on that
  record against a record of one year: it must not grow with the file.
- Several files: the same record cut into eight files of whole years (as
  KNMI publishes a station's decades), given in reverse order, against the
  one file, `--versie alle`, alternating: reading them must not be slower.
- Overview: `--overzicht jaar` of the long record against its day rows
  (`--versie alle` both), alternating: summing up must cost little; and its
  peak memory against a year's day rows: flat.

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
PARTS = 8
PARTS_GOAL = 1.05  # not slower, within this machine's noise
OVERVIEW_GOAL = 1.1


def split_by_years(path, parts, folder):
    """The record cut into `parts` files of whole years, each with the header;
    streamed, so that this process stays small (a child's peak memory starts
    from its parent's)."""
    header, years = [], set()
    with open(path, encoding="latin-1") as record:
        for line in record:
            if not years and (not line.strip() or line.lstrip().startswith("#")):
                header.append(line)
            elif line.strip():
                years.add(line.split(",")[1][:4])
    years = sorted(years)
    per_part = -(-len(years) // parts)
    part_of = {year: index // per_part for index, year in enumerate(years)}
    paths = [os.path.join(folder, "part%d.txt" % n) for n in range(part_of[years[-1]] + 1)]
    outs = [open(part, "w", encoding="latin-1") for part in paths]
    for out in outs:
        out.writelines(header)
    with open(path, encoding="latin-1") as record:
        for line in record:
            if line.strip() and not line.lstrip().startswith("#"):
                outs[part_of[line.split(",")[1][:4]]].write(line)
    for out in outs:
        out.close()
    return paths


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

        parts = split_by_years(long_record, PARTS, folder)
        several = {"one": [program, "--versie", "alle", long_record],
                   "parts": [program, "--versie", "alle", *reversed(parts)]}
        several_times = {"one": [], "parts": []}
        for _ in range(rounds):
            for name, command in several.items():
                several_times[name].append(run(command)[0])

        overview = {"days": [program, "--versie", "alle", long_record],
                    "years": [program, "--versie", "alle", "--overzicht", "jaar", long_record]}
        overview_times = {"days": [], "years": []}
        for _ in range(rounds):
            for name, command in overview.items():
                overview_times[name].append(run(command)[0])

        peaks = {"long": [], "year": [], "parts": [], "overview": []}
        for _ in range(max(3, rounds // 3)):
            peaks["long"].append(run([program, "--versie", "alle", long_record])[1])
            peaks["year"].append(run([program, "--versie", "alle", one_year])[1])
            peaks["parts"].append(run(several["parts"])[1])
            peaks["overview"].append(run(overview["years"])[1])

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
    one, split = (statistics.median(several_times[name]) for name in ("one", "parts"))
    ratio = split / one
    print("  %-28s %7.1f ms  %5.2fx one file (%.1f ms)  (goal <= %.2fx: %s)"
          % ("%d files, reverse order" % len(parts), split * 1e3, ratio, one * 1e3, PARTS_GOAL,
             "met" if ratio <= PARTS_GOAL else "MISSED"))
    days, years_only = (statistics.median(overview_times[name]) for name in ("days", "years"))
    ratio = years_only / days
    print("  %-28s %7.1f ms  %5.2fx day rows (%.1f ms)  (goal <= %.1fx: %s)"
          % ("--overzicht jaar", years_only * 1e3, ratio, days * 1e3, OVERVIEW_GOAL,
             "met" if ratio <= OVERVIEW_GOAL else "MISSED"))
    long_peak = statistics.median(peaks["long"])
    year_peak = statistics.median(peaks["year"])
    ratio = long_peak / year_peak
    print("peak memory, %d years / 1 year: %d kB / %d kB = %.2fx  (goal <= %.1fx: %s)"
          % (years, long_peak, year_peak, ratio, MEMORY_GOAL,
             "met" if ratio <= MEMORY_GOAL else "MISSED"))
    overview_peak = statistics.median(peaks["overview"])
    ratio = overview_peak / year_peak
    print("peak memory, --overzicht jaar of %d years / 1 year: %d kB / %d kB = %.2fx  "
          "(goal <= %.1fx: %s)" % (years, overview_peak, year_peak, ratio, MEMORY_GOAL,
                                   "met" if ratio <= MEMORY_GOAL else "MISSED"))
    parts_peak = statistics.median(peaks["parts"])
    ratio = parts_peak / year_peak
    print("peak memory, %d files / 1 year: %d kB / %d kB = %.2fx  (goal <= %.1fx: %s)"
          % (len(parts), parts_peak, year_peak, ratio, MEMORY_GOAL,
             "met" if ratio <= MEMORY_GOAL else "MISSED"))


if __name__ == "__main__":
    main()
