#!/usr/bin/env bash
# The lock with win屏保 on sets the screensaver active whatever it was; with 直接锁定 the program
# locks at start-up behind its shown main window, titled "Velmora" until the unlock.
source "$(dirname "$0")/../lib/lock_steps.sh"
scenario_begin lock_startup

# ---- win屏保 on: the lock sets the screensaver active, whatever it was ---------------------------
session_begin win_screensaver
python3 "$STORE_PY" set "$STORE" win屏保=1
velmora_start
main=$(vd wait-window "$MAIN_TITLE") || abort "no main window"
vd spi --active 0 >/dev/null || abort "cannot switch the screensaver off"
lock_with_ctrl_l "$main"
expect_spi "locked with win屏保=1" 1 1
expect_clip "locked with win屏保=1" "$band"
unlock_with enter "$main" "$lock"
vd close "$main"
expect_exit 0

# ---- 直接锁定: locked at start-up behind the shown main window, here full screen ----------------
session_begin startup
python3 "$STORE_PY" set "$STORE" 直接锁定=1 全屏=1
velmora_start
main=$(vd wait-window "$APP_TITLE") || abort "no main window titled '$APP_TITLE' at start-up"
lock=$(wait_lock "$main") || abort "no lock window over the main window"
info=$(vd info "$main")
expect_field "main window under the start-up lock shown" "$info" visible 1
expect_field "main window under the start-up lock full screen" "$info" zoomed 1
expect_field "main window under the start-up lock disabled" "$info" enabled 0
info=$(vd info "$lock")
expect_field "start-up lock topmost" "$info" topmost 1
expect_field "start-up lock in front" "$info" foreground 1
band=$(band_of "$lock")
expect_clip "start-up lock" "$band"
expect_confined "start-up lock" "$band"
expect_spi "start-up lock with win屏保=0" 0 1
shot lock_startup "$lock"
expect_wrong "a wrong password at the start-up lock" "$lock" text:408318 enter
unlock_with enter "$main" "$lock"
vd close "$main"
expect_exit 0

scenario_end
