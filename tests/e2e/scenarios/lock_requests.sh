#!/usr/bin/env bash
# What other programs may do to a locked Velmora leaves it locked: close, minimise, quit,
# end-of-session and destroy messages posted or sent to either window, hiding or minimising the
# lock window outright, a topmost pop-up over it, a second start of Velmora. After each, the same
# lock window is up in front, the pointer held in its band, a wrong password refused; at the end
# the right one unlocks.
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin lock_requests

session_begin requests
start_locked
pid=$(field pid "$(vd info "$main")")

# Each message goes to a window of the program (or its thread) from vdrive's process; the keys
# typed next come after it in the program's queue, so the refusal is the answer of a lock that
# has handled the message.
say "messages from another program"
while IFS='|' read -r what verb target message wparam flags; do
  [ "$target" == lock ] && window=$lock || window=$main
  # shellcheck disable=SC2086 # wparam and flags are absent or one word each
  vd "$verb" "$window" "$message" $wparam $flags >/dev/null || e2e_fail "$what: the message did not go out"
  expect_wrong "$what" "$lock" text:1 enter
  expect_locked "$what" "$main" "$lock" "$band"
done <<'MESSAGES'
SC_CLOSE posted to the lock window|post|lock|WM_SYSCOMMAND|0xF060|
SC_CLOSE posted to the main window|post|main|WM_SYSCOMMAND|0xF060|
SC_CLOSE sent to the lock window|send|lock|WM_SYSCOMMAND|0xF060|
SC_MINIMIZE posted to the lock window|post|lock|WM_SYSCOMMAND|0xF020|
SC_MINIMIZE posted to the main window|post|main|WM_SYSCOMMAND|0xF020|
WM_QUIT posted to the lock window|post|lock|WM_QUIT||
WM_QUIT posted to the main window|post|main|WM_QUIT||
WM_QUIT posted to the program's thread|post|main|WM_QUIT||--thread
WM_ENDSESSION sent to the lock window|send|lock|WM_ENDSESSION|1|
WM_ENDSESSION sent to the main window|send|main|WM_ENDSESSION|1|
WM_ENDSESSION posted to the lock window|post|lock|WM_ENDSESSION|1|
WM_NCDESTROY posted to the lock window|post|lock|WM_NCDESTROY||
WM_NCDESTROY sent to the lock window|send|lock|WM_NCDESTROY||
WM_NCDESTROY posted to the main window|post|main|WM_NCDESTROY||
MESSAGES

# Another program may hide or minimise any window outright; the lock shows itself again.
say "the lock window hidden and minimised by another program"
for command in 0 6; do
  vd show "$lock" "$command" || e2e_fail "ShowWindow $command: vdrive failed"
  expect_eq "the lock window after ShowWindow $command" "$(wait_lock "$main")" "$lock"
  expect_wrong "after ShowWindow $command" "$lock" text:1 enter
  expect_locked "after ShowWindow $command" "$main" "$lock" "$band"
done

say "a topmost pop-up of another program over the lock window, three times"
vd_background cover cover "$lock" --rounds 3 --keep 60
if wait_output cover '^done$'; then
  expect_eq "rounds in which the pop-up lay above the lock window" "$(grep -c '^covered=1$' "$WORK/cover.out")" 3
  shot lock_requests-cover "$lock"
else
  e2e_fail "the lock window did not come back above the pop-up: $(tr '\n' ' ' <"$WORK/cover.out")"
fi
expect_locked "under the pop-up" "$main" "$lock" "$band"
vd_background_end cover
expect_wrong "after the pop-up" "$lock" text:1 enter

say "a second start of Velmora while locked"
velmora_wine "$VELMORA_EXE_WIN" >"$WORK/second-start.log" 2>&1 &
second=$!
velmora_wait_exit "$second" "$VELMORA_E2E_TIMEOUT" || abort "the second Velmora.exe still runs"
expect_eq "exit code of the second start" "$VELMORA_EXIT_CODE" 0
expect_eq "Velmora windows on the desktop after the second start" \
  "$(vd windows --visible | awk -F'\t' '$4 == "VelmoraForm" {print $2}' | tr '\n' ' ')" "$pid $pid "
expect_locked "after the second start" "$main" "$lock" "$band"
expect_wrong "after the second start" "$lock" text:1 enter

unlock_with enter "$main" "$lock"
vd close "$main"
expect_exit 0

scenario_end
