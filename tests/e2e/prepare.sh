#!/usr/bin/env bash
# Start of an e2e run: the Wine prefix every scenario copies, and an empty screenshot folder.
#   prepare.sh E2E_ROOT SHOTS [RELEASE_ZIP]
# With RELEASE_ZIP, the zip is unpacked into E2E_ROOT/unpacked: the scenarios test what a user downloads.
set -u
source "$(dirname "$0")/lib/wine-env.sh"
root=${1:?prepare.sh E2E_ROOT SHOTS}
shots=${2:?prepare.sh E2E_ROOT SHOTS}
rm -rf "$shots" "$root/run"
mkdir -p "$shots"
if [ -n "${3:-}" ]; then
  rm -rf "$root/unpacked"
  mkdir -p "$root/unpacked"
  (cd "$root/unpacked" && cmake -E tar xf "$3") || velmora_die "cannot unpack $3"
  echo "Unpacked $3 into $root/unpacked"
fi
started=$SECONDS
velmora_prepare_prefix "$root/prefix"
echo "Wine prefix ready in $root/prefix ($((SECONDS - started)) s)"
