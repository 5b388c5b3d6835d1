#!/usr/bin/env bash
# End of an e2e run: where its screenshots are.
#   shots.sh SHOTS
shots=${1:?shots.sh SHOTS}
echo "Screenshots of this run: $shots"
ls -1 "$shots" 2>/dev/null | sed 's/^/  /'
