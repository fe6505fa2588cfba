#!/usr/bin/env bash
# Draws docs/kalender.png, the README's calendar: dagwaarde-reeks on KNMI's
# own hourly record of De Bilt (tests/data), all three variants. Needs a
# build (./dev.sh run or ./dev.sh test).
set -euo pipefail
cd "$(dirname "$0")/.."
build/release/app/dagwaarde-reeks --versie alle --plaatje docs/kalender.png \
  tests/data/uurgeg_260_2021-2030.zip > /dev/null
echo "docs/kalender.png"
