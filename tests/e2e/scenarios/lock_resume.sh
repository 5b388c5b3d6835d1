#!/usr/bin/env bash
# After a resume from sleep (WM_POWERBROADCAST) or a session switch (WM_WTSSESSION_CHANGE) the
# lock installs its keyboard hook again at once, and holds the clip and its place in front. Wine
# sends neither message: they are posted to the lock window, as Windows would send them.
#
# `vd reassert` shows the hook: a hook of vdrive's own installed after the lock's sees F9 before
# the lock can hold it back, until the lock installs its hook again. It first measures the lock's
# own renewal every few seconds, then installs its hook anew, posts the message, and passes only
# when the lock's hook was newest again within half a period of its last renewal: the periodic
# renewal cannot be what passes it.
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin lock_resume

session_begin resume
start_locked

while IFS='|' read -r what message wparam; do
  say "$what"
  if out=$(vd reassert "$lock" "$message" "$wparam" 2>&1); then
    period=$(fields period_ms "$out" | tail -n 1)
    say "renewal every ${period} ms; after the message in $(fields renewed_after_ms "$out" | tail -n 1) ms"
    ((period >= 1000 && period <= 10000)) || e2e_fail "$what: the hook is renewed every $period ms, not every few seconds"
  else
    e2e_fail "$what: the hook was not installed again at once: $(tr '\n' ' ' <<<"$out")"
  fi
  expect_locked "after $what" "$main" "$lock" "$band"
done <<'MESSAGES'
a resume from sleep (PBT_APMRESUMEAUTOMATIC)|WM_POWERBROADCAST|0x12
a session switch back to this screen (WTS_CONSOLE_CONNECT)|WM_WTSSESSION_CHANGE|1
MESSAGES

expect_wrong "after the messages" "$lock" text:1 enter
unlock_with enter "$main" "$lock"
vd close "$main"
expect_exit 0

scenario_end
