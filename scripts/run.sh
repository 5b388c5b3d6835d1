#!/usr/bin/env bash
# Builds Velmora.exe with a fresh stop.sys beside it and runs it under Wine: on the current X
# display when there is one, else on a virtual display, where it leaves a screenshot and says where.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/setup.sh
build=${VELMORA_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target win64
bin=$root/$build/win64/bin
echo "Velmora.exe and stop.sys: $bin"

# shellcheck source=../tests/e2e/lib/wine-env.sh
source tests/e2e/lib/wine-env.sh
prefix=$root/$build/wine-prefix
[ -f "$prefix/.velmora-prepared" ] || velmora_prepare_prefix "$prefix"
export WINEPREFIX=$prefix

if [ -n "${DISPLAY:-}" ]; then
  exec wine "$bin/Velmora.exe"
fi

velmora_start_display
trap 'wineserver -k 2>/dev/null; velmora_stop_display' EXIT
wine "$bin/Velmora.exe" &
# The main window is up once its title carries the version.
title="^Velmora v$(velmora_version "$root" | sed 's/\./\\./g')\$"
for _ in $(seq 1 300); do
  xdotool search --name "$title" >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1  # let it paint
shot=$root/$build/velmora.png
import -window root "$shot"
echo "No X display: Velmora ran on a virtual one. Screenshot: $shot"
