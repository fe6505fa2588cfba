#!/usr/bin/env bash
# Draws docs/kalender.png, the README's calendar: dagwaarde-reeks on a
# made-up five-year record of De Bilt, all three variants. Needs a build
# (./dev.sh run or ./dev.sh test).
set -euo pipefail
cd "$(dirname "$0")/.."
record=$(mktemp --suffix=.txt)
trap 'rm -f "$record"' EXIT
python3 scripts/make_hourly_record.py "$record" 2019 5
build/release/app/dagwaarde-reeks --versie alle --plaatje docs/kalender.png "$record" > /dev/null
echo "docs/kalender.png"
