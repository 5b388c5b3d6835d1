// Which key presses the lock holds back from the system while the machine is locked: the ones
// that switch away from the lock window or open the system's menus. Ctrl+Alt+Del is not among
// them: no program can hold it back.
#pragma once

namespace platform {

struct KeyState {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
};

// `keyCode` is the virtual-key number of a key going down or up.
constexpr bool IsGuardedKey(int keyCode, KeyState state) {
  constexpr int kTab = 0x09, kEscape = 0x1B, kSpace = 0x20, kF4 = 0x73, kLeftWin = 0x5B, kRightWin = 0x5C;
  if (keyCode == kLeftWin || keyCode == kRightWin) return true;  // the Start menu and Win+ combinations
  if (state.alt && (keyCode == kTab || keyCode == kEscape || keyCode == kSpace || keyCode == kF4)) return true;
  if (state.ctrl && keyCode == kEscape) return true;  // Ctrl+Esc, and Ctrl+Shift+Esc (task manager)
  return false;
}

}  // namespace platform
