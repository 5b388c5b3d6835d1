#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests and the end-to-end scenarios, which
# drive the real Velmora.exe under Wine on a virtual X display. Ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
build=${VELMORA_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja
cmake --build "$build"
echo "End-to-end screenshots go to $build/e2e-shots/"
ctest --test-dir "$build" --output-on-failure
