#!/usr/bin/env bash
# The password is changed through the real dialog (menu 操作 → 更改密码): a wrong current password
# is refused with the boxes and the focus left as they were; afterwards the lock refuses the old
# password and opens with the new one, also after a restart. A stop.sys that may not be written
# (immutable, since root writes through plain read-only permissions) is reported and left as it
# was, and the old password still holds.
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin change_password
# An immutable stop.sys must lose the flag on every way out, or the session's copy cannot go.
trap 'e2e_status=$?; [ -z "${STORE:-}" ] || chattr -i "$STORE" 2>/dev/null; (exit $e2e_status); e2e_on_exit' EXIT

new_password=n3w.Pass

open_dialog() {
  vd choose "$main" "操作(&O)" "更改密码(&M)" || abort "cannot choose 更改密码(&M)"
  dialog=$(vd wait-window "$PASSWORD_TITLE" --owner "$main") || abort "no dialog titled 更改密码"
}

# Types the three entries, each closed by Enter, and a last Enter on the focused OK button.
change_password() {
  vd keys "$dialog" "text:$1" enter "text:$2" enter "text:$3" enter enter >/dev/null ||
    abort "cannot type into the dialog"
}

# Locks with Ctrl+L, refuses $1, and unlocks with $2.
lock_and_unlock() {
  local old=$1 new=$2 lock band label
  lock_with_ctrl_l "$main"
  vd keys "$lock" "text:$old" enter >/dev/null
  vd wait-child "$lock" "$WRONG" --visible ||
    e2e_fail "the old password $old was not refused in Label5"
  label=$(vd child "$lock" "$WRONG")
  expect_field "refusal place in the lock window (Label5)" "$label" rect 16,152,121,17
  vd info "$lock" >/dev/null || e2e_fail "the lock window closed on the old password"
  vd keys "$lock" $(printf 'backspace %.0s' $(seq ${#old})) "text:$new" enter >/dev/null
  vd wait-gone "$lock" || abort "the new password $new did not unlock"
}

session_begin change
velmora_start
main=$(vd wait-window "$MAIN_TITLE") || abort "no main window"
open_dialog

info=$(vd info "$dialog")
for expected in visible=1 topmost=1 caption=1 sysmenu=1 sizable=0 minbox=0 maxbox=0; do
  expect_field "dialog ${expected%=*}" "$info" "${expected%=*}" "${expected#*=}"
done
expect_field "dialog owner" "$info" owner "$main"
expect_like "dialog client area (x,y,w,h)" "$(field client "$info")" "*,*,312,196"
expect_centred "dialog" "$info" "$main"
while IFS=$'\t' read -r text rect; do
  expect_field "$text place" "$(vd child "$dialog" "$text")" rect "$rect"
done <<'CONTROLS'
输入新密码：	24,25,89,17
再次输入新密码：	24,66,113,17
输入原密码：	24,114,89,17
初始密码：408317	24,136,113,17
确定	64,160,65,25
取消	184,160,65,25
CONTROLS

say "a wrong current password: the boxes and the focus stay as they were"
change_password "$new_password" "$new_password" wrong
box=$(vd msgbox "$WARNING_TITLE") || abort "no 警告！ box for a wrong current password"
expect_field "wrong current password" "$box" text "原密码错误！"
vd info "$dialog" >/dev/null || abort "the dialog closed on a wrong current password"
focus=$(vd focus "$dialog") || abort "no focus in the dialog after the refusal"
expect_field "focus after the refusal (确定, where it was)" "$focus" text 确定

say "the real change: Shift+Tab back to the current password and type it again"
vd keys "$dialog" shift+tab backspace backspace backspace backspace backspace >/dev/null
focus=$(vd focus "$dialog") || abort "no focus in the dialog"
expect_field "box after Shift+Tab (Text3)" "$focus" rect 144,105,129,26
expect_field "current password emptied" "$focus" length 0
vd keys "$dialog" text:408317 >/dev/null
expect_field "current password typed into Text3" "$(vd focus "$dialog")" length 6
shot change_password "$dialog"
vd keys "$dialog" enter enter >/dev/null
box=$(vd msgbox "$NOTICE_TITLE") || abort "no 提示！ box after the change"
expect_field "success message" "$box" text "密码成功更改，请牢记！"
vd wait-gone "$dialog" || abort "the dialog stayed open after the change"

lock_and_unlock 408317 "$new_password"
vd close "$main"
expect_exit 0

say "restart: the new password still holds"
velmora_start
main=$(vd wait-window "$MAIN_TITLE") || abort "no main window after the restart"
lock_and_unlock 408317 "$new_password"
vd close "$main"
expect_exit 0
expect_files "$PROGRAM_DIR" Velmora.exe stop.sys

session_begin read-only
chattr +i "$STORE" || abort "cannot make stop.sys immutable"
before=$(sha "$STORE")
velmora_start
main=$(vd wait-window "$MAIN_TITLE") || abort "no main window with a read-only stop.sys"
open_dialog
change_password "$new_password" "$new_password" 408317
box=$(vd msgbox "$WARNING_TITLE" --press none) || abort "no 警告！ box for a read-only stop.sys"
expect_contains "read-only message" "$(field text "$box")" "密码未更改"
expect_contains "read-only message" "$(field text "$box")" "只读"
shot change_password-read-only "$(field hwnd "$box")"
vd press "$(field hwnd "$box")" ok >/dev/null || e2e_fail "OK did not close the message box"
vd info "$dialog" >/dev/null || abort "the dialog closed after a failed save"
vd close "$dialog"
vd wait-gone "$dialog" || abort "the close box did not close the dialog"
expect_eq "read-only stop.sys afterwards" "$(sha "$STORE")" "$before"
lock_and_unlock "$new_password" 408317
vd close "$main"
expect_exit 0
chattr -i "$STORE"
expect_files "$PROGRAM_DIR" Velmora.exe stop.sys

scenario_end
