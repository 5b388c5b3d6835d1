# Steps and checks shared by the scenarios. A scenario script sources this file and then runs
#
#   scenario_begin NAME          work folder, display, prepared prefix (made here when missing)
#   session_begin CASE [--no-store]
#                                a fresh copy of the prefix with Velmora.exe (and stop.sys) in C:\Velmora
#   velmora_start                Velmora.exe in the background (VELMORA_PID)
#   ...vd, vd_background, expect_*, shot...
#   expect_exit CODE|any         the program ends by itself
#   session_end                  kill that prefix's wineserver, drop the copy
#   scenario_end                 exit status 0 when every check held
#
# Checks report and carry on; `abort` stops the scenario. Either way the wineserver and the Xvfb
# started here are stopped on the way out.
set -u

e2e_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=wine-env.sh
source "$e2e_lib/wine-env.sh"

e2e_repo=$(cd "$e2e_lib/../../.." && pwd)
: "${VELMORA_WIN64_BIN:=$e2e_repo/build/win64/bin}"
: "${VELMORA_E2E_ROOT:=$e2e_repo/build/e2e}"
: "${VELMORA_E2E_SHOTS:=$e2e_repo/build/e2e-shots}"
: "${VELMORA_E2E_TIMEOUT:=30}"
export VDRIVE_TIMEOUT=$VELMORA_E2E_TIMEOUT
# The program may come from the unpacked release, the driver always from the build.
: "${VELMORA_VDRIVE:=$VELMORA_WIN64_BIN/e2e/vdrive.exe}"
VDRIVE=$VELMORA_VDRIVE
STORE_PY=$e2e_lib/store.py
# The version the build gives the program (CMake's project version; read from CMakeLists.txt when
# run by hand), and the titles of the windows the scenarios look for.
: "${VELMORA_VERSION:=$(velmora_version "$e2e_repo")}"
MAIN_TITLE="Velmora v$VELMORA_VERSION"  # the main window once started, and the lock window
APP_TITLE=Velmora                       # the main window before that, and plain message boxes
ABOUT_TITLE="关于 $APP_TITLE"
PASSWORD_TITLE=更改密码
PARAMETERS_TITLE=运行参数设置
WARNING_TITLE=警告！
NOTICE_TITLE=提示！

SCENARIO=
SESSION=
WORK=
VELMORA_PID=
FAILURES=0
e2e_failure_shot_taken=0

e2e_ms() { echo $((${EPOCHREALTIME/[.,]/} / 1000)); }
e2e_started_ms=$(e2e_ms)
say() {
  local ms=$(($(e2e_ms) - e2e_started_ms))
  printf '[%s %d.%02ds] %s\n' "${SCENARIO:-e2e}" $((ms / 1000)) $((ms % 1000 / 10)) "$*"
}

# ---- the run ---------------------------------------------------------------------------------

scenario_begin() {
  SCENARIO=${1:?scenario_begin NAME}
  [ -f "$VELMORA_WIN64_BIN/Velmora.exe" ] || velmora_die "no Velmora.exe in $VELMORA_WIN64_BIN (build first)"
  [ -f "$VDRIVE" ] || velmora_die "no driver at $VDRIVE (build first)"
  WORK=$VELMORA_E2E_ROOT/run/$SCENARIO
  rm -rf "$WORK"
  mkdir -p "$WORK" "$VELMORA_E2E_SHOTS"
  rm -f "$VELMORA_E2E_SHOTS/$SCENARIO".png "$VELMORA_E2E_SHOTS/$SCENARIO"[-_]*.png
  trap e2e_on_exit EXIT
  trap 'exit 143' TERM INT HUP  # so that the exit trap cleans up after an interrupted run too
  if [ ! -f "$VELMORA_E2E_ROOT/prefix/.velmora-prepared" ]; then
    say "preparing the Wine prefix in $VELMORA_E2E_ROOT/prefix"
    velmora_prepare_prefix "$VELMORA_E2E_ROOT/prefix"
  fi
  velmora_start_display "${VELMORA_E2E_DISPLAY:-}"
  say "display $DISPLAY"
}

scenario_end() {
  [ -z "$SESSION" ] || session_end
  if ((FAILURES)); then
    say "FAILED: $FAILURES check(s)"
    exit 1
  fi
  say "passed"
  exit 0
}

e2e_on_exit() {
  local status=$?
  [ -z "$SESSION" ] || session_end
  velmora_stop_display
  ((FAILURES == 0)) || status=1
  exit "$status"
}

session_begin() {
  local name=${1:?session_begin CASE [--no-store]}
  [ -z "$SESSION" ] || session_end
  SESSION=$name
  say "session $SESSION"
  velmora_scenario_prefix "$VELMORA_E2E_ROOT/prefix" "$WORK/prefix-$SESSION"
  velmora_install_program "$VELMORA_WIN64_BIN" "${2:-}"
  PROGRAM_DIR=$(velmora_program_dir)
  STORE=$PROGRAM_DIR/stop.sys
  SESSION_SERVICES=
}

session_end() {
  local name=$SESSION
  SESSION=
  velmora_end_session
  vd_background_end_all
  if [ -n "$VELMORA_PID" ]; then
    wait "$VELMORA_PID" 2>/dev/null
    VELMORA_PID=
  fi
  # Wine reports a crash on the program's stderr ("wine: Unhandled page fault ..."), whatever
  # WINEDEBUG says.
  if grep -q 'Unhandled ' "$WORK/velmora-$name.log" 2>/dev/null; then
    e2e_fail "Velmora crashed in session $name:"
    sed -n '1,25p' "$WORK/velmora-$name.log" >&2
  fi
  [ -n "${VELMORA_E2E_KEEP:-}" ] || rm -rf "$WORK/prefix-$name"
}

velmora_start() {
  # Wine's own services start with the session's first program and inherit its error output: a
  # fault of theirs would read as Velmora's. They start here first, into a log of their own
  # (after whatever the scenario wrote into the prefix's registry files).
  if [ -z "${SESSION_SERVICES:-}" ]; then
    velmora_wine cmd /c exit >"$WORK/wine-$SESSION.log" 2>&1 </dev/null || true
    SESSION_SERVICES=1
  fi
  say "starting Velmora.exe"
  velmora_wine "$VELMORA_EXE_WIN" >"$WORK/velmora-$SESSION.log" 2>&1 &
  VELMORA_PID=$!
}

# ---- driving ----------------------------------------------------------------------------------

# The driver, run in the session's prefix, on the session's desktop; it never reads the script's
# input (a table a loop reads).
vd() { velmora_wine "$VDRIVE" "$@" </dev/null; }

# Driver commands that keep running while the scenario goes on (a keyboard witness, a pop-up, a
# lock on a file), by NAME; their output goes to $WORK/NAME.out. They end with their session.
declare -A e2e_background=()

vd_background() {
  local name=$1
  shift
  [ -n "${WINEPREFIX:-}" ] || velmora_die "vd_background: WINEPREFIX is not set"
  # Emptied here, not by the background redirection: a wait right after must not read what an
  # earlier command of that name wrote.
  : >"$WORK/$name.out"
  # wine itself, not a shell function in a subshell: the process to stop at the end is then $!.
  wine "$VDRIVE" "$@" </dev/null >>"$WORK/$name.out" 2>&1 &
  e2e_background[$name]=$!
}

# Lines NAME has written so far.
output_lines() { wc -l <"$WORK/$1.out"; }

# Waits until a line of NAME's output after its first SKIP lines matches the extended regular
# expression; gives up when the command has ended without writing it.
wait_output() {
  local name=$1 pattern=$2 skip=${3:-0} deadline=$((SECONDS + VELMORA_E2E_TIMEOUT)) running=1
  until tail -n "+$((skip + 1))" "$WORK/$name.out" 2>/dev/null | grep -qE -- "$pattern"; do
    ((running && SECONDS < deadline)) || return 1
    kill -0 "${e2e_background[$name]}" 2>/dev/null || running=0  # one more look at what it wrote
    sleep 0.05
  done
}

vd_background_end() {
  local pid=${e2e_background[$1]:-}
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  unset "e2e_background[$1]"
}

vd_background_end_all() {
  local name
  for name in "${!e2e_background[@]}"; do vd_background_end "$name"; done
}

# A client point of a window: move the X pointer there (Wine then sends the moves itself) and
# tell Wine as well, so what it reports matches.
pointer_to() {
  local window=$1 sx sy
  read -r sx sy < <(vd point "$window" "$2" "$3") || abort "cannot map point $2,$3 of $window"
  xdotool mousemove "$sx" "$sy"
  vd move "$sx" "$sy"
}

# A picture of the whole screen; with WIN, once that window has painted.
shot() {
  [ -z "${2:-}" ] || vd settle "$2" || say "warning: $2 did not settle before screenshot $1"
  import -display "$DISPLAY" -window root "$VELMORA_E2E_SHOTS/$1.png" 2>/dev/null ||
    say "warning: screenshot $1 failed"
}

# The unescaped value of KEY in vdrive's key=value output.
field() {
  local key=$1 line
  while IFS= read -r line; do
    if [[ $line == "$key="* ]]; then
      printf '%b\n' "${line#*=}"
      return 0
    fi
  done <<<"$2"
  return 1
}

# Every value of KEY, one a line.
fields() {
  local key=$1 line
  while IFS= read -r line; do
    [[ $line != "$key="* ]] || printf '%b\n' "${line#*=}"
  done <<<"$2"
}

# ---- checks -----------------------------------------------------------------------------------

e2e_fail() {
  FAILURES=$((FAILURES + 1))
  echo "FAIL [$SCENARIO${SESSION:+/$SESSION}] $*" >&2
  if ((!e2e_failure_shot_taken)) && [ -n "${DISPLAY:-}" ]; then
    e2e_failure_shot_taken=1
    shot "$SCENARIO-failed"
    if [ -n "$SESSION" ]; then
      echo "  top-level windows (handle pid visible class title):" >&2
      vd windows --visible 2>&1 | sed 's/^/    /' >&2
      if [ -n "$VELMORA_PID" ] && ! kill -0 "$VELMORA_PID" 2>/dev/null; then
        echo "  Velmora.exe is no longer running; its output:" >&2
        sed -n '1,20p' "$WORK/velmora-$SESSION.log" | sed 's/^/    /' >&2
      fi
    fi
  fi
}

abort() {
  e2e_fail "$*"
  exit 1
}

expect_eq() {
  local what=$1 actual=$2 expected=$3
  [ "$actual" == "$expected" ] || e2e_fail "$what: got '$actual', expected '$expected'"
}

# Glob match, as in [[ ... == pattern ]].
expect_like() {
  local what=$1 actual=$2 pattern=$3
  # shellcheck disable=SC2053
  [[ $actual == $pattern ]] || e2e_fail "$what: got '$actual', expected something like '$pattern'"
}

expect_contains() {
  local what=$1 actual=$2 part=$3
  [[ $actual == *"$part"* ]] || e2e_fail "$what: got '$actual', expected it to contain '$part'"
}

expect_field() {
  local what=$1 output=$2 key=$3 expected=$4
  expect_eq "$what" "$(field "$key" "$output")" "$expected"
}

# Waits for the program to end by itself; CODE is its expected exit code, or "any".
expect_exit() {
  local expected=${1:?expect_exit CODE|any}
  if ! velmora_wait_exit "$VELMORA_PID" "$VELMORA_E2E_TIMEOUT"; then
    abort "Velmora.exe still runs ${VELMORA_E2E_TIMEOUT}s later"
  fi
  VELMORA_PID=
  say "Velmora.exe ended with code $VELMORA_EXIT_CODE"
  [ "$expected" == any ] || expect_eq "exit code" "$VELMORA_EXIT_CODE" "$expected"
}

# A dialog whose `vd info` is INFO stands centred on the main window MAIN, to a pixel of rounding,
# but never off the screen's top-left: the main window sits in that corner and is the smaller.
expect_centred() {
  local what=$1 info=$2 main=$3 dx dy dw dh mx my mw mh cx cy
  IFS=, read -r dx dy dw dh <<<"$(field window "$info")"
  IFS=, read -r mx my mw mh <<<"$(field window "$(vd info "$main")")"
  cx=$((mx + (mw - dw) / 2)) cy=$((my + (mh - dh) / 2))
  ((cx >= 0)) || cx=0
  ((cy >= 0)) || cy=0
  ((dx - cx >= -1 && dx - cx <= 1 && dy - cy >= -1 && dy - cy <= 1)) ||
    e2e_fail "$what at $dx,$dy ${dw}x$dh, expected at $cx,$cy (centred on the main window at $mx,$my ${mw}x$mh)"
}

# Nothing but these files stays in the folder (no journal, no temporary file).
expect_files() {
  local dir=$1 actual
  shift
  actual=$(cd "$dir" && ls -A | sort | tr '\n' ' ')
  expect_eq "files in $dir" "${actual% }" "$(printf '%s\n' "$@" | sort | tr '\n' ' ' | sed 's/ $//')"
}

sha() { sha256sum "$1" | cut -d' ' -f1; }

# Writes 8 KiB of bytes that are no SQLite file (nor any other) over FILE.
write_junk() { python3 -c 'import sys; sys.stdout.buffer.write(bytes((i * 73 + 11) % 256 for i in range(8192)))' >"$1"; }
