#!/usr/bin/env bash
# The keys that switch away from the lock (Alt+Tab, Alt+Esc, Ctrl+Esc, Ctrl+Shift+Esc, Alt+Space,
# the Windows keys, Alt+F4) are held back while locked and reach the system again after the
# unlock; Ctrl+Alt+Del (plain keys under Wine, whose Delete is held back as any key with Alt) and
# ten seconds of a held-down Enter leave Velmora running, locked and answering.
#
# Wine has no task switcher, so that nothing switched proves nothing. The witness is a keyboard
# hook of vdrive's, installed before the lock's: low-level hooks run newest first, each handing a
# key on to the older ones, so the witness sees exactly the keys the lock lets through. A marker
# key after each chord marks where the chord's keys end: Clear (the keypad's 5 without Num Lock),
# which the lock lets through and which types nothing.
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin lock_keys

MARKER=0x0c

# Types the chords of the table on stdin ("chord|keys seen going down"), each followed by the
# marker, into WIN, and expects the witness to see exactly those keys go down for each chord.
expect_witnessed() {
  local when=$1 window=$2 chords=() expected=() chord seen from got i
  while IFS='|' read -r chord seen; do
    chords+=("$chord" "vk:$MARKER")
    expected+=("$seen")
  done
  from=$(output_lines witness)
  vd keys "$window" "${chords[@]}" || abort "$when: cannot type into $window"
  wait_markers "${#expected[@]}" "$from" || abort "$when: the witness did not see every marker"
  mapfile -t got < <(witness_downs "$from")
  for i in "${!expected[@]}"; do
    expect_eq "$when: keys the witness saw go down for ${chords[$((2 * i))]}" "${got[$i]:-}" "${expected[$i]}"
  done
}

# Waits until the witness has seen COUNT markers after its first FROM lines.
wait_markers() {
  local count=$1 from=$2 deadline=$((SECONDS + VELMORA_E2E_TIMEOUT))
  until (($(tail -n "+$((from + 1))" "$WORK/witness.out" | grep -c "^down $MARKER$") >= count)); do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# The keys seen going down after the first FROM lines, one line for each span up to a marker.
witness_downs() {
  awk -v from="$1" -v marker="$MARKER" '
    NR <= from || $1 != "down" { next }
    $2 == marker { print substr(keys, 2); keys = ""; next }
    { keys = keys " " $2 }' "$WORK/witness.out"
}

session_begin keys
velmora_start
main=$(vd wait-window "$MAIN_TITLE") || abort "no main window"
vd_background witness witness --for 300
wait_output witness '^ready$' || abort "the witness hook did not start: $(cat "$WORK/witness.out")"
lock_with_ctrl_l "$main"

say "switching keys while locked: only their modifiers get through"
expect_witnessed "locked" "$lock" <<'KEYS'
alt+tab|0x12
alt+esc|0x12
ctrl+esc|0x11
ctrl+shift+esc|0x11 0x10
alt+space|0x12
win|
rwin|
alt+f4|0x12
a|0x41
ctrl+alt+delete|0x11 0x12
KEYS
expect_locked "after the switching keys and Ctrl+Alt+Del" "$main" "$lock" "$band"
expect_wrong "after the switching keys and Ctrl+Alt+Del" "$lock" text:1 enter
shot lock_keys "$lock"

say "Enter held down for ten seconds"
repeats=$(field repeats "$(vd hold "$lock" enter 10)") || abort "cannot hold Enter down in the lock window"
say "$repeats key-downs of Enter"
kill -0 "$VELMORA_PID" 2>/dev/null || abort "Velmora.exe ended under the held-down Enter"
expect_wrong "after the held-down Enter" "$lock" text:2 enter
expect_locked "after the held-down Enter" "$main" "$lock" "$band"

unlock_with enter "$main" "$lock"

say "the switching keys reach the system again"
expect_witnessed "unlocked" "$main" <<'KEYS'
alt+tab|0x12 0x09
alt+esc|0x12 0x1b
ctrl+esc|0x11 0x1b
ctrl+shift+esc|0x11 0x10 0x1b
win|0x5b
rwin|0x5c
alt+space|0x12 0x20
esc|0x1b
alt+f4|0x12 0x73
KEYS
# Alt+Space opened the main window's system menu and Esc closed it; Alt+F4 closes the window.
expect_exit 0

scenario_end
