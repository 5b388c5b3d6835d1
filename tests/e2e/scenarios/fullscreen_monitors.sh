#!/usr/bin/env bash
# A full-screen lock on two monitors. The maximised main window fills the first monitor; while
# locked, the second one shows nothing but a plain cover in the main window's colour, directly
# below the lock window, without title, task-bar button or activation: a window of another program
# open there (Notepad) is hidden. Unlocked, the cover is gone and that window is there and takes
# keys again. Without 全屏 nothing is covered.
#
# Wine sees two monitors only without its virtual desktop: one Xvfb screen split into two RandR
# monitors, and the session's prefix without the Explorer\Desktop value and with
# X11 Driver\UseXRandR=N. Without a window manager windows have no title bars and are not
# maximised for real, so what shows is the covers' own rectangles.
VELMORA_E2E_SCREEN=1824x768
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin fullscreen_monitors

MONITOR_A=0,0,800,600
MONITOR_B=800,0,1024,768
PINK="srgb(255,192,192)"  # the main window's background

[ -n "$VELMORA_XVFB_PID" ] || abort "this scenario splits its own Xvfb screen into two monitors: run it without VELMORA_E2E_DISPLAY"
velmora_two_monitors

# Prints the colours of the second monitor in a screenshot, one a line, as "srgb(r,g,b)".
colours_of_b() {
  local x y w h
  IFS=, read -r x y w h <<<"$MONITOR_B"
  convert "$1" -crop "${w}x$h+$x+$y" +repage -unique-colors -depth 8 txt:- |
    awk 'NR > 1 { print $3 }' | sed 's/^#\(..\)\(..\)\(..\)$/\1 \2 \3/' |
    while read -r r g b; do echo "srgb($((16#$r)),$((16#$g)),$((16#$b)))"; done
}

# A window of another program on the second monitor, with text in it: what the covers must hide.
start_notepad() {
  velmora_wine notepad >"$WORK/notepad-$SESSION.log" 2>&1 &
  local deadline=$((SECONDS + VELMORA_E2E_TIMEOUT))
  NOTEPAD=
  until [ -n "$NOTEPAD" ]; do
    ((SECONDS < deadline)) || abort "Notepad did not start"
    sleep 0.2
    NOTEPAD=$(vd windows --visible | awk -F'\t' '$4 == "Notepad" { print $1; exit }')
  done
  expect_field "Notepad moved onto the second monitor" "$(vd set-pos "$NOTEPAD" 900 100 600 400)" result 1
  vd keys "$NOTEPAD" "text:邮件、聊天和文档" || abort "cannot type into Notepad"
}

# case 全屏 covers
while read -r case fullscreen covers; do
  session_begin "$case"
  velmora_without_desktop
  python3 "$STORE_PY" set "$STORE" "全屏=$fullscreen" win屏保=0
  expect_eq "the monitors Wine sees" "$(vd monitors | sed -n 's/^monitor=\([^ ]*\) .*/\1/p' | tr '\n' ' ')" \
    "$MONITOR_A $MONITOR_B "
  start_notepad
  velmora_start
  main=$(vd wait-window "$MAIN_TITLE") || abort "no main window"
  pid=$(field pid "$(vd info "$main")")
  expect_field "main window maximised" "$(vd info "$main")" zoomed "$fullscreen"
  lock_with_ctrl_l "$main"
  vd settle "$lock" >/dev/null

  # The z-order from the lock down: its covers come next, then everything else.
  below=$(vd zorder | awk -F'\t' -v lock="$lock" '$1 == lock { on = 1; next } on && $3 == "VelmoraCover" { print; next } on { exit }')
  expect_eq "covers directly below the lock (handle pid class place)" "$(cut -f2-4 <<<"$below" | tr '\t' ' ')" \
    "$([ "$covers" == 0 ] || echo "$pid VelmoraCover $MONITOR_B")"
  expect_eq "covers anywhere" "$(vd zorder --pid "$pid" | awk -F'\t' '$3 == "VelmoraCover"' | wc -l)" "$covers"
  shot "fullscreen_monitors-$case" "$lock"
  colours=$(colours_of_b "$VELMORA_E2E_SHOTS/fullscreen_monitors-$case.png")
  if ((covers)); then
    expect_eq "the second monitor's pixels while locked" "$colours" "$PINK"
    cover=$(cut -f1 <<<"$below")
    info=$(vd info "$cover")
    for check in "title " "caption 0" "topmost 1" "noactivate 1" "toolwindow 1" "owner 0x0" "enabled 1"; do
      read -r key value <<<"$check"
      expect_field "cover: $key" "$info" "$key" "$value"
    done
    # A click on the cover: its answer to the activation a click would bring, then the click itself.
    expect_field "cover's answer to a click (MA_NOACTIVATEANDEAT)" "$(vd send "$cover" 0x21 "$lock" 0x02010001)" result 4
    vd post "$cover" 0x201 1 0x00640064 && vd post "$cover" 0x202 0 0x00640064
    vd settle "$lock" >/dev/null
    expect_field "the lock window after a click on the cover" "$(vd info "$lock")" foreground 1
  else
    [[ $colours == *$'\n'* ]] || e2e_fail "without 全屏 the second monitor shows Notepad and the desktop: $colours"
  fi
  expect_locked "locked on two monitors" "$main" "$lock" "$band"
  expect_confined "locked on two monitors, towards the second monitor's corner" "$band"

  unlock_with enter "$main" "$lock"
  expect_eq "covers after the unlock" "$(vd zorder --pid "$pid" | awk -F'\t' '$3 == "VelmoraCover"' | wc -l)" 0
  shot "fullscreen_monitors-$case-unlocked" "$main"
  colours=$(colours_of_b "$VELMORA_E2E_SHOTS/fullscreen_monitors-$case-unlocked.png")
  [[ $colours == *$'\n'* ]] || e2e_fail "unlocked, the second monitor shows one colour only: $colours"
  vd keys "$NOTEPAD" "text:。" || e2e_fail "unlocked, Notepad on the second monitor does not take keys"
  vd close "$main"
  expect_exit 0
done <<'CASES'
on  1 1
off 0 0
CASES

scenario_end
