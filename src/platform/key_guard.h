// Which keys reach what while the machine is locked. The keyboard hook asks KeyGuard about every
// key event of the session: while one of the program's own windows has the foreground, the keys a
// password box needs reach it and every other key is held back (system and program hot keys, the
// switching keys, the shell's keys); while another program's window has it, no key reaches that
// window and the lock is asked to take the foreground back. Ctrl+Alt+Del never comes here: no
// program can hold it back.
#pragma once

#include <bitset>

namespace platform {

// Windows virtual-key numbers.
namespace vk {
constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12, Pause = 0x13,
              Capital = 0x14, Escape = 0x1B, Space = 0x20, End = 0x23, Home = 0x24, Left = 0x25, Up = 0x26,
              Right = 0x27, Down = 0x28, Snapshot = 0x2C, Delete = 0x2E, LWin = 0x5B, RWin = 0x5C, Apps = 0x5D,
              F1 = 0x70, F24 = 0x87, NumLock = 0x90, Scroll = 0x91, LShift = 0xA0, RShift = 0xA1,
              LControl = 0xA2, RControl = 0xA3, LMenu = 0xA4, RMenu = 0xA5, BrowserBack = 0xA6,
              LaunchApp2 = 0xB7, Packet = 0xE7;
}

// The modifier keys held down as a key comes.
struct Modifiers {
  bool shift = false;
  bool ctrl = false;  // either Ctrl
  bool leftAlt = false;
  bool rightAlt = false;  // with Ctrl, AltGr on the layouts that have it
  bool win = false;
};

// One key event as a low-level keyboard hook sees it.
struct KeyEvent {
  int vk = 0;  // Shift, Ctrl and Alt come either for one side or as the generic key
  bool up = false;
  bool extended = false;  // with a generic Ctrl or Alt: the right one
};

struct KeyVerdict {
  bool swallow = false;
  bool takeForeground = false;  // ask the lock to take the foreground back
  friend bool operator==(KeyVerdict, KeyVerdict) = default;
};

namespace key_guard_detail {

// Modifier keys by side; a generic Shift counts as the left one.
constexpr int Sided(const KeyEvent& key) {
  switch (key.vk) {
    case vk::Shift: return vk::LShift;
    case vk::Control: return key.extended ? vk::RControl : vk::LControl;
    case vk::Menu: return key.extended ? vk::RMenu : vk::LMenu;
    default: return key.vk;
  }
}

constexpr bool IsTypingModifier(int sided) { return sided >= vk::LShift && sided <= vk::RMenu; }

// Keys no password box needs, with or without modifiers: the function keys, Print Screen, Pause,
// Scroll Lock, the Applications key, and the browser, volume, media, mail and launch keys.
constexpr bool IsHeldBack(int key) {
  return (key >= vk::F1 && key <= vk::F24) || key == vk::Snapshot || key == vk::Pause || key == vk::Scroll ||
         key == vk::Apps || (key >= vk::BrowserBack && key <= vk::LaunchApp2);
}

// What Ctrl may come with: paste, undo and moving or deleting by words and to the ends.
constexpr bool IsCtrlEditingKey(int key) {
  return key == 'V' || key == 'Z' || key == vk::Back || key == vk::Delete || key == vk::Home || key == vk::End ||
         (key >= vk::Left && key <= vk::Down);
}

}  // namespace key_guard_detail

// Whether a key going down with `held` reaches the lock while one of its windows has the
// foreground. What types text reaches it: characters with or without Shift, characters of an
// input method or an on-screen keyboard (VK_PACKET), AltGr characters, Enter with any of Shift,
// Ctrl and Alt (the check), Tab, Esc, the editing keys, Caps Lock and Num Lock; of the keys pressed
// with Ctrl only the editing ones. Shift, Ctrl and Alt themselves pass, as the chords that pass
// begin with them (a lone Alt only enters menu mode, which the lock ignores); a Windows key never
// does. `typesWithAltGr(key)` tells whether the key types a character with AltGr on the keyboard
// layout in use; it is asked only while right Alt and Ctrl are held, so that AltGr passes where it
// types and a Ctrl+Alt hot key cannot be reached through the right Alt.
template <typename TypesWithAltGr>
constexpr bool ReachesTheLock(const KeyEvent& key, const Modifiers& held, TypesWithAltGr&& typesWithAltGr) {
  using namespace key_guard_detail;
  const int sided = Sided(key);
  if (IsTypingModifier(sided)) return true;
  if (sided == vk::LWin || sided == vk::RWin) return false;
  if (key.vk == vk::Packet) return true;
  if (held.win || IsHeldBack(key.vk)) return false;
  if (key.vk == vk::Return) return true;
  if (held.rightAlt && held.ctrl && !held.leftAlt && typesWithAltGr(key.vk)) return true;
  if (held.leftAlt || held.rightAlt) return false;
  return !held.ctrl || IsCtrlEditingKey(key.vk);
}

// The decisions of one keyboard hook, event by event: a key whose going down was swallowed is
// swallowed coming up as well, so that no window sees half a key press.
class KeyGuard {
 public:
  // `system`: the modifier keys the system knows to be down. It never learns of a key swallowed
  // here (a Windows key), so the guard adds those it has seen go down itself.
  template <typename TypesWithAltGr>
  KeyVerdict decide(const KeyEvent& key, const Modifiers& system, bool ownForeground,
                    TypesWithAltGr&& typesWithAltGr) {
    using namespace key_guard_detail;
    const int sided = Sided(key);
    if (sided < 0 || sided >= kKeys) return {};
    if (key.up) {
      down_.reset(static_cast<std::size_t>(sided));
      const bool swallowedDown = swallowed_.test(static_cast<std::size_t>(sided));
      swallowed_.reset(static_cast<std::size_t>(sided));
      return {swallowedDown, false};
    }
    const Modifiers held = heldWith(system);
    if (IsTypingModifier(sided) || sided == vk::LWin || sided == vk::RWin) down_.set(static_cast<std::size_t>(sided));
    if (ownForeground && ReachesTheLock(key, held, typesWithAltGr)) {
      swallowed_.reset(static_cast<std::size_t>(sided));
      return {};
    }
    swallowed_.set(static_cast<std::size_t>(sided));
    return {true, !ownForeground};
  }

  // A newly installed hook may have missed keys coming up: it starts again from what the system knows.
  void forgetModifiers() { down_.reset(); }

 private:
  static constexpr int kKeys = 256;

  Modifiers heldWith(const Modifiers& system) const {
    auto down = [this](int key) { return down_.test(static_cast<std::size_t>(key)); };
    return {system.shift || down(vk::LShift) || down(vk::RShift),
            system.ctrl || down(vk::LControl) || down(vk::RControl),
            system.leftAlt || down(vk::LMenu),
            system.rightAlt || down(vk::RMenu),
            system.win || down(vk::LWin) || down(vk::RWin)};
  }

  std::bitset<kKeys> down_;       // modifier keys seen going down and not yet up
  std::bitset<kKeys> swallowed_;  // keys whose going down was swallowed
};

}  // namespace platform
