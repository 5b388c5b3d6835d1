# Steps and checks of a locked Velmora, for the scenarios that lock (they source this file alone).
# shellcheck source=../lib/scenario.sh
source "$(dirname "${BASH_SOURCE[0]}")/scenario.sh"

PASSWORD=408317  # the initial password of a new stop.sys
WRONG="密码错误，重输！"
IFS=x read -r SCREEN_W SCREEN_H <<<"${VELMORA_E2E_SCREEN:-1024x768}"

# The lock window: visible, titled like the main window (MAIN_TITLE), owned by it.
wait_lock() { vd wait-window "$MAIN_TITLE" --owner "$1"; }

# Types Ctrl+L into the main window MAIN and waits for the lock window over it and for its first
# tick to hold the pointer: sets lock to it and band to its pointer band (band_of).
lock_with_ctrl_l() {
  vd keys "$1" ctrl+l || abort "cannot type Ctrl+L into the main window"
  lock=$(wait_lock "$1") || abort "no lock window over the main window"
  band=$(band_of "$lock")
  wait_held "$band"
}

# Starts Velmora in the session and locks it with Ctrl+L: sets main, lock and band.
start_locked() {
  velmora_start
  main=$(vd wait-window "$MAIN_TITLE") || abort "no main window"
  lock_with_ctrl_l "$main"
}

# Waits until the pointer is held in BAND: the window is shown before its first tick, which on a
# loaded machine may come late. A clip that never comes is left to the checks that follow.
wait_held() {
  local deadline=$(($(e2e_ms) + 15000))
  until [ "$(field clip "$(vd clip)")" = "$1" ]; do
    (($(e2e_ms) < deadline)) || return 0
    sleep 0.05
  done
}

# The clip band for the window's place now: 20 px inside its client area, which lies at the
# bottom of the window rectangle (x,y,w,h), as "left,top,right,bottom".
band_of() {
  local info x y w h ch
  info=$(vd info "$1") || return 1
  IFS=, read -r x y w h <<<"$(field window "$info")"
  IFS=, read -r _ _ _ ch <<<"$(field client "$info")"
  echo "$((x + 20)),$((y + h - ch + 20)),$((x + w - 20)),$((y + h - 20))"
}

expect_clip() { expect_field "$1: pointer clip (left,top,right,bottom)" "$(vd clip)" clip "$2"; }

expect_spi() {
  local spi
  spi=$(vd spi)
  expect_field "$1: screensaver active (SPI 17)" "$spi" screensaver_active "$2"
  expect_field "$1: screensaver running (SPI 97)" "$spi" screensaver_running "$3"
}

# Sends the pointer far to the bottom right (X Y, else near the screen's corner) and prints where
# it ends up, as "x,y".
pointer_after_escape() {
  local x=${1:-$((SCREEN_W - 24))} y=${2:-$((SCREEN_H - 28))}
  xdotool mousemove "$x" "$y"
  vd move "$x" "$y" >/dev/null
  field pos "$(vd cursor)"
}

# The pointer cannot leave the band "left,top,right,bottom" (right and bottom are outside it), not
# even for the point X Y (default: see pointer_after_escape).
expect_confined() {
  local left top right bottom x y
  IFS=, read -r left top right bottom <<<"$2"
  IFS=, read -r x y <<<"$(pointer_after_escape "${3:-}" "${4:-}")"
  ((x >= left && x < right && y >= top && y < bottom)) ||
    e2e_fail "$1: the pointer got to $x,$y, outside the band $2"
}

# Keys that empty the password box whatever it holds (ten characters at most), after one that
# changes it: any change of the text clears the red line.
EMPTY_BOX=(text:0 back back back back back back back back back back back)

# Empties the password box of the lock window LOCK and waits until the red line is gone; WHAT
# names the step in a failure.
empty_box() {
  local lock=$1 what=${2:+$2: }
  vd keys "$lock" "${EMPTY_BOX[@]}" || abort "${what}cannot type into the lock window"
  vd wait-child "$lock" "$WRONG" --gone || e2e_fail "${what}the red line stayed after the box changed"
}

# Empties the password box (empty_box), types KEYS and expects the red line at Label5's place: the
# lock window took every key up to the check and is still up.
expect_wrong() {
  local what=$1 lock=$2
  shift 2
  empty_box "$lock" "$what"
  vd keys "$lock" "$@" || abort "$what: cannot type into the lock window"
  vd wait-child "$lock" "$WRONG" --visible || e2e_fail "$what: no '$WRONG' in the lock window"
}

# Still locked after something that must not unlock: the same lock window up in front (not
# minimised), the main window disabled, the pointer held, the screensaver flag of the lock still up.
expect_locked() {
  local what=$1 main=$2 lock=$3 band=$4 info
  info=$(vd info "$lock") || {
    e2e_fail "$what: the lock window is gone"
    return
  }
  expect_field "$what: lock window shown" "$info" visible 1
  expect_field "$what: lock window not minimised" "$info" iconic 0
  expect_field "$what: lock window in front" "$info" foreground 1
  expect_field "$what: main window disabled" "$(vd info "$main")" enabled 0
  expect_clip "$what" "$band"
  expect_field "$what: screensaver running (SPI 97)" "$(vd spi)" screensaver_running 1
}

# The password box of a lock window.
edit_of() { vd children "$1" | awk -F'\t' '$2 == "Edit" { print $1; exit }'; }

# With `vd_background hotkeys hotkeys` running: types CHORDS... into WIN (or whatever is in front,
# "-"), then Clear, the marker hot key, which fires once every key before it has been dealt with
# (hot keys fire in the order of the keys); prints the hot keys that fired, on one line.
fired_by_chords() {
  local window=$1 from
  shift
  from=$(output_lines hotkeys)
  vd keys "$window" "$@" vk:0x0c || abort "cannot type into $window"
  wait_output hotkeys '^hotkey clear$' "$from" || abort "the marker hot key did not fire"
  tail -n "+$((from + 1))" "$WORK/hotkeys.out" | sed -n 's/^hotkey //p' | tr '\n' ' ' | sed 's/ $//'
}

TOLD_PATTERN="锁定期间有 * 次错误的解锁尝试，最近一次在 [0-2][0-9]:[0-5][0-9]:[0-5][0-9]。"

# Once the lock window is gone, the program either tells of wrong passwords in a 提示！ box or goes
# on. Once it answers (inside the box's loop, or back in its own), OK is pressed on a box if one is
# up, and its text is left in TOLD (empty: no box).
take_told() {
  local main=$1 pid box
  TOLD=
  pid=$(field pid "$(vd info "$main")") || return
  for _ in 1 2; do
    vd settle "$main" >/dev/null
    box=$(vd windows --pid "$pid" | awk -F'\t' -v title="$NOTICE_TITLE" '$4 == "#32770" && $5 == title { print $1; exit }')
    [ -z "$box" ] || break
  done
  [ -n "$box" ] || return 0
  TOLD=$(field text "$(vd msgbox "$NOTICE_TITLE")") || e2e_fail "the 提示！ box after the unlock could not be read or closed"
  expect_like "the box after the unlock" "$TOLD" "$TOLD_PATTERN"
}

# Types the right password with KEY (enter or alt+enter) and expects everything freed again; a box
# telling of wrong passwords is closed (its text in TOLD).
unlock_with() {
  local key=$1 main=$2 lock=$3
  vd keys "$lock" "${EMPTY_BOX[@]}" "text:$PASSWORD" "$key" ||
    abort "cannot type into the lock window"
  vd wait-gone "$lock" || abort "$key with the right password did not unlock"
  take_told "$main"
  expect_clip "unlocked with $key" "0,0,$SCREEN_W,$SCREEN_H"
  expect_eq "unlocked with $key: the pointer reaches the screen's corner" "$(pointer_after_escape)" \
    "$((SCREEN_W - 24)),$((SCREEN_H - 28))"
  expect_spi "unlocked with $key" 1 0
  expect_field "unlocked with $key: main window enabled" "$(vd info "$main")" enabled 1
  # The main window's handler goes on after the lock: a start-up lock sets the title only then.
  expect_eq "unlocked with $key: the window titled '$MAIN_TITLE'" "$(vd wait-window "$MAIN_TITLE" --timeout 5)" "$main"
}

count_forms() { vd windows --pid "$1" --visible | awk -F'\t' '$4 == "VelmoraForm"' | wc -l; }
