"""The morning page of 5 places against the runs it is made of, one by one,
measured side by side in one run against the local stand-ins of the four
services (tests/e2e), with the caches warm for both, as on a morning when
the odds' job has just run: the page may cost little more than its parts
(goal: at most 1.2x). Runs alternate, ROUNDS of each; the medians and their
ratio are printed.

Usage: page_bench.py DAGWAARDE_REEKS TESTS_DATA [ROUNDS]
"""
import datetime
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import pagina_harness as harness  # noqa: E402

GOAL = 1.2
# De Bilt and four places around it, whose past days it observed.
WHERE = [("--station", "260"), ("--plaats", "52.08,5.15"), ("--plaats", "52.12,5.20"),
         ("--plaats", "52.09,5.22"), ("--plaats", "52.11,5.13")]


def parts(scratch):
    """The runs of the page, as a user would make them by hand."""
    today = harness.NOW.date()
    year = ["--van", str(today - datetime.timedelta(days=365)), "--tot", str(today - datetime.timedelta(days=1))]
    runs = []
    for n, where in enumerate(WHERE, 1):
        out = lambda name: ["-o", os.path.join(scratch, name + "-%d.csv" % n)]  # noqa: E731
        picture = lambda name: ["--plaatje", os.path.join(scratch, name + "-%d.png" % n)]  # noqa: E731
        runs += [["--verwachting", *where, *out("verwachting"), *picture("verwachting")],
                 ["--kansen", *where, *out("kansen"), *picture("kansen")],
                 ["--ophalen", "--station", "260", "--van", str(today - datetime.timedelta(days=30)),
                  "--tot", str(today - datetime.timedelta(days=1)), *out("waargenomen"), *picture("waargenomen")],
                 ["--toets", "--kansen", *where, *year, *out("toets")],
                 ["--toets", "--kansen", "--per-dag", *where, *year, *out("toets-dagen")]]
    grid = ["--verwachting", "--raster", "10", "--kaart"]
    runs += [[*grid, "--van", str(today), "--tot", str(today + datetime.timedelta(days=1)),
              "-o", os.path.join(scratch, "land.csv"), "--plaatje", os.path.join(scratch, "land.png")],
             [*grid, "--weekend", "-o", os.path.join(scratch, "weekend.csv"),
              "--plaatje", os.path.join(scratch, "weekend.png")]]
    return runs


def main():
    program, data = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    services = harness.Services(data)
    folder = tempfile.mkdtemp(prefix="dagwaarde-pagina-bench-")
    try:
        env = harness.environment(services, folder)
        harness.log_mornings(program, services, env, mornings=3, places=WHERE)
        page = ["--pagina", os.path.join(folder, "pagina")] + [a for where in WHERE for a in where]
        scratch = os.path.join(folder, "los")
        os.mkdir(scratch)

        def the_page():
            done = harness.run(program, services, env, *page)
            assert done.returncode == 0, done.stderr.decode()

        def one_by_one():
            for arguments in parts(scratch):
                done = harness.run(program, services, env, *arguments)
                assert done.returncode == 0, (arguments, done.stderr.decode())

        the_page()  # the caches filled, as the morning's odds job leaves them
        one_by_one()
        times = {"page": [], "parts": []}
        for _ in range(rounds):
            for name, work in (("page", the_page), ("parts", one_by_one)):
                started = time.perf_counter()
                work()
                times[name].append(time.perf_counter() - started)
        page_time, parts_time = statistics.median(times["page"]), statistics.median(times["parts"])
        ratio = page_time / parts_time
        if rounds < 5:
            print("(a short run: it shows the benchmark works; its ratio is not the measurement)")
        print("page of %d places, %d rounds, medians: %.0f ms, its %d runs one by one %.0f ms: %.2fx  "
              "(goal <= %.1fx: %s)" % (len(WHERE), rounds, page_time * 1e3, len(parts(scratch)),
                                       parts_time * 1e3, ratio, GOAL, "met" if ratio <= GOAL else "MISSED"))
    finally:
        services.close()
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
