#!/usr/bin/env bash
# The lock window opened with Ctrl+L: the pointer is held in the band of the window's place and the
# screensaver flags are those of the lock; a wrong password is told in red; Alt+F4, WM_CLOSE from
# another program to either window and Ctrl+L leave the machine locked; Alt+Enter and Enter with
# the right password unlock and free everything again; a second lock opens with an empty box.
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin lock

# ---- Ctrl+L, with win屏保 off: everything that must not unlock, then Alt+Enter and Enter --------
session_begin ctrl_l
python3 "$STORE_PY" set "$STORE" win屏保=0
velmora_start
main=$(vd wait-window "$MAIN_TITLE") || abort "no main window"
expect_spi "before the lock" 1 0
lock_with_ctrl_l "$main"
pid=$(field pid "$(vd info "$main")")
info=$(vd info "$lock")
expect_field "lock window topmost" "$info" topmost 1
expect_field "lock window in front" "$info" foreground 1
expect_field "lock window caption" "$info" caption 1
expect_field "lock window has no control box" "$info" sysmenu 0
expect_field "main window disabled under the lock" "$(vd info "$main")" enabled 0
expect_clip "locked" "$band"
expect_confined "locked" "$band"
expect_spi "locked with win屏保=0" 0 1
shot lock "$lock"

say "a wrong password, cleared by the next change of the box"
expect_wrong "123 and Enter" "$lock" text:123 enter
expect_like "the red line's place (x,y,w,h)" "$(field rect "$(vd child "$lock" "$WRONG")")" "16,152,*,*"
shot lock-wrong "$lock"

say "close requests and Ctrl+L"
expect_wrong "Alt+F4" "$lock" alt+f4 text:1 enter
vd close "$lock"
expect_wrong "WM_CLOSE to the lock window" "$lock" text:1 enter
vd close "$main"
expect_wrong "WM_CLOSE to the main window" "$lock" text:1 enter
expect_wrong "Ctrl+L in the lock window" "$lock" ctrl+l enter
expect_eq "windows of the program after Ctrl+L while locked" "$(count_forms "$pid")" 2
expect_locked "after the close requests and Ctrl+L" "$main" "$lock" "$band"

say "Alt+Enter"
expect_wrong "a wrong password with Alt+Enter" "$lock" text:000 alt+enter
unlock_with alt+enter "$main" "$lock"

say "a second lock opens empty"
lock_with_ctrl_l "$main"
expect_eq "red line of a new lock" "$(vd children "$lock" | awk -F'\t' '$5 ~ /^16,152,/ {print "[" $6 "]"}')" "[]"
vd keys "$lock" enter || abort "cannot type into the lock window"
vd wait-child "$lock" "$WRONG" --visible >/dev/null ||
  e2e_fail "Enter at once in a new lock did not tell a wrong password (the last one still typed in?)"
unlock_with enter "$main" "$lock"
vd close "$main"
expect_exit 0

scenario_end
