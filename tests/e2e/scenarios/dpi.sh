#!/usr/bin/env bash
# Every window at 96 and at 144 dpi (Wine's LogPixels): client areas and controls are their twips
# at that DPI, to the nearest pixel with halves to even; every text fits its control; the lock
# window holds the pointer in the band of its place. Then a change of DPI while windows are open
# (WM_DPICHANGED, as a move to a monitor of another DPI would send): the main window and the lock
# window are laid out again from their twips, and back. Screenshots: dpi-<dpi>-<window>.png.
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin dpi

DPI=96

# Twips to pixels at $DPI: nearest, halves to even.
px() {
  local v=$(($1 * DPI)) q r
  q=$((v / 1440)) r=$((v % 1440))
  ((2 * r < 1440 || (2 * r == 1440 && q % 2 == 0))) || q=$((q + 1))
  echo "$q"
}

# "left,top,width,height" in twips to pixels, each number on its own.
place() {
  local l t w h
  IFS=, read -r l t w h <<<"$1"
  echo "$(px "$l"),$(px "$t"),$(px "$w"),$(px "$h")"
}

# The client area is WIDTH x HEIGHT twips, each child named in TABLE (text, tab, its place in
# twips) is at its place, and every text fits the room its control gives it.
expect_layout() {
  local what=$1 window=$2 width=$3 height=$4 table=$5 rect text
  local -A at=()
  expect_like "$what at $DPI dpi: client area" "$(field client "$(vd info "$window")")" \
    "*,*,$(px "$width"),$(px "$height")"
  while IFS=$'\t' read -r _ _ _ _ rect text; do
    [ -z "$text" ] || at[$text]=$rect
  done < <(vd children "$window")
  while IFS=$'\t' read -r text rect; do
    expect_eq "$what at $DPI dpi: '$text' (x,y,w,h)" "${at[$text]-missing}" "$(place "$rect")"
  done <<<"$table"
  vd fit "$window" >"$WORK/fit-$what-$DPI.txt" || e2e_fail "$what at $DPI dpi: a text does not fit its control"
}

# The controls' places in twips, which are the same at every DPI.
MAIN_LAYOUT=$'Image1\t840,240,3000,645\nImage2\t120,360,480,480\nImage7\t360,1320,900,900
Image5\t1680,1320,900,900\nImage3\t3000,1320,900,900'
ABOUT_LAYOUT=$'picIcon\t240,240,540,540\nImage1\t1440,0,3000,645\n2006.3\t4680,360,735,255\n'"版本 $VELMORA_VERSION"$'\t1050,720,3885,225
本软件受版权法保护，\t720,3120,1965,330\n确定\t4005,2985,1500,345
系统信息(&S)...\t4020,3435,1485,345'
PARAMETERS_LAYOUT=$'程序运行后直接锁定\t240,240,2055,255\n允许Velmora屏幕保护　等待：\t240,1200,2775,255
允许Windows屏幕保护与电源管理\t240,2160,3135,255\n5\t2880,1200,375,270\n应用\t960,2640,975,375
关闭\t2760,2640,975,375'
PASSWORD_LAYOUT=$'输入新密码：\t360,375,1335,255\n再次输入新密码：\t360,990,1695,255
初始密码：408317\t360,2040,1695,255\n确定\t960,2400,975,375\n取消\t2760,2400,975,375'
LOCK_LAYOUT=$'Image1\t960,120,3000,645\n提示：输入密码后按回车解锁！\t1080,960,2655,255
解锁密码：\t720,1680,1140,285\n密码错误，重输！\t240,2280,1815,255\nVelmora 工作室 出品\t2280,2280,1935,255
2006.3\t3480,2520,615,255'

# Moves the pointer to a client point of WIN given in twips.
pointer_at_twips() { pointer_to "$1" "$(px "$2")" "$(px "$3")"; }

# Of the frames taken for a few seconds (the fireworks come and go), the one with the most bright
# pixels in a lit box wider than a rocket and narrower than the screen, as screenshot NAME: a
# burst rather than a rocket or the close-up that opens the first showing.
shot_burst() {
  local name=$1 frames=$WORK/frames-$1 i=0 best=0 best_lit=-1 lit wide started
  mkdir -p "$frames"
  started=$(e2e_ms)
  while (($(e2e_ms) - started < 4000)); do
    import -display "$DISPLAY" -window root "$frames/$i.png" 2>/dev/null || continue
    wide=$(convert "$frames/$i.png" -fuzz 10% -trim -format '%w' info: 2>/dev/null) || wide=0
    lit=$(convert "$frames/$i.png" -colorspace gray -threshold 50% -format '%[fx:mean]' info: 2>/dev/null) || lit=0
    if ((wide > 24 && wide < 800)) && awk -v a="$lit" -v b="$best_lit" 'BEGIN { exit !(a > b) }'; then
      best=$i best_lit=$lit
    fi
    i=$((i + 1))
  done
  cp "$frames/$best.png" "$VELMORA_E2E_SHOTS/$name.png" || say "warning: screenshot $name failed"
}

open_menu() {
  vd choose "$main" "$1" "$2" || abort "cannot choose $2"
  dialog=$(vd wait-window "$3" --owner "$main") || abort "no window titled '$3'"
  vd settle "$dialog" >/dev/null
}

close_dialog() {
  vd close "$dialog"
  vd wait-gone "$dialog" || abort "the close box did not close '$1'"
}

for DPI in 96 144; do
  session_begin "dpi-$DPI"
  # Wine takes the user's value first, then the machine's in the hardware profile.
  velmora_wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$DPI" /f >/dev/null 2>&1 ||
    abort "cannot set LogPixels"
  velmora_start
  main=$(vd wait-window "$MAIN_TITLE") || abort "no main window"
  vd settle "$main" >/dev/null
  expect_layout main "$main" 4290 2520 "$MAIN_LAYOUT"
  shot "dpi-$DPI-main" "$main"
  pointer_at_twips "$main" 3450 1770
  vd wait-child "$main" Image4 --visible || e2e_fail "at $DPI dpi: the lock-now tile did not rise under the pointer"
  expect_eq "at $DPI dpi: the raised tile's place" "$(field rect "$(vd child "$main" Image4)")" \
    "$(place 3000,1320,900,900)"
  shot "dpi-$DPI-main_raised" "$main"
  pointer_at_twips "$main" 2250 2400
  vd wait-child "$main" Image3 --visible || e2e_fail "at $DPI dpi: the tile did not drop back"

  open_menu "帮助(&H)" "关于我们(&A)" "$ABOUT_TITLE"
  expect_layout about_box "$dialog" 5730 3945 "$ABOUT_LAYOUT"
  shot "dpi-$DPI-about_box" "$dialog"
  vd keys "$dialog" alt+s || abort "cannot press Alt+S"
  box=$(vd msgbox "$APP_TITLE" --press none) || abort "no message box at $DPI dpi"
  vd fit "$(field hwnd "$box")" >"$WORK/fit-message_box-$DPI.txt" ||
    e2e_fail "message box at $DPI dpi: a text does not fit"
  shot "dpi-$DPI-message_box" "$(field hwnd "$box")"
  vd press "$(field hwnd "$box")" ok >/dev/null || abort "cannot dismiss the message box"
  close_dialog "$ABOUT_TITLE"

  open_menu "设置(&S)" "运行参数(&P)" "$PARAMETERS_TITLE"
  expect_layout run_parameters "$dialog" 4545 3225 "$PARAMETERS_LAYOUT"
  shot "dpi-$DPI-run_parameters" "$dialog"
  close_dialog "$PARAMETERS_TITLE"

  open_menu "操作(&O)" "更改密码(&M)" "$PASSWORD_TITLE"
  vd keys "$dialog" text:abc >/dev/null
  expect_layout change_password "$dialog" 4680 2940 "$PASSWORD_LAYOUT"
  shot "dpi-$DPI-change_password" "$dialog"
  close_dialog "$PASSWORD_TITLE"

  lock_with_ctrl_l "$main"
  vd keys "$lock" text:123 enter >/dev/null
  vd wait-child "$lock" "$WRONG" --visible || e2e_fail "at $DPI dpi: no '$WRONG'"
  expect_layout lock "$lock" 4290 2820 "$LOCK_LAYOUT"
  expect_clip "locked at $DPI dpi" "$band"
  expect_confined "locked at $DPI dpi" "$band"
  shot "dpi-$DPI-lock" "$lock"
  unlock_with enter "$main" "$lock"

  say "the screensaver at once: 屏保时间 0.4 is 0 whole minutes"
  python3 "$STORE_PY" set "$STORE" 屏保=1 屏保时间=0.4
  lock_with_ctrl_l "$main"
  saver=$(vd wait-window Form6 --owner "$lock") || abort "no screensaver at $DPI dpi"
  expect_field "screensaver at $DPI dpi: the whole screen" "$(vd info "$saver")" window 0,0,1024,768
  shot_burst "dpi-$DPI-screensaver"
  # With no minute to wait it would come back at every close: the session ends here.
done

say "a change of DPI while the windows are open (the system at 96 dpi)"
session_begin change
velmora_start
main=$(vd wait-window "$MAIN_TITLE") || abort "no main window"
for DPI in 144 96; do
  vd dpi-change "$main" "$DPI" || abort "cannot change the main window's DPI to $DPI"
  vd settle "$main" >/dev/null
  expect_layout main_changed "$main" 4290 2520 "$MAIN_LAYOUT"
  shot "dpi-change-$DPI-main" "$main"
done
lock_with_ctrl_l "$main"
vd keys "$lock" text:123 enter >/dev/null
vd wait-child "$lock" "$WRONG" --visible || e2e_fail "no '$WRONG'"
for DPI in 144 96; do
  vd dpi-change "$lock" "$DPI" || abort "cannot change the lock window's DPI to $DPI"
  vd settle "$lock" >/dev/null
  expect_layout lock_changed "$lock" 4290 2820 "$LOCK_LAYOUT"
  # The band follows at the next tick of its 10 ms timer.
  band=$(band_of "$lock")
  for _ in $(seq 50); do [ "$(field clip "$(vd clip)")" != "$band" ] || break; done
  expect_clip "locked, changed to $DPI dpi" "$band"
  shot "dpi-change-$DPI-lock" "$lock"
done
unlock_with enter "$main" "$lock"
vd close "$main"
expect_exit 0

scenario_end
