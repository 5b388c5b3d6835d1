#!/usr/bin/env bash
# No key reaches another program while locked. With win屏保 on and the clicks stopped, a program
# started while locked (a window of vdrive's with a text box) takes the foreground; the first key
# typed does not reach it and brings the foreground back to the lock, and the next keys go into
# the password box and unlock. The same under the fireworks screensaver: the first key brings the
# foreground back to the screensaver, the next one closes it, and the program has seen none.
#
# Wine lets any program take the foreground, so the program here takes it by itself (on Windows
# only a program the user works with may); what the lock does about it is the same.
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin lock_foreground

# Starts the other program and waits until it holds the foreground; prints its window and box.
start_editor() {
  vd_background editor editor --title "另一个程序" --for 120
  wait_output editor '^ready$' || abort "the other program did not start: $(cat "$WORK/editor.out")"
  editor=$(field window "$(cat "$WORK/editor.out")")
  box=$(field box "$(cat "$WORK/editor.out")")
  vd wait-foreground "$editor" >/dev/null || abort "the other program did not take the foreground"
}

editor_text() { vd children "$editor" | awk -F'\t' -v box="$box" '$1 == box { print $6 }'; }

# ---- the lock itself -------------------------------------------------------------------------
session_begin lock
python3 "$STORE_PY" set "$STORE" win屏保=1
start_locked
say "waiting for the clicks to stop (3 idle seconds)"
vd wait-idle 1500 >/dev/null || abort "the clicks did not stop"
start_editor
# Wine draws the active window above the lock here, though its own z-order keeps the lock on top.
shot lock_foreground-other "$lock"

say "a key while the other program has the foreground"
vd keys - x || abort "cannot type"
vd wait-foreground "$lock" >/dev/null || e2e_fail "the lock did not take the foreground back after the first key"
expect_eq "text the other program got" "$(editor_text)" ""
shot lock_foreground-taken-back "$lock"

say "the next keys: the password, into the lock's box"
vd keys - 4 0 8 3 1 7 enter || abort "cannot type"
vd wait-gone "$lock" || abort "the password typed after the first key did not unlock"
expect_eq "text the other program got" "$(editor_text)" ""
expect_field "unlocked: main window enabled" "$(vd info "$main")" enabled 1
vd_background_end editor
vd close "$main"
expect_exit 0

# ---- under the screensaver, at once (屏保时间 0.4 is 0 whole minutes) --------------------------
session_begin screensaver
python3 "$STORE_PY" set "$STORE" win屏保=1 屏保=1 屏保时间=0.4
start_locked
saver=$(vd wait-window Form6 --owner "$lock") || abort "no screensaver"
say "waiting for the clicks to stop (3 idle seconds)"
vd wait-idle 1500 >/dev/null || abort "the clicks did not stop"
start_editor
expect_field "the screensaver while the other program has the foreground" "$(vd info "$saver")" visible 1

say "a key while the other program has the foreground, behind the screensaver"
vd keys - x || abort "cannot type"
vd wait-foreground "$saver" >/dev/null || e2e_fail "the screensaver did not take the foreground back after the first key"
expect_eq "text the other program got" "$(editor_text)" ""

say "the next key closes the screensaver"
vd keys - a || abort "cannot type"
vd wait-gone "$saver" || e2e_fail "the next key did not reach the screensaver"
expect_eq "text the other program got" "$(editor_text)" ""
expect_field "the lock after the screensaver" "$(vd info "$lock")" visible 1
expect_clip "the lock after the screensaver" "$(band_of "$lock")"

scenario_end
