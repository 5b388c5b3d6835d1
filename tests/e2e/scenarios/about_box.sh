#!/usr/bin/env bash
# The about box opened from the main window's menu: its caption, frame, place and texts, Esc
# closing it; and 系统信息(&S)... as the registry decides: in a fresh prefix (the MSINFO key has
# no PATH value) it says the program is unavailable, with a PATH value (also one naming a folder
# with a Chinese name) or a shared-tools folder naming a small program of this test's own that
# program starts, and the box stays open. The mail address goes through the shell to the mailto
# handler the registry names.
source "$(dirname "$0")/../lib/scenario.sh"
scenario_begin about_box

msinfo_key='HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO'
location_key='HKLM\SOFTWARE\Microsoft\Shared Tools Location'

# The stand-in for the system-information program and the mailto handler: it notes how it was
# started beside itself ("<exe>.ran": the show state, and the arguments if any) and ends.
probe=$WORK/sysinfo-probe.exe
cat >"$WORK/sysinfo-probe.c" <<'C'
#include <windows.h>
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show) {
  (void)instance; (void)previous; (void)show;
  char path[MAX_PATH + 8];
  DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
  lstrcpyA(path + n, ".ran");
  STARTUPINFOA si;
  GetStartupInfoA(&si);
  char line[64];
  int len = wsprintfA(line, "show=%d\r\n", (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : -1);
  HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (f == INVALID_HANDLE_VALUE) return 1;
  DWORD written;
  WriteFile(f, line, (DWORD)len, &written, NULL);
  if (*command) {
    WriteFile(f, "args=", 5, &written, NULL);
    WriteFile(f, command, (DWORD)lstrlenA(command), &written, NULL);
    WriteFile(f, "\r\n", 2, &written, NULL);
  }
  CloseHandle(f);
  return 0;
}
C
x86_64-w64-mingw32-gcc -O2 -mwindows -o "$probe" "$WORK/sysinfo-probe.c" || abort "cannot build the probe program"

# Starts the program and opens the box from 帮助 → 关于我们; sets MAIN and ABOUT.
open_about() {
  velmora_start
  MAIN=$(vd wait-window "$MAIN_TITLE") || abort "no main window"
  vd choose "$MAIN" "帮助(&H)" "关于我们(&A)" || abort "cannot choose 关于我们(&A)"
  ABOUT=$(vd wait-window "$ABOUT_TITLE") || abort "no window titled '$ABOUT_TITLE'"
  vd settle "$ABOUT" || say "warning: the about box did not settle"
}

# Presses 系统信息(&S)... with Alt+S; the box must stay open.
press_sysinfo() {
  vd keys "$ABOUT" alt+s || abort "cannot press Alt+S"
}

# Ends the session's program from the main window once the box is closed.
quit() {
  vd wait-gone "$ABOUT" || e2e_fail "the about box did not close"
  vd choose "$MAIN" "操作(&O)" "退出(&E)" || abort "cannot choose 退出(&E)"
  expect_exit 0
}

say "a fresh prefix: the MSINFO key holds no PATH value"
session_begin no-path
vd_out=$(velmora_wine reg query "$msinfo_key" 2>&1) || abort "the prefix has no MSINFO key"
[[ $vd_out != *PATH* ]] || abort "the prefix's MSINFO key already has a PATH value"
open_about

info=$(vd info "$ABOUT")
for expected in visible=1 enabled=1 topmost=1 caption=1 sysmenu=1 sizable=0 minbox=0 maxbox=0 owner="$MAIN"; do
  expect_field "about box ${expected%%=*}" "$info" "${expected%%=*}" "${expected#*=}"
done
expect_like "client area (x,y,w,h)" "$(field client "$info")" "*,*,382,263"
expect_centred "about box" "$info" "$MAIN"
# Texts and places (client pixels at 96 dpi, twips / 15) of the fixed controls.
declare -A place
while IFS=$'\t' read -r _ _ _ visible rect text; do
  [ "$visible" == 1 ] && place[$text]=$rect
done < <(vd children "$ABOUT")
while IFS=$'\t' read -r text rect; do
  expect_eq "'$text' place (x,y,w,h)" "${place[$text]-missing}" "$rect"
done <<TEXTS
版本 $VELMORA_VERSION	70,48,259,15
2006.3	312,24,49,17
警告: 	8,208,34,15
确定	267,199,100,23
系统信息(&S)...	268,229,99,23
picIcon	16,16,36,36
Image1	96,0,200,43
TEXTS
children=$(vd children "$ABOUT")
for part in velmora.example studio@velmora.example 010-0000-0000 邮编 版权法; do
  expect_contains "about box texts" "$children" "$part"
done
shot about_box "$ABOUT"

say "系统信息 without a PATH value"
press_sysinfo
box=$(vd msgbox "$APP_TITLE" --press none) || abort "no message box titled $APP_TITLE"
expect_field "message" "$box" text "此时系统信息不可用"
expect_eq "buttons" "$(fields button "$box")" "确定"
expect_field "icon shown" "$box" icon 0
expect_field "message owner" "$box" owner "$ABOUT"
shot about_box-unavailable "$(field hwnd "$box")"
vd press "$(field hwnd "$box")" ok >/dev/null || e2e_fail "OK did not close the message box"
expect_field "about box after the message" "$(vd info "$ABOUT")" visible 1

say "Esc closes the box, the focus on 系统信息 as well"
vd keys "$ABOUT" tab || abort "cannot press Tab"
vd keys "$ABOUT" esc || abort "cannot press Esc"
quit

# A program found through each of the two registry values starts, and the box stays open; a path
# with Chinese folder names (read back in code page 936) as well.
while read -r case program; do
  session_begin "$case"
  drive_c=$WINEPREFIX/drive_c
  win_program="C:\\${program//\//\\}"
  mkdir -p "$drive_c/$(dirname "$program")"
  cp "$probe" "$drive_c/$program"
  case $case in
    path | chinese_path) velmora_wine reg add "$msinfo_key" /v PATH /d "$win_program" /f >/dev/null ;;
    location) velmora_wine reg add "$location_key" /v MSINFO /d 'C:\Velmora\tools' /f >/dev/null ;;
  esac || abort "cannot set the registry for case $case"
  open_about
  press_sysinfo
  if velmora_wait_file "$drive_c/$program.ran" "$VELMORA_E2E_TIMEOUT"; then
    expect_eq "probe started with (SW_SHOWNORMAL = 1)" "$(tr -d '\r' <"$drive_c/$program.ran")" "show=1"
  else
    e2e_fail "$win_program did not start"
  fi
  vd msgbox "$APP_TITLE" --press none --timeout 1 >/dev/null 2>&1 && e2e_fail "a message box although the program started"
  expect_field "about box after starting the program" "$(vd info "$ABOUT")" visible 1
  vd press "$ABOUT" 确定 >/dev/null || e2e_fail "确定 did not close the box"
  quit
done <<'CASES'
path Velmora/probe/sysinfo-probe.exe
location Velmora/tools/MSINFO32.EXE
chinese_path 工具/msinfo.exe
CASES

say "the mail address reaches the mailto handler the registry names"
session_begin mailto
mkdir -p "$PROGRAM_DIR/probe"
cp "$probe" "$PROGRAM_DIR/probe/mail-probe.exe"
velmora_wine reg add 'HKLM\Software\Classes\mailto\shell\open\command' /ve \
  /d '"C:\Velmora\probe\mail-probe.exe" "%1"' /f >/dev/null || abort "cannot set the mailto handler"
open_about
mail=$(vd children "$ABOUT" | awk -F'\t' '$6 ~ /studio@velmora.example/ { print $5; exit }')
[ -n "$mail" ] || abort "no label with the mail address"
IFS=, read -r x y _ h <<<"$mail"
read -r sx sy < <(vd point "$ABOUT" $((x + 10)) $((y + h / 2))) || abort "cannot place the mail label"
pointer_to "$ABOUT" $((x + 10)) $((y + h / 2))
vd click "$sx" "$sy" || abort "cannot click the mail label"
if velmora_wait_file "$PROGRAM_DIR/probe/mail-probe.exe.ran" "$VELMORA_E2E_TIMEOUT"; then
  expect_contains "mailto handler started with" "$(tr -d '\r' <"$PROGRAM_DIR/probe/mail-probe.exe.ran")" \
    "mailto:studio@velmora.example"
else
  e2e_fail "the mailto handler did not start"
fi
vd msgbox "$WARNING_TITLE" --press none --timeout 1 >/dev/null 2>&1 && e2e_fail "a warning although the handler started"
vd press "$ABOUT" 确定 >/dev/null || e2e_fail "确定 did not close the box"
quit

scenario_end
