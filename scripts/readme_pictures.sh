#!/usr/bin/env bash
# Draws the README's pictures into docs/ with dagwaarde-reeks: the calendar,
# a month and the three overviews from KNMI's own hourly record of De Bilt
# (tests/data), a forecast week from the local stand-in for Open-Meteo
# (tests/e2e/open_meteo_stand_in.py), which answers with real De Bilt hours,
# and a week of odds from the stand-in for its Ensemble API
# (tests/e2e/ensemble_stand_in.py) on 12 June 2026 (real hours of June 2024),
# beside the normal from the KNMI stand-in, and how good a month of such
# odds was. The maps: two days of every station from the forecast's
# stand-in (each station its own real days of De Bilt), two days of a 10 km
# grid from it (places near each other alike), and the summer of 2024 from
# KNMI's files of De Bilt and Woensdrecht (tests/data). Last, the morning page
# in a browser (tests/e2e/pagina_harness.py).
# Needs a build (./dev.sh test).
set -euo pipefail
cd "$(dirname "$0")/.."
reeks=build/release/app/dagwaarde-reeks
record=tests/data/uurgeg_260_2021-2030.zip
"$reeks" "$record" --versie alle --plaatje docs/kalender.png > /dev/null
"$reeks" "$record" --van 2024-07-01 --tot 2024-07-31 --plaatje docs/juli.png > /dev/null
for period in jaar seizoen maand; do
  "$reeks" "$record" --overzicht "$period" --plaatje "docs/$period.png" > /dev/null
done
"$reeks" "$record" tests/data/uurgeg_340_zomer2024.zip --station alle --van 2024-06-01 \
  --tot 2024-08-31 --kaart --plaatje docs/kaart-zomer.png > /dev/null
cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT
/usr/bin/python3 - "$reeks" "$record" "$cache" <<'PYTHON'
import os, subprocess, sys
sys.path.insert(0, "tests/e2e")
import open_meteo_stand_in
reeks, record, cache = sys.argv[1:]
stand_in = open_meteo_stand_in.StandIn(record)
try:
    subprocess.run([reeks, "--verwachting", "--station", "260", "--plaatje", "docs/week.png"],
                   check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, XDG_CACHE_HOME=cache,
                            DAGWAARDE_VERWACHTING_URL=stand_in.url))
    stand_in.vary_by_place = True
    subprocess.run([reeks, "--verwachting", "--station", "alle", "--dagen", "2", "--kaart",
                    "--plaatje", "docs/kaart-verwachting.png"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=dict(os.environ, XDG_CACHE_HOME=cache + "/kaart",
                            DAGWAARDE_VERWACHTING_URL=stand_in.url,
                            DAGWAARDE_NU="2026-06-12T06:00Z"))
    # The field of a 10 km grid, places near each other alike.
    stand_in.vary_by_place = False
    stand_in.vary_smoothly = True
    subprocess.run([reeks, "--verwachting", "--raster", "10", "--station", "260", "--station", "280",
                    "--dagen", "2", "--kaart", "--plaatje", "docs/kaart-raster.png"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=dict(os.environ, XDG_CACHE_HOME=cache + "/raster",
                            DAGWAARDE_VERWACHTING_URL=stand_in.url,
                            DAGWAARDE_NU="2026-06-12T06:00Z"))
finally:
    stand_in.close()
PYTHON
/usr/bin/python3 - "$reeks" "$record" "$cache" <<'PYTHON'
import datetime, os, subprocess, sys
sys.path.insert(0, "tests/e2e")
import ensemble_stand_in, knmi_stand_in
reeks, record, cache = sys.argv[1:]
ensemble = ensemble_stand_in.StandIn(record)
knmi = knmi_stand_in.StandIn(record)  # the normal's years, and the days observed
knmi.years_back = 2
environment = dict(os.environ, XDG_CACHE_HOME=cache, XDG_DATA_HOME=cache,
                   DAGWAARDE_KANSEN_URL=ensemble.url, DAGWAARDE_KNMI_URL=knmi.url,
                   DAGWAARDE_KNMI_PAUSE="0")


def run(now, *args):
    ensemble.model_run = now.replace(hour=0, minute=0)
    subprocess.run([reeks, *args], check=True, stdout=subprocess.DEVNULL,
                   env=dict(environment, DAGWAARDE_NU=now.strftime("%Y-%m-%dT%H:%MZ")))


try:
    run(datetime.datetime(2026, 6, 12, 6, 0), "--kansen", "--station", "260",
        "--plaatje", "docs/kansen.png")
    # A month of mornings in the log, then how good they were.
    for day in range(1, 31):
        run(datetime.datetime(2026, 5, 15, 6, 0) + datetime.timedelta(days=day), "--kansen",
            "--station", "260", "-o", os.devnull)
    run(datetime.datetime(2026, 6, 15, 8, 0), "--toets", "--kansen", "--station", "260",
        "--plaatje", "docs/kansen-toets.png")
finally:
    ensemble.close()
    knmi.close()
PYTHON
ls docs/*.png
# The morning page of De Bilt from all four
# stand-ins, after nine mornings of odds, as a phone shows its top, in
# headless Chromium.
/usr/bin/python3 - "$reeks" "$cache" <<'PYTHON'
import os, sys
sys.path.insert(0, "tests/e2e")
import pagina_harness as harness
import pagina_browser_test as browser
reeks, cache = sys.argv[1:]
services = harness.Services("tests/data")
try:
    env = harness.environment(services, cache, cache="pagina-cache")
    harness.log_mornings(reeks, services, env)
    page = os.path.join(cache, "pagina")
    done = harness.run(reeks, services, env, "--pagina", page, "--station", "260")
    assert done.returncode == 0, done.stderr.decode()
    phone = browser.browser(390, 1400)
    try:
        phone.get("file://" + page + "/index.html")
        phone.save_screenshot("docs/pagina.png")
    finally:
        phone.quit()
finally:
    services.close()
PYTHON
