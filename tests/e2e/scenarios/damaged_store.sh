#!/usr/bin/env bash
# A stop.sys that is not a usable settings store is reported once, with its full name, and left
# exactly as it was: nothing written to it and nothing created beside it. The old release's Access
# file is told as what it is, with what to do about it.
source "$(dirname "$0")/../lib/scenario.sh"
scenario_begin damaged_store

# Replaces FILE by a damaged or foreign one.
damage() {
  local file=$2
  rm -f "$file"
  case $1 in
    junk) write_junk "$file" ;;
    empty) : >"$file" ;;
    foreign) python3 "$STORE_PY" foreign "$file" ;;
    # Our header and schema, but the table's pages are gone.
    truncated) head -c 4096 "$VELMORA_WIN64_BIN/stop.sys" >"$file" ;;
    # The first page of an Access (Jet 4) database: its signature at offset 4, the rest scrambled.
    old_release) python3 -c 'import sys; page = bytearray((i * 37 + 5) % 256 for i in range(4096))
page[0:4] = b"\0\1\0\0"; page[4:20] = b"Standard Jet DB\0"; sys.stdout.buffer.write(page)' >"$file" ;;
  esac
}

for case in junk empty foreign truncated old_release; do
  session_begin "$case"
  damage "$case" "$STORE" || abort "cannot write a $case stop.sys"
  before=$(sha "$STORE")
  velmora_start
  box=$(vd msgbox "$WARNING_TITLE" --press none) || abort "no message box titled 警告！ for a $case stop.sys"
  text=$(field text "$box")
  expect_contains "message for a $case stop.sys" "$text" "无法使用"
  expect_contains "message for a $case stop.sys" "$text" 'C:\Velmora\stop.sys'
  expect_eq "buttons" "$(fields button "$box")" "确定"
  if [ "$case" == old_release ]; then
    expect_contains "what the old file is" "$text" "旧版 Velmora 的设置文件（Access 数据库）"
    expect_contains "what to do about it" "$text" "请用本版本附带的 stop.sys 替换它；替换后解锁密码恢复为初始密码 408317"
  fi
  shot "damaged_store-$case" "$(field hwnd "$box")"
  vd press "$(field hwnd "$box")" ok >/dev/null || e2e_fail "OK did not close the message box"
  expect_exit any
  expect_eq "$case stop.sys afterwards" "$(sha "$STORE")" "$before"
  expect_files "$PROGRAM_DIR" Velmora.exe stop.sys
done

scenario_end
