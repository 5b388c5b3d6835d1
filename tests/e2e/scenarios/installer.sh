#!/usr/bin/env bash
# The setup program as a user runs it. Silently it puts Velmora.exe, the guide and a fresh stop.sys
# into the per-user programs folder, with a Start-menu shortcut and an uninstall entry, and the
# installed Velmora locks and unlocks; a second run (an upgrade) replaces the program and keeps a
# changed stop.sys byte for byte; the quiet uninstall removes all but stop.sys, and the autorun
# value only when it starts this copy (/REMOVESETTINGS takes stop.sys too). While a Velmora runs,
# from the installed file (the program, or another process such as a guardian) or from elsewhere,
# setup and uninstall end with code 2, change nothing and end nothing (a guardian included).
# Interactively the refusal can be retried, the pages speak Chinese, and the uninstaller removes
# stop.sys when the user says yes.
# The program itself runs from the install here, not from the harness's C:\Velmora.
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin installer

: "${VELMORA_SETUP:=$e2e_repo/build/Velmora-$VELMORA_VERSION-setup.exe}"
[ -f "$VELMORA_SETUP" ] || velmora_die "no setup program at $VELMORA_SETUP (build first)"
# Wine's menu builder would turn the Start-menu shortcut into a desktop entry on this machine.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"

UNINSTALL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'
RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
GUIDE=使用说明.txt
REFUSED=2  # the exit code of a setup or uninstall that refuses to go on
SETUP_TITLE="Velmora $VELMORA_VERSION 安装"
UNINSTALL_TITLE="Velmora $VELMORA_VERSION 卸载"

# ---- steps and checks ---------------------------------------------------------------------------

# Unix path of a path on drive C: of the session's prefix.
unix_path() {
  local path=${1#[Cc]:\\}
  echo "$WINEPREFIX/drive_c/${path//\\//}"
}

# A fresh session, and where this user's install goes: INSTDIR_WIN (and INSTDIR on this side),
# INSTALLED_EXE_WIN, SHORTCUT. C:\Velmora holds the harness's copy, a Velmora run from elsewhere.
installer_session() {
  session_begin "$1"
  local folders local_app roaming
  folders=$(velmora_wine cmd /c 'echo %LOCALAPPDATA%&echo %APPDATA%' </dev/null | tr -d '\r') ||
    abort "cannot read the user's folders"
  { read -r local_app && read -r roaming; } <<<"$folders" || abort "cannot read the user's folders: $folders"
  INSTDIR_WIN="$local_app\\Programs\\Velmora"
  INSTDIR=$(unix_path "$INSTDIR_WIN")
  INSTALLED_EXE_WIN="$INSTDIR_WIN\\Velmora.exe"
  SHORTCUT=$(unix_path "$roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Velmora.lnk")
}

# Runs a Windows program with ARGS and waits for it; its exit code goes to CODE.
run_program() {
  say "running $*"
  velmora_wine "$@" </dev/null >>"$WORK/programs-$SESSION.log" 2>&1 &
  local pid=$!
  velmora_wait_exit "$pid" "$VELMORA_E2E_TIMEOUT" || abort "$1 still runs ${VELMORA_E2E_TIMEOUT}s later"
  CODE=$VELMORA_EXIT_CODE
}

setup_silently() {
  run_program "$VELMORA_SETUP" /S
}

# Runs the installed uninstaller in place: it then waits until its work is done and reports why
# it stopped in its exit code (started plainly it hands over to a copy of itself and returns).
uninstall_in_place() {
  run_program "$INSTDIR/Uninstall.exe" "$@" "_?=$INSTDIR_WIN"
}

# A registry key's values as NAME<tab>DATA lines (a REG_DWORD as 0x...); nothing for a missing key.
reg_values() {
  velmora_wine reg query "$1" </dev/null 2>/dev/null | iconv -f GBK -t UTF-8 | tr -d '\r' |
    sed -n 's/^    \([^ ].*\)    REG_[A-Z_]*    \(.*\)$/\1\t\2/p'
}

# One value's data; exit code 1 when it is missing.
reg_value() {
  reg_values "$1" | awk -F'\t' -v name="$2" '$1 == name { print $2; found = 1 } END { exit !found }'
}

# The uninstaller's work ends with the removal of its entry.
wait_uninstalled() {
  local deadline=$((SECONDS + VELMORA_E2E_TIMEOUT))
  while velmora_wine reg query "$UNINSTALL_KEY" </dev/null >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# Writes the autorun value as Velmora does: the program's full path in double quotes.
write_run_value() {
  velmora_wine reg add "$RUN_KEY" /v Velmora /d "\"$1\"" /f </dev/null >/dev/null 2>&1 ||
    abort "cannot write the autorun value"
  expect_eq "autorun value as written" "$(reg_value "$RUN_KEY" Velmora)" "\"$1\""
}

# The path a shortcut starts: the local base path of its link information (ANSI, code page 936).
shortcut_target() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", data, 0x14)[0]
at = 0x4C
if flags & 0x01:  # HasLinkTargetIDList: skip the item list
    at += 2 + struct.unpack_from("<H", data, at)[0]
if not flags & 0x02:  # HasLinkInfo
    sys.exit("no link information")
base = at + struct.unpack_from("<I", data, at + 0x10)[0]
print(data[base:data.index(b"\0", base)].decode("gbk"))
PY
}

# Everything setup and uninstall may change: the installed files, the shortcut, the uninstall
# entry and the autorun value.
install_state() {
  (cd "$INSTDIR" && sha256sum -- *)
  sha256sum "$SHORTCUT" | cut -d' ' -f1
  reg_values "$UNINSTALL_KEY"
  reg_values "$RUN_KEY"
}

# A complete install of the program as built, with STORE_HASH as its stop.sys.
expect_installed() {
  local what=$1 store_hash=$2
  expect_files "$INSTDIR" Velmora.exe stop.sys "$GUIDE" Uninstall.exe
  expect_eq "$what: Velmora.exe as built" "$(sha "$INSTDIR/Velmora.exe")" "$(sha "$VELMORA_WIN64_BIN/Velmora.exe")"
  expect_eq "$what: the guide as written" "$(sha "$INSTDIR/$GUIDE")" "$(sha "$e2e_repo/resources/$GUIDE")"
  expect_eq "$what: stop.sys" "$(sha "$INSTDIR/stop.sys")" "$store_hash"
  if [ -f "$SHORTCUT" ]; then
    expect_eq "$what: the Start-menu shortcut starts" "$(shortcut_target "$SHORTCUT")" "$INSTALLED_EXE_WIN"
  else
    e2e_fail "$what: no Start-menu shortcut at $SHORTCUT"
  fi

  declare -A entry=()
  local name data expected bytes
  while IFS=$'\t' read -r name data; do entry[$name]=$data; done < <(reg_values "$UNINSTALL_KEY")
  while IFS=$'\t' read -r name expected; do
    expect_eq "$what: uninstall entry $name" "${entry[$name]-missing}" "$expected"
  done <<ENTRY
DisplayName	Velmora
DisplayVersion	$VELMORA_VERSION
Publisher	Velmora 工作室
DisplayIcon	$INSTALLED_EXE_WIN,0
InstallLocation	$INSTDIR_WIN
UninstallString	"$INSTDIR_WIN\\Uninstall.exe"
QuietUninstallString	"$INSTDIR_WIN\\Uninstall.exe" /S
NoModify	0x1
NoRepair	0x1
ENTRY
  # The size in KiB, as the files add up, give or take the rounding of each.
  bytes=$(cat "$INSTDIR"/* | wc -c)
  local size=$((${entry[EstimatedSize]:-0}))
  ((size >= bytes / 1024 - 4 && size <= bytes / 1024 + 4)) ||
    e2e_fail "$what: uninstall entry EstimatedSize $size KiB, the files take $((bytes / 1024)) KiB"
}

# Starts the installed Velmora, locks it with Ctrl+L, refuses WRONG (if given) and unlocks it with
# $PASSWORD, then exits it.
installed_locks_and_unlocks() {
  local wrong=${1:-} main lock band
  VELMORA_EXE_WIN=$INSTALLED_EXE_WIN velmora_start
  main=$(vd wait-window "$MAIN_TITLE") || abort "the installed Velmora showed no main window"
  lock_with_ctrl_l "$main"
  expect_locked "the installed Velmora locked" "$main" "$lock" "$band"
  [ -z "$wrong" ] || expect_wrong "$wrong at the installed Velmora's lock" "$lock" "text:$wrong" enter
  unlock_with enter "$main" "$lock"
  vd close "$main"
  expect_exit 0
}

# Another process run from the installed Velmora.exe that does not hold the single-instance mutex
# (as a guardian may): the driver, copied over the installed program, waiting.
start_stand_in() {
  cp "$VDRIVE" "$INSTDIR/Velmora.exe"
  wine "$INSTDIR/Velmora.exe" witness --for 120 </dev/null >"$WORK/stand-in.out" 2>&1 &
  e2e_background[stand-in]=$!
  wait_output stand-in '^ready$' || abort "the stand-in did not start"
}

# The process id of this session's guardian of a lock, if one runs.
guardian_pid() { vd processes | awk -F'\t' '$3 == "guardian" { print $1; exit }'; }

# While WHAT runs, setup and uninstall refuse and leave everything as it was.
expect_refused() {
  local what=$1 before
  before=$(install_state)
  setup_silently
  expect_eq "setup while $what runs: exit code" "$CODE" "$REFUSED"
  uninstall_in_place /S
  expect_eq "uninstall while $what runs: exit code" "$CODE" "$REFUSED"
  expect_eq "install after setup and uninstall while $what runs" "$(install_state)" "$before"
}

# ---- a fresh install, and the installed Velmora locks and unlocks ---------------------------------
installer_session fresh
touch "$WORK/before-install"
setup_silently
expect_eq "setup exit code" "$CODE" 0
expect_installed "fresh install" "$(sha "$VELMORA_WIN64_BIN/stop.sys")"
applications=${XDG_DATA_HOME:-$HOME/.local/share}/applications
if [ -d "$applications" ]; then
  expect_eq "desktop entries made on this machine" \
    "$(find "$applications" -newer "$WORK/before-install" -iname '*velmora*')" ""
fi
installed_locks_and_unlocks

# ---- an upgrade keeps stop.sys; a quiet uninstall keeps it too, and removes the rest ---------------
installer_session upgrade
setup_silently
expect_eq "first setup exit code" "$CODE" 0
say "a password of the user's own (3AB), other minutes, and a program and a guide that differ"
python3 "$STORE_PY" set "$INSTDIR/stop.sys" 密码=9GR 屏保时间=7 || abort "cannot change the installed stop.sys"
store_hash=$(sha "$INSTDIR/stop.sys")
printf 'x' >>"$INSTDIR/Velmora.exe"
printf 'old guide' >"$INSTDIR/$GUIDE"
setup_silently
expect_eq "upgrade exit code" "$CODE" 0
expect_installed "upgrade" "$store_hash"
PASSWORD=3AB installed_locks_and_unlocks 408317

write_run_value "$INSTALLED_EXE_WIN"
quiet=$(reg_value "$UNINSTALL_KEY" QuietUninstallString) || abort "no quiet uninstall string"
[[ $quiet =~ ^\"([^\"]+)\"\ (.*)$ ]] || abort "quiet uninstall string not as a program and arguments: $quiet"
read -ra quiet_args <<<"${BASH_REMATCH[2]}"
run_program "${BASH_REMATCH[1]}" "${quiet_args[@]}"
expect_eq "quiet uninstall exit code" "$CODE" 0
wait_uninstalled || abort "the uninstall entry is still there ${VELMORA_E2E_TIMEOUT}s later"
expect_files "$INSTDIR" stop.sys
expect_eq "stop.sys after the quiet uninstall" "$(sha "$INSTDIR/stop.sys")" "$store_hash"
[ ! -e "$SHORTCUT" ] || e2e_fail "the Start-menu shortcut is still there"
reg_value "$RUN_KEY" Velmora >/dev/null && e2e_fail "the autorun value of the installed Velmora is still there"

# ---- /REMOVESETTINGS takes stop.sys and the folder; another copy's autorun value stays -------------
installer_session remove_settings
setup_silently
expect_eq "setup exit code" "$CODE" 0
write_run_value "$VELMORA_EXE_WIN"
run_program "$INSTDIR/Uninstall.exe" /S /REMOVESETTINGS
wait_uninstalled || abort "the uninstall entry is still there ${VELMORA_E2E_TIMEOUT}s later"
[ ! -e "$INSTDIR" ] || e2e_fail "the install folder is still there: $(ls -A "$INSTDIR" | tr '\n' ' ')"
expect_eq "autorun value of another copy" "$(reg_value "$RUN_KEY" Velmora)" "\"$VELMORA_EXE_WIN\""

# ---- while Velmora runs, nothing changes and nothing ends it --------------------------------------
installer_session running
setup_silently
expect_eq "setup exit code" "$CODE" 0

say "the installed Velmora, locked"
VELMORA_EXE_WIN=$INSTALLED_EXE_WIN velmora_start
main=$(vd wait-window "$MAIN_TITLE") || abort "the installed Velmora showed no main window"
lock_with_ctrl_l "$main"
# Its guardian runs beside it, from the same file, without the single-instance mutex.
deadline=$(($(e2e_ms) + 10000))
until guardian=$(guardian_pid) && [ -n "$guardian" ]; do
  (($(e2e_ms) < deadline)) || abort "the installed Velmora, locked, has no guardian"
  sleep 0.1
done
expect_refused "the installed Velmora, locked,"
expect_locked "after setup and uninstall" "$main" "$lock" "$band"
expect_eq "the guardian after setup and uninstall" "$(guardian_pid)" "$guardian"
unlock_with enter "$main" "$lock"
vd close "$main"
expect_exit 0

say "a copy run from elsewhere (C:\\Velmora)"
velmora_start
main=$(vd wait-window "$MAIN_TITLE") || abort "no main window of the copy in C:\\Velmora"
expect_refused "a copy from elsewhere"
expect_field "the copy from elsewhere still runs" "$(vd info "$main")" visible 1
vd close "$main"
expect_exit 0

say "another process run from the installed Velmora.exe, without the single-instance mutex"
start_stand_in
expect_refused "another process from the installed Velmora.exe"

# ---- interactively: the refusal can be retried; the pages, in Chinese; the last one runs Velmora ----
installer_session interactive
setup_silently
expect_eq "first setup exit code" "$CODE" 0
start_stand_in
velmora_wine "$VELMORA_SETUP" </dev/null >>"$WORK/programs-$SESSION.log" 2>&1 &
setup_pid=$!
box=$(vd msgbox "$SETUP_TITLE" --press none) || abort "no message box while Velmora runs"
expect_contains "message while Velmora runs" "$(field text "$box")" "Velmora 正在运行。安装前必须先退出它"
shot installer-running "$(field hwnd "$box")"
vd press "$(field hwnd "$box")" retry >/dev/null || abort "cannot press 重试"
box=$(vd msgbox "$SETUP_TITLE" --press none) || abort "no message box after a retry while Velmora runs"
vd_background_end stand-in
vd press "$(field hwnd "$box")" retry >/dev/null || abort "cannot press 重试"
wizard=$(vd wait-window "$SETUP_TITLE") || abort "no setup window once Velmora has ended"
vd wait-child "$wizard" "欢迎使用 Velmora 安装程序" --visible || e2e_fail "no welcome on the first page"
vd wait-child "$wizard" "下一步(&N) >" --visible || e2e_fail "no 下一步 button on the first page"
shot installer "$wizard"
vd keys "$wizard" enter >/dev/null || abort "cannot press Enter in the setup window"
# An upgrade offers the installed folder, as its uninstall entry names it (with a closing backslash).
vd wait-child "$wizard" "$INSTDIR_WIN\\" --visible || e2e_fail "the folder page does not offer $INSTDIR_WIN\\"
vd keys "$wizard" enter >/dev/null || abort "cannot press Enter in the setup window"
vd wait-child "$wizard" "运行 Velmora(&R)" --visible || abort "no last page with 运行 Velmora"
shot installer-finish "$wizard"
vd keys "$wizard" enter >/dev/null || abort "cannot press Enter in the setup window"
velmora_wait_exit "$setup_pid" "$VELMORA_E2E_TIMEOUT" || abort "setup still runs after 完成"
expect_eq "interactive setup exit code" "$VELMORA_EXIT_CODE" 0
expect_installed "interactive install" "$(sha "$VELMORA_WIN64_BIN/stop.sys")"
main=$(vd wait-window "$MAIN_TITLE") || e2e_fail "the last page did not start Velmora"
vd close "$main"
vd wait-gone "$main" || e2e_fail "Velmora started by setup did not close"

# ---- an interactive uninstall removes stop.sys when the user says yes -------------------------------
installer_session ask
setup_silently
expect_eq "setup exit code" "$CODE" 0
run_program "$INSTDIR/Uninstall.exe"
# The uninstaller's pages carry a blank after the title.
wizard=$(vd wait-window "$UNINSTALL_TITLE ") || abort "no uninstall window"
vd keys "$wizard" enter >/dev/null || abort "cannot press Enter in the uninstall window"
box=$(vd wait-window "$UNINSTALL_TITLE" --owner "$wizard") || abort "no question about stop.sys"
expect_contains "question about stop.sys" "$(vd children "$box")" "是否同时删除设置文件 stop.sys？"
shot installer-uninstall "$box"
vd press "$box" yes >/dev/null || abort "cannot answer 是"
wait_uninstalled || abort "the uninstall entry is still there ${VELMORA_E2E_TIMEOUT}s later"
[ ! -e "$INSTDIR" ] || e2e_fail "the install folder is still there: $(ls -A "$INSTDIR" | tr '\n' ' ')"
vd wait-child "$wizard" "关闭(&L)" --visible || e2e_fail "no 关闭 button after the uninstall"
vd keys "$wizard" enter >/dev/null
vd wait-gone "$wizard" || e2e_fail "the uninstall window stayed after 关闭"

scenario_end
