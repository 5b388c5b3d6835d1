#!/usr/bin/env bash
# A stop.sys that is not a usable settings store is reported once, with its full name, and left
# exactly as it was: nothing written to it and nothing created beside it.
source "$(dirname "$0")/../lib/scenario.sh"
scenario_begin damaged_store

# Replaces FILE by a damaged or foreign one.
damage() {
  local file=$2
  rm -f "$file"
  case $1 in
    junk) python3 -c 'import sys; sys.stdout.buffer.write(bytes((i * 73 + 11) % 256 for i in range(8192)))' >"$file" ;;
    empty) : >"$file" ;;
    foreign) python3 "$STORE_PY" foreign "$file" ;;
    # Our header and schema, but the table's pages are gone.
    truncated) head -c 4096 "$VELMORA_WIN64_BIN/stop.sys" >"$file" ;;
  esac
}

for case in junk empty foreign truncated; do
  session_begin "$case"
  damage "$case" "$STORE" || abort "cannot write a $case stop.sys"
  before=$(sha "$STORE")
  velmora_start
  box=$(vd msgbox "警告！" --press none) || abort "no message box titled 警告！ for a $case stop.sys"
  text=$(field text "$box")
  expect_contains "message for a $case stop.sys" "$text" "无法使用"
  expect_contains "message for a $case stop.sys" "$text" 'C:\Velmora\stop.sys'
  expect_eq "buttons" "$(fields button "$box")" "确定"
  shot "damaged_store-$case" "$(field hwnd "$box")"
  vd press "$(field hwnd "$box")" ok >/dev/null || e2e_fail "OK did not close the message box"
  expect_exit any
  expect_eq "$case stop.sys afterwards" "$(sha "$STORE")" "$before"
  expect_files "$PROGRAM_DIR" Velmora.exe stop.sys
done

scenario_end
