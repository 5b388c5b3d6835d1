#!/usr/bin/env bash
# Replays a fuzz target's corpus, then fuzzes on from it for a fixed number of runs with a fixed
# seed. New inputs, and the input of any fault, go to the work folder, never into the corpus.
# usage: replay.sh <fuzz target> <corpus folder> <work folder> <runs>
set -euo pipefail
target=$1 corpus=$2 work=$3 runs=$4

rm -rf "$work"
mkdir -p "$work/new"
# Reports name source lines when a symbolizer is there (Debian's llvm-14 ships it with a suffix).
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ]; then
  for s in llvm-symbolizer llvm-symbolizer-14; do
    if command -v "$s" >/dev/null; then export ASAN_SYMBOLIZER_PATH=$(command -v "$s"); break; fi
  done
fi
exec "$target" -seed=1 -runs="$runs" -timeout=30 -print_final_stats=1 -artifact_prefix="$work/" \
     "$work/new" "$corpus"
