#!/usr/bin/env bash
# The figures of the README, each against a floor program built with the same toolchain and
# run in the same prepared Wine prefix, in one run:
#   - size of the stripped Velmora.exe (64-bit and 32-bit) against floor.exe;
#   - time from process start to the main window being visible, median of N starts;
#   - Ctrl+L to the lock window visible and Enter (the right password) to it gone, median of N
#     rounds, against floor_lock.exe, which does the same in the message that brings the key;
#   - while locked: CPU seconds against floor_lock.exe's lock window (the two timers), and peak
#     memory against floor_timers.exe (and floor_look.exe, which shows what Velmora's look costs).
# Prints a plain table (and the raw samples). See bench/README.md for the method.
#
#   bench/run.sh [--starts N] [--rounds N] [--locked-seconds S] [--skip-keys] [--skip-locked]
#
# Settings: VELMORA_WIN64_BIN (build/win64/bin), VELMORA_WIN32_BIN (build/win32-i686/bin),
# VELMORA_BENCH_ROOT (build/bench), VELMORA_BENCH_HEADSTART (2 s, see start_to_visible).
set -euo pipefail

bench_dir=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$bench_dir/.." && pwd)
# shellcheck source=../tests/e2e/lib/wine-env.sh
source "$repo/tests/e2e/lib/wine-env.sh"

: "${VELMORA_WIN64_BIN:=$repo/build/win64/bin}"
: "${VELMORA_WIN32_BIN:=$repo/build/win32-i686/bin}"
: "${VELMORA_BENCH_ROOT:=$repo/build/bench}"
: "${VELMORA_BENCH_HEADSTART:=2}"
VDRIVE=$VELMORA_WIN64_BIN/e2e/vdrive.exe

VELMORA_TITLE="Velmora v1.5.2"
FLOOR_TITLE="Velmora bench floor"
FLOOR_TIMERS_TITLE="Velmora bench floor (timers)"
FLOOR_LOCK_TITLE="Velmora bench floor (lock)"
FLOOR_LOOK_TITLE="Velmora bench floor (look)"
VELMORA_PASSWORD=408317  # the initial password of a fresh stop.sys
FLOOR_DIR_WIN='C:\bench'

starts=11
rounds=11
locked_seconds=30
skip_keys=0
skip_locked=0

bench_usage() {
  echo "usage: bench/run.sh [--starts N] [--rounds N] [--locked-seconds S] [--skip-keys] [--skip-locked]" >&2
  exit 2
}

while (($#)); do
  case $1 in
    --starts) starts=${2:-}; shift 2 || bench_usage ;;
    --rounds) rounds=${2:-}; shift 2 || bench_usage ;;
    --locked-seconds) locked_seconds=${2:-}; shift 2 || bench_usage ;;
    --skip-keys) skip_keys=1; shift ;;
    --skip-locked) skip_locked=1; shift ;;
    *) bench_usage ;;
  esac
done
[[ $starts =~ ^[1-9][0-9]*$ && $rounds =~ ^[1-9][0-9]*$ && $locked_seconds =~ ^[1-9][0-9]*$ ]] || bench_usage

note() { echo "bench: $*" >&2; }
die() {
  note "$*"
  exit 1
}

# ---- the table ----------------------------------------------------------------------------------
# Each measure adds rows: figure, Velmora's value, the floor's value, which floor program.

rows_figure=() rows_velmora=() rows_floor=() rows_floor_program=()
row() {
  rows_figure+=("$1") rows_velmora+=("$2") rows_floor+=("$3") rows_floor_program+=("$4")
}

print_table() {
  local i ratio format='%-52s %12s %12s %9s  %s\n'
  # shellcheck disable=SC2059
  printf "$format" figure Velmora floor ratio "floor program"
  # shellcheck disable=SC2059
  printf "$format" "$(printf '%.0s-' {1..52})" ------------ ------------ --------- -------------
  for i in "${!rows_figure[@]}"; do
    ratio=$(awk -v v="${rows_velmora[i]}" -v f="${rows_floor[i]}" \
      'BEGIN { n = "^[0-9]+([.][0-9]+)?$"; if (v ~ n && f ~ n && f > 0) printf "%.2f", v / f; else print "-" }')
    # shellcheck disable=SC2059
    printf "$format" "${rows_figure[i]}" "${rows_velmora[i]}" "${rows_floor[i]}" "$ratio" "${rows_floor_program[i]}"
  done
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
min_max() { sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo "-" hi }'; }

# timing_rows WHAT COUNT VELMORA_SAMPLES FLOOR_SAMPLES FLOOR_PROGRAM: the median and the spread
# of two arrays of milliseconds, named by reference, as two rows.
timing_rows() {
  local -n velmora_samples=$3 floor_samples=$4
  row "$1, median of $2 (ms)" \
    "$(printf '%s\n' "${velmora_samples[@]}" | median)" "$(printf '%s\n' "${floor_samples[@]}" | median)" "$5"
  row "$1, fastest-slowest (ms)" \
    "$(printf '%s\n' "${velmora_samples[@]}" | min_max)" "$(printf '%s\n' "${floor_samples[@]}" | min_max)" "$5"
}

# ---- building the floors ------------------------------------------------------------------------

# The compiler the toolchain files pick: the -win32 flavour when Debian ships both.
mingw_cxx() {
  local flavour
  for flavour in -win32 -posix ""; do
    if command -v "$1-g++$flavour" >/dev/null; then
      echo "$1-g++$flavour"
      return 0
    fi
  done
  die "$1-g++ is not installed (packages: g++-mingw-w64-x86-64 g++-mingw-w64-i686)"
}

# build_floor TRIPLE SOURCE OUT [RESOURCE-SCRIPT [LIBRARY...]]
build_floor() {
  local triple=$1 source=$2 out=$3 resources=()
  mkdir -p "$(dirname "$out")"
  if [ -n "${4:-}" ]; then
    resources=("${out%.exe}.res")
    "$triple-windres" -I "$repo/resources" -O coff -o "${resources[0]}" "$bench_dir/$4" ||
      die "compiling $4 failed"
  fi
  "$(mingw_cxx "$triple")" -std=c++20 -Wall -Wextra -Wshadow -Werror -Os -static -s -mwindows \
    -o "$out" "$bench_dir/$source" "${resources[@]}" "${@:5}" || die "building $out failed"
}

# Size in bytes of a stripped copy (the build strips already; this makes sure of it).
stripped_size() {
  local triple=$1 exe=$2 copy
  copy=$VELMORA_BENCH_ROOT/stripped/$triple-$(basename "$exe")
  mkdir -p "$(dirname "$copy")"
  "$triple-strip" -o "$copy" "$exe" || die "cannot strip a copy of $exe"
  stat -c %s "$copy"
}

# ---- the Wine session -----------------------------------------------------------------------------

vd() { velmora_wine "$VDRIVE" "$@"; }

keeper_fd=''
driver_run=''
headstart=''
session_begin() {
  local base=$VELMORA_BENCH_ROOT/prefix-base
  if [ ! -f "$base/.velmora-prepared" ]; then
    note "preparing the Wine prefix in $base"
    velmora_prepare_prefix "$base"
  fi
  velmora_scenario_prefix "$base" "$VELMORA_BENCH_ROOT/prefix"
  velmora_install_program "$VELMORA_WIN64_BIN"
  local floors=$WINEPREFIX/drive_c/bench
  mkdir -p "$floors"
  cp "$VELMORA_BENCH_ROOT"/win64/floor{,_timers,_lock,_look}.exe "$floors/"
  velmora_start_display "${VELMORA_BENCH_DISPLAY:-}"
  # Warm: a server that stays up between programs, and an idle program that keeps the desktop
  # (explorer.exe) alive; without one Wine closes the desktop whenever the last program ends.
  wineserver -p
  local fifo=$VELMORA_BENCH_ROOT/keeper.fifo
  rm -f "$fifo"
  mkfifo "$fifo"
  velmora_wine 'C:\windows\system32\cmd.exe' /c 'set /p _=' <"$fifo" >/dev/null 2>&1 &
  exec {keeper_fd}>"$fifo"  # cmd waits for a line that never comes; closing this ends it
  rm -f "$fifo"
  vd cursor >/dev/null  # a throwaway start: Wine's own DLLs into the page cache, the desktop up
  # The driver must be polling before a program starts: give it twice what a whole driver run
  # takes here, at least VELMORA_BENCH_HEADSTART.
  local started=$EPOCHREALTIME
  vd cursor >/dev/null
  driver_run=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
  headstart=$(awk -v d="$driver_run" -v h="$VELMORA_BENCH_HEADSTART" 'BEGIN { print (2 * d > h) ? 2 * d : h }')
}

session_end() {
  if [ -n "$keeper_fd" ]; then
    exec {keeper_fd}>&-
    keeper_fd=
  fi
  velmora_end_session
  velmora_stop_display
  rm -rf "$VELMORA_BENCH_ROOT/prefix"  # 700 MB; the prepared base stays for the next run
}

# The Unix process of this prefix's wineserver: its working folder is named after the prefix.
wineserver_pid() {
  local dev inode id pid
  read -r dev inode < <(stat -c '%d %i' "$WINEPREFIX")
  id=$(printf 'server-%x-%x' "$dev" "$inode")
  for pid in $(pgrep -x wineserver64 || pgrep -x wineserver || true); do
    [[ $(readlink "/proc/$pid/cwd" 2>/dev/null) != */"$id" ]] || { echo "$pid"; return 0; }
  done
  return 1
}

# This prefix's desktop process (explorer.exe runs in the prefix's system32).
desktop_pid() {
  local pid
  for pid in $(pgrep -f 'explorer.exe /desktop' || true); do
    [ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" != "$WINEPREFIX/drive_c/windows/system32" ] || { echo "$pid"; return 0; }
  done
  return 1
}

# CPU clock ticks (user + system, all threads) of the processes given.
cpu_ticks() {
  local pid line fields total=0
  for pid in "$@"; do
    read -r line <"/proc/$pid/stat" || die "process $pid is gone"
    read -ra fields <<<"${line##*) }"  # from field 3 (state) on: utime is field 14, stime 15
    total=$((total + fields[11] + fields[12]))
  done
  echo "$total"
}

program_pid=
# start_program WINDOWS-PATH: in the background, with its Unix process in program_pid. The wine
# launcher execs into the program, so the process started here is the program itself.
start_program() {
  wine "$1" >>"$VELMORA_BENCH_ROOT/programs.log" 2>&1 &  # wine itself, not a function: no subshell
  program_pid=$!
}

# The figures read /proc of program_pid: make sure that is the program by now.
check_program() {
  local command_line
  command_line=$(tr '\0' ' ' <"/proc/$program_pid/cmdline" 2>/dev/null) || die "process $program_pid is gone"
  [[ $command_line == "$1"* ]] || die "process $program_pid is '$command_line', not $1"
}

# Closes the window (WM_CLOSE) and waits for the program to end; kills it when it will not.
stop_program() {
  local window=$1
  [ -z "$window" ] || vd close "$window" >/dev/null 2>&1 || true
  if ! velmora_wait_exit "$program_pid" 15; then
    kill "$program_pid" 2>/dev/null || true
    velmora_wait_exit "$program_pid" 15 || die "process $program_pid does not end"
  fi
  program_pid=
}

# ---- start-up -------------------------------------------------------------------------------------

# start_to_visible WINDOWS-PATH TITLE: starts the program (program_pid) and sets elapsed_ms, the
# milliseconds from its start to its window with TITLE being visible, and window, that window's
# handle. The driver is started first and given a head start, so that it is already polling
# (every 20 ms) when the program starts; the clock stops when the driver's line arrives, which it
# writes unbuffered before it ends.
elapsed_ms=''
window=''
start_to_visible() {
  local exe=$1 title=$2 fd waiter started seen
  exec {fd}< <(vd wait-window "$title" --timeout 60 2>/dev/null)
  waiter=$!
  sleep "$headstart"
  kill -0 "$waiter" 2>/dev/null || die "the driver ended before $exe started (is a '$title' window open?)"
  started=$EPOCHREALTIME
  start_program "$exe"
  read -r -u "$fd" window || die "no window titled '$title' from $exe"
  seen=$EPOCHREALTIME
  exec {fd}<&-
  wait "$waiter" || true
  check_program "$exe"
  elapsed_ms=$(awk -v a="$started" -v b="$seen" 'BEGIN { printf "%.0f", (b - a) * 1000 }')
}

velmora_ms=() floor_ms=() look_ms=()
measure_startup() {
  local i desktop
  note "start-up: one start each to warm up, then $starts each, by turns (Velmora, floor, floor_look)"
  desktop=$(desktop_pid) || die "cannot find this prefix's explorer.exe"
  for ((i = 0; i <= starts; i++)); do
    start_to_visible "$VELMORA_EXE_WIN" "$VELMORA_TITLE"
    stop_program "$window"
    ((i == 0)) || velmora_ms+=("$elapsed_ms")
    start_to_visible "$FLOOR_DIR_WIN\\floor.exe" "$FLOOR_TITLE"
    stop_program "$window"
    ((i == 0)) || floor_ms+=("$elapsed_ms")
    start_to_visible "$FLOOR_DIR_WIN\\floor_look.exe" "$FLOOR_LOOK_TITLE"
    stop_program "$window"
    ((i == 0)) || look_ms+=("$elapsed_ms")
  done
  [ "$(desktop_pid)" == "$desktop" ] || die "the desktop (explorer.exe) restarted during the starts: not warm"
  timing_rows "start to visible" "$starts" velmora_ms floor_ms floor.exe
  row "start to visible, median of $starts (ms), vs the look" \
    "$(printf '%s\n' "${velmora_ms[@]}" | median)" "$(printf '%s\n' "${look_ms[@]}" | median)" floor_look.exe
}

# ---- lock and unlock -------------------------------------------------------------------------------
# Both from outside, like the starts: a driver waiting for the effect is started first and given
# the head start, then the clock starts as a second driver is started to send the keys, and stops
# when the first reports. The floor's figures are this round trip of the driver's alone.

# lock_by_keys MAIN TITLE: sends Ctrl+L to MAIN; sets elapsed_ms until a visible window with TITLE
# owned by MAIN (the lock window) is seen, and window, that window.
lock_by_keys() {
  local main=$1 title=$2 fd waiter keys started seen
  exec {fd}< <(vd wait-window "$title" --owner "$main" --timeout 60 2>/dev/null)
  waiter=$!
  sleep "$headstart"
  kill -0 "$waiter" 2>/dev/null || die "the driver ended before Ctrl+L was sent (is a window of '$title' open?)"
  started=$EPOCHREALTIME
  vd keys "$main" ctrl+l >/dev/null 2>&1 &
  keys=$!
  read -r -u "$fd" window || die "no lock window after Ctrl+L to $main"
  seen=$EPOCHREALTIME
  exec {fd}<&-
  wait "$waiter" || true
  wait "$keys" || die "cannot send Ctrl+L to $main"
  elapsed_ms=$(awk -v a="$started" -v b="$seen" 'BEGIN { printf "%.0f", (b - a) * 1000 }')
}

# unlock_by_keys LOCK: types the password (not timed), then sends Enter; sets elapsed_ms until the
# window LOCK no longer exists (the driver polls it every 20 ms and ends then, without output).
unlock_by_keys() {
  local lock=$1 waiter keys started gone
  vd keys "$lock" "text:$VELMORA_PASSWORD" >/dev/null 2>&1 || die "cannot type the password into $lock"
  vd wait-gone "$lock" --timeout 60 >/dev/null 2>&1 &
  waiter=$!
  sleep "$headstart"
  kill -0 "$waiter" 2>/dev/null || die "the lock window $lock went away before Enter"
  started=$EPOCHREALTIME
  vd keys "$lock" enter >/dev/null 2>&1 &
  keys=$!
  wait "$waiter" || die "the lock window $lock stayed after Enter"
  gone=$EPOCHREALTIME
  wait "$keys" || die "cannot send Enter to $lock"
  elapsed_ms=$(awk -v a="$started" -v b="$gone" 'BEGIN { printf "%.0f", (b - a) * 1000 }')
}

velmora_lock_ms=() velmora_unlock_ms=() floor_lock_ms=() floor_unlock_ms=()

# lock_round NAME MAIN TITLE: Ctrl+L, then the password and Enter; adds to NAME_lock_ms and
# NAME_unlock_ms unless COUNT is 0.
lock_round() {
  local -n lock_ms=$1_lock_ms unlock_ms=$1_unlock_ms
  lock_by_keys "$2" "$3"
  ((!count)) || lock_ms+=("$elapsed_ms")
  unlock_by_keys "$window"
  ((!count)) || unlock_ms+=("$elapsed_ms")
}

measure_keys() {
  local i count velmora_pid velmora_main floor_pid floor_main
  note "lock and unlock: one round each to warm up, then $rounds each, alternating"
  start_to_visible "$VELMORA_EXE_WIN" "$VELMORA_TITLE"
  velmora_pid=$program_pid velmora_main=$window
  start_to_visible "$FLOOR_DIR_WIN\\floor_lock.exe" "$FLOOR_LOCK_TITLE"
  floor_pid=$program_pid floor_main=$window
  for ((i = 0; i <= rounds; i++)); do
    count=$((i > 0))
    lock_round velmora "$velmora_main" "$VELMORA_TITLE"
    lock_round floor "$floor_main" "$FLOOR_LOCK_TITLE"
  done
  program_pid=$velmora_pid
  stop_program "$velmora_main"
  program_pid=$floor_pid
  stop_program "$floor_main"
  timing_rows "Ctrl+L to lock window visible" "$rounds" velmora_lock_ms floor_lock_ms floor_lock.exe
  timing_rows "Enter to lock window gone" "$rounds" velmora_unlock_ms floor_unlock_ms floor_lock.exe
}

# ---- while locked -----------------------------------------------------------------------------------

# lock_quietly MAIN TITLE and unlock_quietly LOCK: as lock_by_keys and unlock_by_keys, untimed.
lock_quietly() {
  vd keys "$1" ctrl+l >/dev/null 2>&1 || die "cannot send Ctrl+L to $1"
  window=$(vd wait-window "$2" --owner "$1" 2>/dev/null) || die "no lock window after Ctrl+L to $1"
}

unlock_quietly() {
  vd keys "$1" "text:$VELMORA_PASSWORD" enter >/dev/null 2>&1 || die "cannot type the password into $1"
  vd wait-gone "$1" >/dev/null 2>&1 || die "the lock window $1 stayed after the password"
}

# cpu_window NAME PID: CPU clock ticks over one window of window_seconds, from 2 s after the lock
# (past its own set-up), of the program, this prefix's wineserver, and the desktop with the X
# server (which serve its timers, clip and clicks); added to cpu_ticks_of[NAME.PART].
declare -A cpu_ticks_of=()
window_seconds=''
cpu_window() {
  local name=$1 pid=$2 server desktop part
  server=$(wineserver_pid) || die "cannot find this prefix's wineserver"
  desktop=$(desktop_pid) || die "cannot find this prefix's explorer.exe"
  local -A pids=([program]=$pid [server]=$server [desktop]="$desktop $VELMORA_XVFB_PID") before=()
  sleep 2
  # shellcheck disable=SC2086  # the desktop entry is two processes
  for part in "${!pids[@]}"; do before[$part]=$(cpu_ticks ${pids[$part]}); done
  sleep "$window_seconds"
  # shellcheck disable=SC2086
  for part in "${!pids[@]}"; do
    cpu_ticks_of[$name.$part]=$((${cpu_ticks_of[$name.$part]:-0} + $(cpu_ticks ${pids[$part]}) - before[$part]))
  done
}

# peak_memory NAME PID: VmHWM (peak resident set) of the program so far in MiB, in peak_of[NAME];
# its mappings now go to smaps-NAME.txt, for a closer look (bench/README.md tells how).
declare -A peak_of=()
peak_memory() {
  peak_of[$1]=$(awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$2/status") || die "process $2 is gone"
  cat "/proc/$2/smaps" >"$VELMORA_BENCH_ROOT/smaps-$1.txt" || die "cannot read the mappings of $2"
}

# The floors for memory run alone for as long as Velmora is locked in all. CPU is taken in windows
# that alternate between Velmora and floor_lock.exe, both running, only one locked at a time, so
# that a change in the machine's load falls on both.
measure_locked() {
  local windows=3 i turn velmora_pid velmora_main floor_pid floor_main hz what name exe title
  window_seconds=$(awk -v s="$locked_seconds" -v n=$windows 'BEGIN { printf "%.1f", s / n }')
  note "locked: floor_timers.exe and floor_look.exe alone for $((locked_seconds + 2 * windows)) s each;" \
    "then Velmora and floor_lock.exe by turns, $windows windows of ${window_seconds} s each"
  for what in "floor:floor_timers.exe:$FLOOR_TIMERS_TITLE" "look:floor_look.exe:$FLOOR_LOOK_TITLE"; do
    IFS=: read -r name exe title <<<"$what"
    start_to_visible "$FLOOR_DIR_WIN\\$exe" "$title"
    sleep $((locked_seconds + 2 * windows))
    peak_memory "$name" "$program_pid"
    stop_program "$window"
  done

  start_to_visible "$VELMORA_EXE_WIN" "$VELMORA_TITLE"
  velmora_pid=$program_pid velmora_main=$window
  start_to_visible "$FLOOR_DIR_WIN\\floor_lock.exe" "$FLOOR_LOCK_TITLE"
  floor_pid=$program_pid floor_main=$window
  for ((i = 0; i < 2 * windows; i++)); do
    turn=$(((i + i / 2) % 2))  # floor, Velmora, Velmora, floor, floor, Velmora
    if ((turn == 0)); then
      lock_quietly "$floor_main" "$FLOOR_LOCK_TITLE"
      cpu_window floor "$floor_pid"
    else
      lock_quietly "$velmora_main" "$VELMORA_TITLE"
      cpu_window velmora "$velmora_pid"
      peak_memory velmora "$velmora_pid"  # while locked, after its latest window
    fi
    unlock_quietly "$window"
  done
  program_pid=$velmora_pid
  stop_program "$velmora_main"
  program_pid=$floor_pid
  stop_program "$floor_main"

  hz=$(getconf CLK_TCK)
  for what in "program:CPU, the program" "server:CPU, wineserver" "desktop:CPU, desktop and X server"; do
    row "locked ${locked_seconds} s: ${what#*:} (s)" \
      "$(awk -v t="${cpu_ticks_of[velmora.${what%%:*}]}" -v hz="$hz" 'BEGIN { printf "%.2f", t / hz }')" \
      "$(awk -v t="${cpu_ticks_of[floor.${what%%:*}]}" -v hz="$hz" 'BEGIN { printf "%.2f", t / hz }')" floor_lock.exe
  done
  row "locked: peak memory, VmHWM (MiB)" "${peak_of[velmora]}" "${peak_of[floor]}" floor_timers.exe
  row "locked: peak memory, VmHWM (MiB), vs the look" "${peak_of[velmora]}" "${peak_of[look]}" floor_look.exe
}

# ---- the run ----------------------------------------------------------------------------------------

for tool in x86_64-w64-mingw32-strip i686-w64-mingw32-strip x86_64-w64-mingw32-windres getconf pgrep; do
  command -v "$tool" >/dev/null || die "'$tool' is not installed"
done
[ -f "$VELMORA_WIN64_BIN/Velmora.exe" ] || die "no Velmora.exe in $VELMORA_WIN64_BIN (build first)"
[ -f "$VELMORA_WIN32_BIN/Velmora.exe" ] || die "no Velmora.exe in $VELMORA_WIN32_BIN (build first)"
[ -f "$VDRIVE" ] || die "no driver at $VDRIVE (build first)"
mkdir -p "$VELMORA_BENCH_ROOT"
: >"$VELMORA_BENCH_ROOT/programs.log"

note "building the floors in $VELMORA_BENCH_ROOT"
build_floor x86_64-w64-mingw32 floor.cpp "$VELMORA_BENCH_ROOT/win64/floor.exe"
build_floor x86_64-w64-mingw32 floor_timers.cpp "$VELMORA_BENCH_ROOT/win64/floor_timers.exe"
build_floor x86_64-w64-mingw32 floor_lock.cpp "$VELMORA_BENCH_ROOT/win64/floor_lock.exe"
build_floor x86_64-w64-mingw32 floor_look.cpp "$VELMORA_BENCH_ROOT/win64/floor_look.exe" floor_look.rc -lcomctl32
build_floor i686-w64-mingw32 floor.cpp "$VELMORA_BENCH_ROOT/win32-i686/floor.exe"

row "exe size, stripped, x86_64 (bytes)" \
  "$(stripped_size x86_64-w64-mingw32 "$VELMORA_WIN64_BIN/Velmora.exe")" \
  "$(stripped_size x86_64-w64-mingw32 "$VELMORA_BENCH_ROOT/win64/floor.exe")" floor.exe
row "exe size, stripped, i686 (bytes)" \
  "$(stripped_size i686-w64-mingw32 "$VELMORA_WIN32_BIN/Velmora.exe")" \
  "$(stripped_size i686-w64-mingw32 "$VELMORA_BENCH_ROOT/win32-i686/floor.exe")" floor.exe

trap session_end EXIT
trap 'exit 143' TERM INT HUP
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
note "Wine session in $VELMORA_BENCH_ROOT/prefix"
session_begin
measure_startup
((skip_keys)) || measure_keys
((skip_locked)) || measure_locked
session_end
trap - EXIT
! grep -q 'Unhandled ' "$VELMORA_BENCH_ROOT/programs.log" ||
  die "a program crashed during the run; see $VELMORA_BENCH_ROOT/programs.log"

echo "Velmora bench, $(date '+%Y-%m-%d %H:%M %Z')"
echo "machine: $(nproc) CPUs, $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo);" \
  "load average $load_before at start, $(cut -d' ' -f1-3 /proc/loadavg) at end"
echo "$(wine --version); Velmora.exe x86_64 sha256 $(sha256sum "$VELMORA_WIN64_BIN/Velmora.exe" | cut -c1-12);" \
  "one driver run ${driver_run} s, head start ${headstart} s"
echo
print_table
echo
echo "start to visible, each start in order (ms):"
echo "  Velmora: ${velmora_ms[*]}"
echo "  floor:   ${floor_ms[*]}"
echo "  look:    ${look_ms[*]}"
if ((!skip_keys)); then
  echo "Ctrl+L to lock window visible, each round in order (ms):"
  echo "  Velmora: ${velmora_lock_ms[*]}"
  echo "  floor:   ${floor_lock_ms[*]}"
  echo "Enter to lock window gone, each round in order (ms):"
  echo "  Velmora: ${velmora_unlock_ms[*]}"
  echo "  floor:   ${floor_unlock_ms[*]}"
fi
