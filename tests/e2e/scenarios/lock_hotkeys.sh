#!/usr/bin/env bash
# Another program's global hot keys (Ctrl+Alt+K, the same with the right Alt, and F9) fire before
# the lock and after the unlock, never while locked; an application command sent to the lock
# window ends there. With a German keyboard, a password typed with Shift and AltGr ("Ab@{3!")
# still unlocks.
#
# The hot keys' program also has a hot key on Clear, a key the lock lets through: its firing marks
# that every key typed before it has been dealt with (hot keys fire in the order of the keys).
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin lock_hotkeys

CHORDS=(ctrl+alt+k ctrl+ralt+k f9)

# ---- hot keys and application commands -----------------------------------------------------------
session_begin hotkeys
velmora_start
main=$(vd wait-window "$MAIN_TITLE") || abort "no main window"
vd_background hotkeys hotkeys --for 300
wait_output hotkeys '^ready$' || abort "the hot keys could not be registered: $(cat "$WORK/hotkeys.out")"
expect_eq "hot keys before the lock" "$(fired_by_chords "$main" "${CHORDS[@]}")" "ctrl+alt+k ctrl+alt+k f9 clear"

lock_with_ctrl_l "$main"
expect_eq "hot keys while locked" "$(fired_by_chords "$lock" "${CHORDS[@]}")" "clear"
expect_locked "after the hot keys" "$main" "$lock" "$band"
expect_wrong "after the hot keys" "$lock" text:1 enter

say "an application command (volume mute) sent to each window"
# vdrive's complaints, if any, go into what is compared, so that a failure tells them.
mute() { vd send "$1" WM_APPCOMMAND 0 $((8 << 16)) 2>&1 || echo "vdrive ended with $?"; }
expect_eq "WM_APPCOMMAND to the lock window" "$(mute "$lock")" "result=1"
expect_eq "WM_APPCOMMAND to the main window, passed on" "$(mute "$main")" "result=0"

unlock_with enter "$main" "$lock"
expect_eq "hot keys after the unlock" "$(fired_by_chords "$main" "${CHORDS[@]}")" "ctrl+alt+k ctrl+alt+k f9 clear"
vd_background_end hotkeys
vd close "$main"
expect_exit 0

# ---- a password typed with Shift and AltGr, on a German keyboard ---------------------------------
# Pressed on the X server's keyboard (XTest), so that the X server's layout makes the characters;
# Wine reads that layout when the session's first program starts. Wine hands AltGr (the right Alt
# key) on as a key of its own, without Ctrl: what Windows does (Ctrl and right Alt) is the unit
# tests' to show.
press_x_keys() {
  python3 - "$@" <<'PY'
import ctypes, sys, time
x11, xtest = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(x11.XOpenDisplay(None))
if not display:
    sys.exit("cannot open the X display")
for key in sys.argv[1:]:  # +N presses X keycode N, -N releases it
    xtest.XTestFakeKeyEvent(display, int(key[1:]), key[0] == "+", 0)
    x11.XFlush(display)
    time.sleep(0.05)
PY
}

session_begin altgr
setxkbmap -display "$DISPLAY" -layout de || abort "cannot set a German keyboard layout"
python3 "$STORE_PY" password "$STORE" 'Ab@{3!'
start_locked
vd keys "$lock" text:0 back || abort "cannot type into the lock window"
# X keycodes of a pc105 keyboard: left Shift 50, A 38, B 56, right Alt (AltGr) 108, Q 24, 7 16,
# 3 12, 1 10, Enter 36. "Ab@{3!" then Enter.
press_x_keys +50 +38 -38 -50 +56 -56 +108 +24 -24 -108 +108 +16 -16 -108 +12 -12 +50 +10 -10 -50 +36 -36 ||
  abort "cannot press keys on the X keyboard"
vd wait-gone "$lock" || abort "the password typed with Shift and AltGr did not unlock"
vd close "$main"
expect_exit 0

scenario_end
