#!/usr/bin/env bash
# stop.sys spoiled while locked, by garbage written over it or by another program holding SQLite's
# locks on it: the lock stays up, refuses a wrong password as ever, and the password read when it
# opened unlocks it. Afterwards the run parameters, the change of password and a new lock each
# tell in a 警告！ box that the file cannot be used, the file stays as it is, and the program goes
# on. The refused lock builds nothing: its box is in front, the pointer free, Enter closes it, and
# no lock window exists. Once the other program lets go, a lock opens and unlocks again.
#
# Both faults reach the program. The garbage is written into the file itself, as any program may
# (SQLite shares the file for writing). Renaming a file over it or deleting it is refused under
# Wine, as under Windows, while the program holds it open; done from outside Wine, the program
# would read on through its open handle. Permissions prove nothing here: root ignores them.
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin lock_store

while IFS='|' read -r case reason; do
  session_begin "$case"
  velmora_start
  main=$(vd wait-window "$MAIN_TITLE") || abort "no main window"
  pid=$(field pid "$(vd info "$main")")
  lock_with_ctrl_l "$main"

  say "stop.sys spoiled under the lock: $case"
  case $case in
    junk) write_junk "$STORE" || abort "cannot write garbage into stop.sys" ;;
    held)
      vd_background holder lock-file 'C:\Velmora\stop.sys' --for 300
      wait_output holder '^locked=1$' || abort "cannot hold stop.sys: $(cat "$WORK/holder.out")"
      ;;
  esac
  before=$(sha "$STORE")
  expect_wrong "$case: a wrong password" "$lock" text:1 enter
  expect_locked "$case, after Enter" "$main" "$lock" "$band"
  shot "lock_store-$case" "$lock"
  unlock_with enter "$main" "$lock"

  say "what reads the store afterwards tells the fault"
  vd choose "$main" "设置(&S)" "运行参数(&P)" || abort "cannot choose 运行参数(&P)"
  text=$(field text "$(vd msgbox "$WARNING_TITLE")") || abort "$case: no 警告！ box for the run parameters"
  expect_eq "$case: run parameters" "$text" $'运行参数无法读取：\nC:\\Velmora\\stop.sys\n'"$reason"
  vd wait-gone "$PARAMETERS_TITLE" || e2e_fail "$case: the run-parameters dialog stayed open"

  vd choose "$main" "操作(&O)" "更改密码(&M)" || abort "cannot choose 更改密码(&M)"
  dialog=$(vd wait-window "$PASSWORD_TITLE" --owner "$main") || abort "no dialog titled 更改密码"
  vd keys "$dialog" text:n3w.Pass enter text:n3w.Pass enter "text:$PASSWORD" enter enter >/dev/null ||
    abort "cannot type into the dialog"
  text=$(field text "$(vd msgbox "$WARNING_TITLE")") || abort "$case: no 警告！ box for the change of password"
  expect_eq "$case: change of password" "$text" $'密码未更改，设置文件无法使用：\nC:\\Velmora\\stop.sys\n'"$reason"
  vd close "$dialog"
  vd wait-gone "$dialog" || abort "the close box did not close the dialog"

  vd keys "$main" ctrl+l || abort "cannot type Ctrl+L into the main window"
  box=$(vd msgbox "$WARNING_TITLE" --press none) || abort "$case: no 警告！ box for a new lock"
  expect_field "$case: a new lock" "$box" text $'无法加锁，设置文件无法使用：\nC:\\Velmora\\stop.sys\n'"$reason"
  expect_field "$case: the refusal in front" "$(vd foreground)" hwnd "$(field hwnd "$box")"
  expect_eq "$case: windows of the program with the refusal up, shown or not" \
    "$(vd windows --pid "$pid" | awk -F'\t' '$4 == "VelmoraForm"' | wc -l)" 1
  expect_clip "$case: with the refusal up" "0,0,1024,768"
  expect_eq "$case: with the refusal up, the pointer reaches the screen's corner" "$(pointer_after_escape)" "1000,740"
  vd keys - enter || abort "cannot type Enter into the refusal"
  vd wait-gone "$(field hwnd "$box")" || e2e_fail "$case: Enter did not close the refusal"
  expect_eq "$case: windows of the program after the refused lock" "$(count_forms "$pid")" 1
  expect_field "$case: main window enabled after the refused lock" "$(vd info "$main")" enabled 1
  expect_clip "$case: after the refused lock" "0,0,1024,768"
  expect_eq "$case: stop.sys afterwards" "$(sha "$STORE")" "$before"

  if [ "$case" == held ]; then
    say "the other program lets go"
    vd_background_end holder
    lock_with_ctrl_l "$main"
    expect_wrong "once stop.sys was free again" "$lock" text:1 enter
    unlock_with enter "$main" "$lock"
  fi
  vd close "$main"
  expect_exit 0
done <<'CASES'
junk|文件已损坏，或者不是设置文件。
held|文件正被其他程序使用，请稍后再试。
CASES

scenario_end
