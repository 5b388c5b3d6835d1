#!/usr/bin/env bash
# Text pasted into a password box, Chinese or thousands of characters long, keeps the box's limit
# of 10 characters. The boxes are not read from outside; what the program does shows what they
# kept: a new password of ten characters pasted with more into the change-password dialog opens
# the lock when typed alone, and pasted into the lock window with thousands more it opens the lock
# as well; pasted after typed characters it does not.
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin lock_paste

NEW=锁Ab3中文x9Z好    # ten characters
EXTRA=多余的字y
LONG=$NEW$(printf '408317%.0s' $(seq 700))  # and 4200 characters more

# Pastes with WM_PASTE into the lock window's box, presses Enter and expects the refusal.
expect_paste_refused() {
  local what=$1 lock=$2
  empty_box "$lock" "$what"
  vd post "$(edit_of "$lock")" WM_PASTE >/dev/null || e2e_fail "$what: WM_PASTE did not go out"
  vd keys "$lock" enter || abort "cannot type into the lock window"
  vd wait-child "$lock" "$WRONG" --visible || e2e_fail "$what: no '$WRONG' in the lock window"
}

session_begin paste
velmora_start
main=$(vd wait-window "$MAIN_TITLE") || abort "no main window"

say "a new password of ten characters pasted with more into the change-password dialog"
vd clipboard "$NEW$EXTRA" || abort "cannot set the clipboard"
vd choose "$main" "操作(&O)" "更改密码(&M)" || abort "cannot choose 更改密码(&M)"
dialog=$(vd wait-window "$PASSWORD_TITLE" --owner "$main") || abort "no dialog titled 更改密码"
vd keys "$dialog" ctrl+v enter ctrl+v enter "text:$PASSWORD" enter enter >/dev/null || abort "cannot type into the dialog"
box=$(vd msgbox "$NOTICE_TITLE") || abort "no 提示！ box after the change"
expect_field "message after the pasted change" "$box" text "密码成功更改，请牢记！"
vd wait-gone "$dialog" || abort "the dialog stayed open after the change"

lock_with_ctrl_l "$main"

say "Chinese text pasted into the lock window, and the new password after typed characters"
vd clipboard 一二三四五六七八九十百千万 || abort "cannot set the clipboard"
expect_wrong "thirteen Chinese characters pasted with Ctrl+V" "$lock" ctrl+v enter
expect_paste_refused "thirteen Chinese characters pasted with WM_PASTE" "$lock"
vd clipboard "$NEW$EXTRA" || abort "cannot set the clipboard"
expect_wrong "abc typed, then the new password pasted after it" "$lock" text:abc ctrl+v enter
expect_locked "after the pastes" "$main" "$lock" "$band"
shot lock_paste "$lock"

say "the new password typed alone: the dialog kept the first ten characters it was given"
PASSWORD=$NEW
unlock_with enter "$main" "$lock"

say "the new password pasted with 4200 characters more into the lock window: the box kept ten"
lock_with_ctrl_l "$main"
vd clipboard "$LONG" || abort "cannot set the clipboard"
vd post "$(edit_of "$lock")" WM_PASTE >/dev/null || e2e_fail "WM_PASTE did not go out"
vd keys "$lock" enter || abort "cannot type into the lock window"
vd wait-gone "$lock" || abort "the new password pasted with 4200 characters more did not unlock"
expect_clip "unlocked by the pasted password" "0,0,1024,768"
expect_field "unlocked by the pasted password: main window enabled" "$(vd info "$main")" enabled 1
vd close "$main"
expect_exit 0

scenario_end
