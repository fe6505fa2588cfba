#!/usr/bin/env bash
# Takes docs/window.png: the window under Xvfb after typing the worked
# example (6, 4, 3, 0 in the NMB variant, which scores 4).
# Needs a built program (./dev.sh run or test) and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/release/app/dagwaarde}
command -v import >/dev/null || {
  echo "needs ImageMagick: apt-get install imagemagick" >&2
  exit 1
}

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -nolisten tcp -screen 0 1024x600x24 2>/dev/null &
server=$!
read -r -u "$fd" number
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
trap 'kill "$program_pid" "$server" 2>/dev/null' EXIT

"$program" 2>/dev/null &
program_pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Dagwaarde, Nimbusgilde$' | head -n 1)
sleep 0.5
xdotool type --delay 80 '6'
xdotool key Tab
xdotool type --delay 80 '4'
xdotool key Tab
xdotool type --delay 80 '3'
sleep 0.5
import -window "$window" docs/window.png
echo "wrote docs/window.png"
