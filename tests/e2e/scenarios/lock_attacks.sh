#!/usr/bin/env bash
# What a planted or misbehaving program may do to a lock window, from vdrive's process: move and
# size it, move it with the system's own move and size commands and the arrow keys, disable it,
# make it a child of a window of its own, destroy it from inside its thread; re-key the password
# box's mask and limit; write another password into stop.sys. After each, the lock holds: the
# same place, enabled, a top-level window of the main window, masked, the pointer in its band, a
# wrong password refused; a lock window taken down opens again at once, on the same password,
# with the system and the keyboard still held. The right password unlocks, and only then the program tells of the
# wrong ones typed more than 30 seconds before it.
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin lock_attacks

ATTEMPTS=0  # wrong passwords typed so far
# One wrong password (see expect_wrong); the program stamps it between LAST_FROM and LAST_TO.
attempt() {
  LAST_FROM=$(date +%s)
  expect_wrong "$@"
  LAST_TO=$(date +%s)
  ATTEMPTS=$((ATTEMPTS + 1))
}

# The lock window as it opened, within a second of an attack: at its place, shown, enabled,
# topmost, a top-level window owned by the main window; the pointer held in its band.
expect_held() {
  local what=$1 info held started
  started=$(e2e_ms)
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    info=$(vd info "$lock") || break
    held="$(field window "$info") $(field visible "$info")$(field enabled "$info")$(field topmost "$info")"
    held+=" $(field toplevel "$info") $(field owner "$info") $(field clip "$(vd clip)")"
    [ "$held" != "$PLACE 111 1 $main $band" ] || return 0
    (($(e2e_ms) - started < 1000)) || break
  done
  e2e_fail "$what: not held within a second: window, shown/enabled/topmost, top-level, owner, clip:" \
    "'$held', expected '$PLACE 111 1 $main $band'"
}

session_begin attacks
start_locked
PLACE=$(field window "$(vd info "$lock")")
expect_held "the lock as it opened"

say "moved and sized by another program"
vd set-pos "$lock" 3000 3000 >/dev/null || e2e_fail "set-pos failed"
expect_held "SetWindowPos to 3000,3000"
vd set-pos "$lock" 10 10 600 500 >/dev/null || e2e_fail "set-pos failed"
expect_held "SetWindowPos to 10,10, 600 x 500"
for command in 0xF010 0xF000; do  # SC_MOVE, SC_SIZE: arrow keys would then move or size it
  vd post "$lock" WM_SYSCOMMAND "$command" >/dev/null || e2e_fail "WM_SYSCOMMAND $command did not go out"
  attempt "WM_SYSCOMMAND $command, then arrow keys" "$lock" right right right down down enter
  expect_held "WM_SYSCOMMAND $command and arrow keys"
done

say "disabled by another program"
vd enable "$lock" 0 || e2e_fail "enable 0 failed"
expect_held "EnableWindow FALSE"
attempt "typed after EnableWindow FALSE" "$lock" text:1 enter

say "made the child of another program's window"
adopted=$(vd set-parent "$lock" --keep 2) || e2e_fail "set-parent failed"
expect_field "SetParent to a window of vdrive's" "$adopted" parented 1
expect_field "the lock a child when the other window went" "$adopted" still_child 0
expect_held "SetParent"
attempt "typed after SetParent" "$lock" text:1 enter

say "taken down from inside its own thread"
# Re-parented, the lock is back on its next tick, before a window of another program that goes away
# takes it down; code another program injects into its thread may still destroy it. Either way it
# opens again at once. The screensaver-active flag set from outside meanwhile stays as it is: a
# lock that opens again does not set the system again.
vd spi --active 1 >/dev/null
vd_background hotkeys hotkeys --for 300
wait_output hotkeys '^ready$' || abort "the hot keys could not be registered: $(cat "$WORK/hotkeys.out")"
old=$lock
vd destroy "$lock" || e2e_fail "destroy failed"
vd wait-gone "$old" || abort "the lock window was not destroyed"
lock=$(wait_lock "$main") || abort "no lock window after the old one was destroyed"
expect_held "a lock window opened again"
expect_field "main window under the lock opened again" "$(vd info "$main")" enabled 0
expect_spi "the system still held by the lock opened again" 1 1
expect_eq "another program's hot keys at the lock opened again" "$(fired_by_chords "$lock" f9 ctrl+alt+k)" "clear"
vd_background_end hotkeys
shot lock_attacks-again "$lock"
attempt "in the lock opened again" "$lock" text:1 enter

say "the password box re-keyed by another program"
edit=$(edit_of "$lock")
vd send "$edit" 0xCC 0 >/dev/null || e2e_fail "EM_SETPASSWORDCHAR 0 did not go out"
expect_field "mask after EM_SETPASSWORDCHAR 0 (EM_GETPASSWORDCHAR)" "$(vd send "$edit" 0xD2)" result 42
vd send "$edit" 0xC5 100 >/dev/null || e2e_fail "EM_SETLIMITTEXT 100 did not go out"
expect_field "limit after EM_SETLIMITTEXT 100 (EM_GETLIMITTEXT)" "$(vd send "$edit" 0xD5)" result 10
attempt "fifteen characters typed" "$lock" text:abcdefghijklmno enter  # every key handled once it tells
expect_field "characters the box took of 15" "$(vd send "$edit" 0x000E)" result 10  # WM_GETTEXTLENGTH
shot lock_attacks-masked "$lock"

say "an empty password written into stop.sys while locked"
python3 "$STORE_PY" set "$STORE" 密码= || abort "cannot write stop.sys"
attempt "Enter on an empty box" "$lock" enter
expect_held "after the empty password in stop.sys"

say "the right password, more than 30 seconds after the last wrong one but for a slip just before"
counted=$ATTEMPTS from=$LAST_FROM to=$LAST_TO
while (($(date +%s) - to <= 31)); do sleep 1; done
attempt "a slip just before the right password" "$lock" text:408316 enter
unlock_with enter "$main" "$lock"
expect_field "unlocked: main window enabled" "$(vd info "$main")" enabled 1
told=
for ((t = from; t <= to; t++)); do
  [ "$TOLD" != "锁定期间有 $counted 次错误的解锁尝试，最近一次在 $(date -d "@$t" +%H:%M:%S)。" ] || told=$TOLD
done
[ -n "$told" ] || e2e_fail "the box after the unlock: got '$TOLD', expected $counted attempts, the last" \
  "at $(date -d "@$from" +%H:%M:%S) to $(date -d "@$to" +%H:%M:%S)"

vd close "$main"
expect_exit 0
scenario_end
