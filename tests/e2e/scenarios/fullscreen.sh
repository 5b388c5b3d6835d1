#!/usr/bin/env bash
# 全屏 decides whether the main window opens maximised: 1 does, NULL counts as 0. Either way it
# is topmost and its pictures stay at its top-left. The close box (WM_CLOSE) ends the program.
source "$(dirname "$0")/../lib/scenario.sh"
scenario_begin fullscreen

# case  全屏  zoomed
while read -r case fullscreen zoomed; do
  session_begin "$case"
  python3 "$STORE_PY" set "$STORE" "全屏=$fullscreen" || abort "cannot set 全屏 in stop.sys"
  velmora_start
  win=$(vd wait-window "$MAIN_TITLE") || abort "no window titled '$MAIN_TITLE'"
  info=$(vd info "$win")
  expect_field "maximised" "$info" zoomed "$zoomed"
  expect_field "topmost" "$info" topmost 1
  expect_field "visible" "$info" visible 1
  if ((zoomed)); then
    IFS=, read -r x _ w _ <<<"$(field window "$info")"
    ((x <= 0 && x + w >= 1024)) || e2e_fail "a maximised window spans the screen: window is $(field window "$info")"
  fi
  expect_field "lock-now tile place" "$(vd child "$win" Image3)" rect 200,88,60,60
  shot "fullscreen-$case" "$win"
  vd close "$win" || abort "cannot close the main window"
  expect_exit 0
done <<'CASES'
on   1    1
null null 0
CASES

scenario_end
