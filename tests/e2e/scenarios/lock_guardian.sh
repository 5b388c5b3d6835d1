#!/usr/bin/env bash
# A killed, crashed or hung Velmora never leaves the machine unlocked. While locked, a guardian
# (Velmora.exe in a role of its own, not a descendant of the locker) watches the locker: ended with
# taskkill /f, crashed, or stopped for good, the lock is back at once (a hung one within about
# fifteen seconds), the pointer held, on the password the lock opened with whatever stop.sys says
# now, and the guardian asks Windows to lock the session (a stub that fails under Wine: its debug
# output says it asked). A guardian ended is started again within two seconds; one started by hand
# with a real guardian's arguments refers to nothing and ends; a session's end told by another
# program ends nothing. After every unlock no guardian is left.
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin lock_guardian

# The processes of Velmora.exe by role, one "role pid parent" a line, roles sorted.
velmora_processes() { vd processes | awk -F'\t' '{ print $3, $1, $2 }' | sort; }
roles() { velmora_processes | awk '{ print $1 }' | tr '\n' ' ' | sed 's/ $//'; }
pid_of() { velmora_processes | awk -v role="$1" '$1 == role { print $2; exit }'; }

# The Unix process of this session's Velmora.exe in ROLE (the program: no argument), for signals.
# Wine writes the Windows command line over the process's arguments.
unix_pid_of() {
  local role=$1 p words
  for p in /proc/[0-9]*; do
    { tr '\0' '\n' <"$p/environ" | grep -qx "WINEPREFIX=$WINEPREFIX"; } 2>/dev/null || continue
    read -r -a words < <(tr '\0' ' ' <"$p/cmdline" 2>/dev/null; echo)
    [[ ${words[0]:-} == *'\Velmora.exe' ]] || continue
    if [[ $role == program && ${#words[@]} -eq 1 || ${words[1]:-} == "/$role:"* ]]; then
      echo "${p#/proc/}"
      return 0
    fi
  done
  return 1
}

# Waits up to SECONDS for the roles to be exactly ROLES ("guardian program").
wait_roles() {
  local want=$1 seconds=$2 deadline
  deadline=$(($(e2e_ms) + seconds * 1000))
  until [ "$(roles)" == "$want" ]; do
    (($(e2e_ms) < deadline)) || return 1
    sleep 0.1
  done
}

# Locks with Ctrl+L; sets MAIN, LOCK and BAND.
lock_now() {
  MAIN=$(vd wait-window "$MAIN_TITLE") || abort "no main window"
  vd keys "$MAIN" ctrl+l || abort "cannot type Ctrl+L into the main window"
  LOCK=$(wait_lock "$MAIN") || abort "no lock window over the main window"
  BAND=$(band_of "$LOCK")
  wait_roles "guardian program" 10 || e2e_fail "locked: Velmora's processes are '$(roles)', expected a guardian beside the program"
}

# The guardian is no descendant of the locker: its parent is the launcher, which has ended.
expect_outside_tree() {
  local guardian parent
  read -r _ guardian parent < <(velmora_processes | grep '^guardian ')
  [ -n "$guardian" ] || return
  [ "$parent" != "$(pid_of program)" ] && [ "$parent" != "$(pid_of takeover)" ] ||
    e2e_fail "$1: the guardian's parent is the locker"
  [ -z "$(vd processes | awk -F'\t' -v p="$parent" '$1 == p')" ] || e2e_fail "$1: the guardian's launcher still runs"
}

# After the locker ended: the lock back within SECONDS, from a Velmora started again, behind its
# main window titled "Velmora" as at a start-up lock. Sets MAIN and LOCK anew.
expect_lock_back() {
  local what=$1 seconds=$2 started=$3 took
  vd wait-gone "$LOCK" --timeout "$seconds" || e2e_fail "$what: the old lock window is still there"
  MAIN=$(vd wait-window "$APP_TITLE" --timeout $((seconds + 10))) || abort "$what: no main window came back"
  LOCK=$(wait_lock "$MAIN") || abort "$what: no lock window came back"
  took=$(($(e2e_ms) - started))
  say "$what: the lock was back after $took ms"
  ((took <= seconds * 1000)) || e2e_fail "$what: the lock came back after $took ms, more than $seconds s"
  expect_field "$what: the lock back comes from the Velmora taking it over" "$(vd info "$LOCK")" pid "$(pid_of takeover)"
  expect_field "$what: lock window in front" "$(vd info "$LOCK")" foreground 1
  expect_field "$what: main window behind it disabled" "$(vd info "$MAIN")" enabled 0
  BAND=$(band_of "$LOCK")
  expect_clip "$what" "$BAND"
  expect_confined "$what" "$BAND"
  expect_field "$what: screensaver running (SPI 97)" "$(vd spi)" screensaver_running 1
  wait_roles "guardian takeover" 5 || e2e_fail "$what: Velmora's processes are '$(roles)'"
  wait_output log 'LockWorkStation' "$LOG_SEEN" || e2e_fail "$what: the guardian did not ask Windows to lock the session"
  say "$what: $(tail -n +$((LOG_SEEN + 1)) "$WORK/log.out" | grep -m1 LockWorkStation | cut -f2)"
  LOG_SEEN=$(output_lines log)
}

# Every Velmora.exe gone within 10 s after its main window was closed.
close_and_expect_none() {
  vd close "$1"
  wait_roles "" 10 || e2e_fail "Velmora.exe still runs after its main window closed: $(roles)"
}

follow_log() {
  vd_background log debug-log --for 240
  wait_output log '^ready' || abort "cannot follow the debug output"
  LOG_SEEN=1
}

# ---- ended with taskkill /f, stop.sys rewritten meanwhile -------------------------------------------
# The lock opens with the system screensaver not allowed (active flag 0) and gives the flag back
# at the unlock (unlock_with checks it); the lock taken over does the same, whatever stop.sys says
# by then.
session_begin taskkill
follow_log
python3 "$STORE_PY" set "$STORE" win屏保=0 || abort "cannot write stop.sys"
velmora_start
lock_now
expect_outside_tree "locked"
expect_spi "locked" 0 1
python3 "$STORE_PY" set "$STORE" 密码= win屏保=1 || abort "cannot write stop.sys"  # an empty password
wine taskkill /f /pid "$(pid_of program)" >/dev/null 2>&1 || e2e_fail "taskkill failed"
expect_lock_back "ended with taskkill /f" 3 "$(e2e_ms)"
shot lock_guardian-again "$LOCK"
expect_outside_tree "locked again"
expect_spi "locked again, win屏保 now 1 in stop.sys" 0 1
expect_wrong "Enter on an empty box, the password in stop.sys empty now" "$LOCK" enter
expect_wrong "a wrong password in the lock taken over" "$LOCK" text:123 enter
unlock_with enter "$MAIN" "$LOCK"
expect_eq "after the unlock: Velmora's processes" "$(roles)" "takeover"
close_and_expect_none "$MAIN"

# ---- the guardian ended, and started by hand -----------------------------------------------------
session_begin guardian
velmora_start
lock_now
guardian=$(pid_of guardian)
# Any program may tell the guardian's hidden window that the session ends: unless it does, that is
# nothing (Windows says so; Wine never ends a session this way).
window=$(vd windows --pid "$guardian" | awk -F'\t' '$4 == "VelmoraGuardian" { print $1; exit }')
[ -n "$window" ] || e2e_fail "the guardian has no window of its own"
vd send "$window" WM_ENDSESSION 1 >/dev/null || e2e_fail "WM_ENDSESSION to the guardian's window had no answer"
vd send "$window" 0 >/dev/null || e2e_fail "the guardian ended on a WM_ENDSESSION of another program's"
arguments=$(vd processes | awk -F'\t' '$3 == "guardian" { print $4 }' | sed 's/^"[^"]*" //')
vd kill "$guardian" || e2e_fail "cannot end the guardian"
started=$(e2e_ms)
until again=$(pid_of guardian) && [ -n "$again" ] && [ "$again" != "$guardian" ]; do
  (($(e2e_ms) - started < 10000)) || break
  sleep 0.1
done
took=$(($(e2e_ms) - started))
say "a new guardian after $took ms"
[ -n "$again" ] && [ "$again" != "$guardian" ] || e2e_fail "no guardian after the first was ended"
((took <= 2000)) || e2e_fail "a new guardian came after $took ms, more than 2 s"
expect_outside_tree "a guardian started again"
expect_locked "the guardian ended" "$MAIN" "$LOCK" "$BAND"
# A real guardian's arguments, handle values and nonce: in a process started by hand they name
# nothing, and it ends without a window. So does a Velmora started by hand to take the lock over.
for role in guardian takeover; do
  timeout 30 wine 'C:\Velmora\Velmora.exe' "/$role:${arguments#/guardian:}" </dev/null >/dev/null 2>&1
  code=$?
  ((code != 124)) || e2e_fail "a $role started by hand was still running 30 s later"
done
expect_eq "after the roles started by hand: Velmora's processes" "$(roles)" "guardian program"
expect_locked "after the roles started by hand" "$MAIN" "$LOCK" "$BAND"
unlock_with enter "$MAIN" "$LOCK"
expect_eq "after the unlock: Velmora's processes" "$(roles)" "program"
vd close "$MAIN"
expect_exit 0

# ---- crashed, stop.sys deleted meanwhile ---------------------------------------------------------
# The lock taken over needs nothing from stop.sys; once it has ended, the program says the file is
# missing and ends, as a start-up without it does.
session_begin crash
follow_log
velmora_start
lock_now
rm -f "$STORE"
vd crash "$(pid_of program)" || e2e_fail "cannot start a thread at address 0 in the locker"
expect_lock_back "crashed" 3 "$(e2e_ms)"
grep -q $'\t''Velmora guardian: the locker ended, exit code 0xC0000005$' "$WORK/log.out" ||
  e2e_fail "the guardian did not see the locker end with an access violation"
vd keys "$LOCK" text:408317 enter || abort "cannot type into the lock window"
vd wait-gone "$LOCK" || abort "the right password did not unlock the lock taken over"
expect_eq "after the unlock: Velmora's processes" "$(roles)" "takeover"
expect_field "the store told after the unlock" "$(vd msgbox "$WARNING_TITLE")" text "程序运行所需文件丢失，请重新安装！"
wait_roles "" 10 || e2e_fail "Velmora.exe still runs after telling the store is missing: $(roles)"

# ---- stopped for good (SIGSTOP of its Wine process) ----------------------------------------------
session_begin hung
follow_log
velmora_start
lock_now
stopped=$(unix_pid_of program) || abort "cannot find the locker's Unix process"
kill -STOP "$stopped"
expect_lock_back "stopped" 15 "$(e2e_ms)"
kill -CONT "$stopped" 2>/dev/null  # ended by the guardian already; if not, let it go
grep -q 'has not answered for too long: ending the locker' "$WORK/log.out" ||
  e2e_fail "the guardian did not end the hung locker"
unlock_with enter "$MAIN" "$LOCK"
expect_eq "after the unlock: Velmora's processes" "$(roles)" "takeover"
close_and_expect_none "$MAIN"

scenario_end
