#!/usr/bin/env bash
# The lock at high scales on large screens, with the main window full screen (全屏): the pointer is
# held in the band 20 pixels inside the lock window, read from outside, however far the window
# stands from the screen's corner: 200 % (192 dpi) on 1920 x 1080, 175 % (168 dpi) on 2560 x 1440.
VELMORA_E2E_SCREEN=2560x1440  # X screen large enough for every Wine desktop below
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin lock_scale

while read -r dpi screen; do
  session_begin "$dpi"
  # The desktop takes its size when the first program of the session starts: set it before any.
  sed -i "s/^\"Default\"=\"1024x768\"$/\"Default\"=\"$screen\"/" "$WINEPREFIX/user.reg"
  grep -q "^\"Default\"=\"$screen\"$" "$WINEPREFIX/user.reg" || abort "cannot size the Wine desktop"
  velmora_wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
    abort "cannot set LogPixels"
  IFS=x read -r SCREEN_W SCREEN_H <<<"$screen"
  python3 "$STORE_PY" set "$STORE" 全屏=1
  velmora_start
  main=$(vd wait-window "$MAIN_TITLE") || abort "no main window"
  expect_field "$dpi dpi: main window full screen" "$(vd info "$main")" zoomed 1
  lock_with_ctrl_l "$main"

  info=$(vd info "$lock")
  IFS=, read -r x y w h <<<"$(field window "$info")"
  IFS=, read -r _ cy _ _ <<<"$(field client "$info")"
  say "$dpi dpi on $screen: the lock window at $x,$y, ${w}x$h"
  ((x > SCREEN_W / 4 && y > SCREEN_H / 4)) || e2e_fail "$dpi dpi: the lock window is not far from the corner: $x,$y"
  clip=$(field clip "$(vd clip)")
  expect_eq "$dpi dpi: pointer clip (left,top,right,bottom)" "$clip" "$band"
  IFS=, read -r left top right bottom <<<"$clip"
  ((left >= x && top >= cy && right <= x + w && bottom <= y + h && left < right && top < bottom)) ||
    e2e_fail "$dpi dpi: the clip $clip does not lie inside the window's client area (window $x,$y ${w}x$h)"
  expect_confined "$dpi dpi, towards the far corner" "$band"
  expect_confined "$dpi dpi, towards the near corner" "$band" 4 4
  vd keys "$lock" text:123 enter >/dev/null
  vd wait-child "$lock" "$WRONG" --visible || e2e_fail "$dpi dpi: no '$WRONG'"
  shot "lock_scale-$dpi" "$lock"
  unlock_with enter "$main" "$lock"
  vd close "$main"
  expect_exit 0
done <<'CASES'
192 1920x1080
168 2560x1440
CASES

scenario_end
