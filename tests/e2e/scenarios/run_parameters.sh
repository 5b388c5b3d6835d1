#!/usr/bin/env bash
# The run-parameters dialog, opened from the main window's menu: its frame and controls; ticked
# options and minutes go into stop.sys and the machine-wide autorun value on Apply, 全屏 maximises
# the main window at once; minutes below 1 are refused with nothing written and the focus kept;
# minutes of a clear box stay as stored and come back at the next opening; Close and the close box
# apply nothing. Where the machine-wide Run key may not be written (as for a standard user) or the
# program lies in the user's own profile, autorun is the current user's entry, told once.
source "$(dirname "$0")/../lib/scenario.sh"
scenario_begin run_parameters

RUN_KEY='Software\Microsoft\Windows\CurrentVersion\Run'
APPROVED_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'

# Places in the dialog's client area at 96 dpi (twips / 15).
declare -A at=(
  [Check1]=16,16,137,17 [Check2]=160,16,137,17 [Check3]=16,48,129,17 [Check4]=16,80,185,17
  [Check6]=16,112,153,17 [Check5]=16,144,209,17 [Text1]=192,80,25,18 [Text2]=168,112,25,18
  [Label2]=224,80,41,17 [Label4]=200,112,49,17 [Command1]=64,176,65,25 [Command2]=184,176,65,25
)

# Clicks a control of the dialog: a check box on its box, anything else in its right half (the
# left edge of Text1 lies under Check4: the two overlap in the dialog as laid out).
click_control() {
  local x y w h sx sy px
  IFS=, read -r x y w h <<<"${at[$1]}"
  px=$((x + 7))
  [[ $1 == Check* ]] || px=$((x + w * 3 / 4))
  read -r sx sy < <(vd point "$dlg" "$px" $((y + h / 2))) || abort "cannot map $1"
  vd click "$sx" "$sy" >/dev/null || abort "cannot click $1"
  vd settle "$dlg" >/dev/null
}

# The text of the child at a control's place.
control_text() {
  local _h _class _id _visible rect text
  while IFS=$'\t' read -r _h _class _id _visible rect text; do
    [ "$rect" != "${at[$1]}" ] || { printf '%s\n' "$text"; return 0; }
  done < <(vd children "$dlg")
  return 1
}

# Replaces a minute box's text as a user would: click into it, select it all, type.
type_minutes() {
  click_control "$1"
  vd keys "$dlg" home shift+end "text:$2" >/dev/null || abort "cannot type into $1"
  vd settle "$dlg" >/dev/null
  expect_eq "$1 after typing" "$(control_text "$1")" "$2"
}

apply_enabled() { field enabled "$(vd child "$dlg" 应用)"; }

stored() { python3 "$STORE_PY" get "$STORE" "$@" | tr '\n' ' ' | sed 's/ $//'; }
stored_fields=(直接锁定 自动运行 全屏 屏保 屏保时间 win屏保 关闭显示 关闭显示时间)

# The data of the autorun value under HKLM (or the root given), or "absent".
autorun() {
  local out
  out=$(velmora_wine reg query "${1:-HKLM}\\$RUN_KEY" /v Velmora 2>/dev/null | tr -d '\r') || { echo absent; return; }
  awk '$1 == "Velmora" && $2 == "REG_SZ" { sub(/^[ \t]*Velmora[ \t]+REG_SZ[ \t]+/, ""); print; found = 1 }
       END { if (!found) print "absent" }' <<<"$out"
}

zoomed() { field zoomed "$(vd info "$win")"; }

# Clicks 应用 and waits until it is disabled again: the Apply has run to its end, and no message
# box held it up (one would before the button is disabled).
apply_quietly() {
  local deadline=$((SECONDS + VELMORA_E2E_TIMEOUT))
  click_control Command1
  until [ "$(apply_enabled)" == 0 ]; do
    ((SECONDS < deadline)) || { e2e_fail "$1: 应用 still enabled (a message box?)"; return 1; }
    sleep 0.1
  done
}

# Ticks autorun and applies; the 提示！ box that follows says TEXT (WHAT names it); with SHOT, a
# screenshot of it. Dismisses the box.
autorun_notice() {
  local what=$1 text=$2 shot_name=${3:-} box
  click_control Check2
  click_control Command1
  box=$(vd msgbox "$NOTICE_TITLE" --press none) || abort "no 提示！ box for $what"
  expect_contains "notice" "$(field text "$box")" "$text"
  [ -z "$shot_name" ] || shot "$shot_name" "$(field hwnd "$box")"
  vd press "$(field hwnd "$box")" ok >/dev/null || abort "cannot dismiss the 提示！ box"
}

open_dialog() {
  vd choose "$win" "设置(&S)" "运行参数(&P)" || abort "cannot choose 运行参数(&P)"
  dlg=$(vd wait-window "$PARAMETERS_TITLE") || abort "no window titled '$PARAMETERS_TITLE'"
  vd settle "$dlg" >/dev/null
}

session_begin apply
# A value for the current user that an earlier Apply without administrator rights left: with the
# machine-wide value written it would start Velmora a second time.
velmora_wine reg add "HKCU\\$RUN_KEY" /v Velmora /d '"C:\Velmora\Velmora.exe"' /f >/dev/null ||
  abort "cannot set the current user's autorun value"
velmora_start
win=$(vd wait-window "$MAIN_TITLE") || abort "no window titled '$MAIN_TITLE'"
expect_eq "autorun value before any Apply" "$(autorun)" absent

open_dialog
info=$(vd info "$dlg")
for expected in visible=1 topmost=1 caption=1 sysmenu=1 sizable=0 minbox=0 maxbox=0 "owner=$win"; do
  expect_field "dialog ${expected%%=*}" "$info" "${expected%%=*}" "${expected#*=}"
done
expect_like "dialog client area" "$(field client "$info")" "*,*,303,215"
expect_centred "dialog" "$info" "$win"

declare -A seen
while IFS=$'\t' read -r _ class _ visible rect text; do
  seen[$rect]="$class $visible $text"
done < <(vd children "$dlg")
while read -r name class text; do
  expect_eq "$name (class, shown, text)" "${seen[${at[$name]}]-missing}" "$class 1 $text"
done <<'CONTROLS'
Check1 Button 程序运行后直接锁定
Check2 Button 系统启动时自动运行
Check3 Button 全屏加锁,保护隐私
Check4 Button 允许Velmora屏幕保护　等待：
Check6 Button 允许关闭显示器　等待：
Check5 Button 允许Windows屏幕保护与电源管理
Text1 Edit 5
Text2 Edit 10
Label2 Static 分钟后
Label4 Static 分钟后
Command1 Button 应用
Command2 Button 关闭
CONTROLS
expect_eq "应用 after opening" "$(apply_enabled)" 0
expect_field "关闭 after opening" "$(vd child "$dlg" 关闭)" enabled 1
shot run_parameters "$dlg"

say "tick 系统启动时自动运行, 全屏, own screensaver and monitor off; minutes 7 and 1.5; Apply"
for box in Check2 Check3 Check4 Check6; do click_control "$box"; done
type_minutes Text1 7
type_minutes Text2 1.5
expect_eq "应用 after edits" "$(apply_enabled)" 1
click_control Command1
expect_eq "应用 after Apply" "$(apply_enabled)" 0
expect_eq "stored after the first Apply" "$(stored "${stored_fields[@]}")" "0 1 1 1 7.0 0 1 1.5"
expect_eq "autorun value on" "$(autorun)" 'C:\Velmora\Velmora.exe'
expect_eq "the current user's value, removed" "$(autorun HKCU)" absent
expect_eq "main window maximised by 全屏" "$(zoomed)" 1
info=$(vd info "$dlg")
expect_field "dialog still open after Apply" "$info" visible 1
expect_field "dialog keeps the input after Apply" "$info" foreground 1
vd settle "$win" >/dev/null
shot run_parameters-applied "$dlg"

say "minutes 0: refused, nothing written"
store_before=$(sha "$STORE")
type_minutes Text1 0
click_control Command1
box=$(vd msgbox "$NOTICE_TITLE" --press none) || abort "no 提示！ box for minutes 0"
expect_field "refusal text" "$box" text "等待时间不能少于1分钟！"
expect_field "refusal icon" "$box" icon 0
expect_eq "refusal buttons" "$(fields button "$box")" "确定"
shot run_parameters-refused
vd press "$(field hwnd "$box")" ok >/dev/null || abort "cannot dismiss the 提示！ box"
focus=$(vd focus "$dlg") || abort "no focus in the dialog after the refusal"
expect_field "focus after the refusal (应用, where it was)" "$focus" text 应用
expect_eq "stop.sys after a refused Apply" "$(sha "$STORE")" "$store_before"
expect_eq "autorun value after a refused Apply" "$(autorun)" 'C:\Velmora\Velmora.exe'
expect_eq "main window after a refused Apply" "$(zoomed)" 1
expect_eq "应用 after a refused Apply" "$(apply_enabled)" 1

say "autorun and 全屏 off, the system screensaver on (it clears the other two); minutes 9; Apply"
type_minutes Text1 9
for box in Check2 Check3 Check5; do click_control "$box"; done
click_control Command1
expect_eq "应用 after the second Apply" "$(apply_enabled)" 0
expect_eq "stored after the second Apply" "$(stored "${stored_fields[@]}")" "0 0 0 0 7.0 1 0 1.5"
expect_eq "autorun value off" "$(autorun)" 'Velmora.exe'
expect_eq "main window back to normal" "$(zoomed)" 0

say "关闭, then the close box after edits: nothing applied; the stored minutes come back"
vd press "$dlg" 关闭 >/dev/null || abort "关闭 did not close the dialog"
open_dialog
expect_eq "Text1 at the next opening" "$(control_text Text1)" 7
expect_eq "Text2 at the next opening" "$(control_text Text2)" 1.5
expect_eq "应用 at the next opening" "$(apply_enabled)" 0
store_before=$(sha "$STORE")
click_control Check1
click_control Check3
type_minutes Text2 30
vd close "$dlg"
vd wait-gone "$dlg" || abort "the close box did not close the dialog"
expect_eq "stop.sys after the close box" "$(sha "$STORE")" "$store_before"
expect_eq "main window after the close box" "$(zoomed)" 0

vd choose "$win" "操作(&O)" "退出(&E)" || abort "cannot choose 退出(&E)"
expect_exit 0

# A folder name outside code page 936 (Hangul) survives into the autorun value: `reg query`
# prints in the console code page, so the key is exported with regedit, which writes UTF-16.
say "the program in a folder named outside the code page: the autorun value keeps the name"
session_begin unicode_folder
folder='程序 한글'
mv "$PROGRAM_DIR" "$WINEPREFIX/drive_c/$folder" || abort "cannot move the program to C:\\$folder"
STORE="$WINEPREFIX/drive_c/$folder/stop.sys"
VELMORA_EXE_WIN="C:\\$folder\\Velmora.exe" velmora_start
win=$(vd wait-window "$MAIN_TITLE") || abort "no main window from C:\\$folder"
open_dialog
click_control Check2
click_control Command1
expect_eq "stored autorun" "$(stored 自动运行)" 1
velmora_wine regedit /E 'C:\run.reg' "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run" ||
  abort "cannot export the Run key"
exported=$(iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/run.reg" | tr -d '\r' | sed -n 's/^"Velmora"=//p')
expect_eq "autorun value from a folder outside the code page" "$exported" "\"C:\\\\$folder\\\\Velmora.exe\""
vd close "$dlg"
vd choose "$win" "操作(&O)" "退出(&E)" || abort "cannot choose 退出(&E)"
expect_exit 0

# The program's own entry as Windows lets a standard user have it. Wine enforces a key's DACL:
# with writes denied, RegSetValueEx on the Run key fails with 5 (access denied), as on Windows.
say "the machine-wide Run key may not be written: the current user's entry, told once"
session_begin standard_user
vd deny-write "HKLM\\$RUN_KEY" || abort "cannot deny writes to the machine-wide Run key"
velmora_start
win=$(vd wait-window "$MAIN_TITLE") || abort "no main window"
open_dialog
autorun_notice "the current user's entry" "Velmora 将只在当前用户登录 Windows 时自动运行。" run_parameters-this_user_only
expect_eq "current user's value" "$(autorun HKCU)" '"C:\Velmora\Velmora.exe"'
expect_eq "machine-wide value" "$(autorun)" absent
expect_eq "stored autorun" "$(stored 自动运行)" 1

say "a second Apply says nothing; autorun off removes the current user's entry, silently"
type_minutes Text1 6
apply_quietly "second Apply"
expect_eq "current user's value after the second Apply" "$(autorun HKCU)" '"C:\Velmora\Velmora.exe"'
click_control Check2
apply_quietly "autorun off"
expect_eq "current user's value after autorun off" "$(autorun HKCU)" absent
expect_eq "stored autorun off" "$(stored 自动运行)" 0

say "switched off in Task Manager's start-up list: the notice says so"
velmora_wine reg add "$APPROVED_KEY" /v Velmora /t REG_BINARY /d 030000000000000000000000 /f >/dev/null ||
  abort "cannot mark the entry switched off"
autorun_notice "an entry switched off" 任务管理器
expect_eq "current user's value" "$(autorun HKCU)" '"C:\Velmora\Velmora.exe"'
approved=$(velmora_wine reg query "$APPROVED_KEY" /v Velmora | tr -d '\r' | awk '$1 == "Velmora" { print $3 }')
expect_eq "Task Manager's mark, left alone" "$approved" 030000000000000000000000
vd close "$dlg"
vd choose "$win" "操作(&O)" "退出(&E)" || abort "cannot choose 退出(&E)"
expect_exit 0

# A file the user may replace never becomes an entry that runs for everyone who signs in.
say "the program in the user's own profile: the current user's entry, none for everyone"
session_begin own_install
own='AppData\Local\Programs\Velmora'
profile=$WINEPREFIX/drive_c/users/$(id -un)
[ -d "$profile" ] || abort "no profile folder $profile"
mkdir -p "$profile/AppData/Local/Programs"
mv "$PROGRAM_DIR" "$profile/AppData/Local/Programs/Velmora" || abort "cannot move the program into the profile"
STORE="$profile/AppData/Local/Programs/Velmora/stop.sys"
exe="C:\\users\\$(id -un)\\$own\\Velmora.exe"
VELMORA_EXE_WIN=$exe velmora_start
win=$(vd wait-window "$MAIN_TITLE") || abort "no main window from the profile"
open_dialog
autorun_notice "the current user's entry" 自己的文件夹
expect_eq "current user's value" "$(autorun HKCU)" "\"$exe\""
expect_eq "machine-wide value (names no program file)" "$(autorun)" Velmora.exe
vd close "$dlg"
vd choose "$win" "操作(&O)" "退出(&E)" || abort "cannot choose 退出(&E)"
expect_exit 0

scenario_end
