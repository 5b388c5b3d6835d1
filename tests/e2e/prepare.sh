#!/usr/bin/env bash
# Start of an e2e run: the Wine prefix every scenario copies, and an empty screenshot folder.
#   prepare.sh E2E_ROOT SHOTS
set -u
source "$(dirname "$0")/lib/wine-env.sh"
root=${1:?prepare.sh E2E_ROOT SHOTS}
shots=${2:?prepare.sh E2E_ROOT SHOTS}
rm -rf "$shots" "$root/run"
mkdir -p "$shots"
started=$SECONDS
velmora_prepare_prefix "$root/prefix"
echo "Wine prefix ready in $root/prefix ($((SECONDS - started)) s)"
