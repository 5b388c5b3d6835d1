#!/usr/bin/env bash
# Without stop.sys beside it the program says so once, shows no window of its own, and ends
# without creating the file.
source "$(dirname "$0")/../lib/scenario.sh"
scenario_begin missing_store

session_begin no-store --no-store
velmora_start
box=$(vd msgbox "$WARNING_TITLE" --press none) || abort "no message box titled 警告！"
expect_field "message" "$box" text "程序运行所需文件丢失，请重新安装！"
expect_eq "buttons" "$(fields button "$box")" "确定"
expect_field "icon shown" "$box" icon 0
# While the box is up, it is the program's only visible window.
expect_eq "visible windows of the program" \
  "$(vd windows --pid "$(field pid "$box")" --visible | cut -f1)" "$(field hwnd "$box")"
shot missing_store "$(field hwnd "$box")"
vd press "$(field hwnd "$box")" ok >/dev/null || e2e_fail "OK did not close the message box"
expect_exit 0
expect_files "$PROGRAM_DIR" Velmora.exe

scenario_end
