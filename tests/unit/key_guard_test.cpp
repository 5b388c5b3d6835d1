#include "platform/key_guard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace platform {
void PrintTo(const KeyVerdict& v, std::ostream* os) {
  *os << (v.swallow ? (v.takeForeground ? "swallowed, foreground taken back" : "held back") : "passed");
}
}  // namespace platform

namespace {

using platform::KeyEvent;
using platform::KeyGuard;
using platform::KeyVerdict;
using platform::Modifiers;
namespace vk = platform::vk;

constexpr Modifiers none{}, shift{.shift = true}, ctrl{.ctrl = true}, ctrlShift{.shift = true, .ctrl = true},
    alt{.leftAlt = true}, altShift{.shift = true, .leftAlt = true}, ctrlAlt{.ctrl = true, .leftAlt = true},
    altGr{.ctrl = true, .rightAlt = true}, rightAlt{.rightAlt = true}, win{.win = true};

constexpr KeyVerdict passes{}, heldBack{.swallow = true}, takenBack{.swallow = true, .takeForeground = true};

// A layout on which AltGr types with Q, E and the digits (as German does), and with nothing else.
bool germanAltGr(int key) { return key == 'Q' || key == 'E' || (key >= '0' && key <= '9'); }

std::string name(const KeyEvent& key, const Modifiers& held) {
  std::string s;
  if (held.win) s += "Win+";
  if (held.ctrl) s += "Ctrl+";
  if (held.leftAlt) s += "Alt+";
  if (held.rightAlt) s += "RightAlt+";
  if (held.shift) s += "Shift+";
  char code[16];
  std::snprintf(code, sizeof code, "0x%02X%s", key.vk, key.extended ? " (extended)" : "");
  return s + code;
}

// One key going down into a fresh guard, with `held` known to the system.
KeyVerdict down(KeyEvent key, const Modifiers& held, bool ownForeground = true) {
  KeyGuard guard;
  return guard.decide(key, held, ownForeground, germanAltGr);
}

TEST(KeyGuardTest, WhatTypesReachesTheLockAndEveryOtherKeyIsHeldBack) {
  const struct {
    KeyEvent key;
    Modifiers held;
    KeyVerdict verdict;
  } cases[] = {
      // Characters, with or without Shift; an input method's or on-screen keyboard's characters.
      {{'A'}, none, passes}, {{'A'}, shift, passes}, {{'1'}, shift, passes}, {{vk::Space}, none, passes},
      {{0xBA}, shift, passes},  // an OEM key: ";:" on a US layout
      {{vk::Packet}, none, passes}, {{vk::Packet}, ctrl, passes},
      // AltGr (right Alt with Ctrl) where it types; where it does not, the chord is Ctrl+Alt.
      {{'Q'}, altGr, passes}, {{'7'}, altGr, passes}, {{'K'}, altGr, heldBack}, {{'Q'}, rightAlt, heldBack},
      {{'Q'}, ctrlAlt, heldBack},  // left Alt with Ctrl is no AltGr
      // Enter runs the check with any of Shift, Ctrl and Alt; the other keys a password box uses.
      {{vk::Return}, none, passes}, {{vk::Return}, shift, passes}, {{vk::Return}, ctrl, passes},
      {{vk::Return}, alt, passes}, {{vk::Return}, altGr, passes}, {{vk::Return, false, true}, none, passes},
      {{vk::Tab}, none, passes}, {{vk::Tab}, shift, passes}, {{vk::Escape}, none, passes},
      {{vk::Back}, none, passes}, {{vk::Delete, false, true}, none, passes}, {{vk::Home}, none, passes},
      {{vk::End}, none, passes}, {{vk::Left}, none, passes}, {{vk::Up}, none, passes},
      {{vk::Right}, shift, passes}, {{vk::Down}, none, passes},
      {{vk::Capital}, none, passes}, {{vk::NumLock}, none, passes},
      // Ctrl with the editing keys, Shift selecting too.
      {{'V'}, ctrl, passes}, {{'Z'}, ctrl, passes}, {{vk::Back}, ctrl, passes}, {{vk::Delete}, ctrl, passes},
      {{vk::Home}, ctrl, passes}, {{vk::End}, ctrl, passes}, {{vk::Left}, ctrl, passes},
      {{vk::Right}, ctrl, passes}, {{vk::Up}, ctrl, passes}, {{vk::Down}, ctrl, passes},
      {{vk::Left}, ctrlShift, passes},
      // Shift, Ctrl and Alt themselves, generic or for a side, alone or with each other.
      {{vk::Shift}, none, passes}, {{vk::LShift}, alt, passes}, {{vk::RShift}, none, passes},
      {{vk::Control}, none, passes}, {{vk::LControl}, shift, passes}, {{vk::RControl}, none, passes},
      {{vk::Menu}, none, passes}, {{vk::Menu, false, true}, ctrl, passes}, {{vk::LMenu}, shift, passes},
      {{vk::RMenu}, ctrl, passes},
      // Keys no password box needs, with or without modifiers.
      {{vk::F1}, none, heldBack}, {{0x73}, none, heldBack}, {{0x78}, none, heldBack}, {{0x7B}, shift, heldBack},
      {{vk::F24}, none, heldBack}, {{vk::Snapshot}, none, heldBack}, {{vk::Snapshot}, alt, heldBack},
      {{vk::Pause}, none, heldBack}, {{vk::Scroll}, none, heldBack}, {{vk::Apps}, none, heldBack},
      {{vk::BrowserBack}, none, heldBack}, {{0xAD}, none, heldBack} /* volume mute */,
      {{0xB3}, none, heldBack} /* play/pause */, {{0xB4}, none, heldBack} /* mail */,
      {{vk::LaunchApp2}, none, heldBack},
      // The Windows keys and everything pressed with them.
      {{vk::LWin}, none, heldBack}, {{vk::RWin}, shift, heldBack}, {{'L'}, win, heldBack},
      {{vk::Tab}, win, heldBack}, {{vk::Return}, win, heldBack}, {{'A'}, win, heldBack},
      // Alt with anything but Enter: the switching keys, Alt+F4, menus' access keys, hot keys.
      {{vk::Tab}, alt, heldBack}, {{vk::Escape}, alt, heldBack}, {{vk::Space}, alt, heldBack},
      {{0x73}, alt, heldBack}, {{'K'}, alt, heldBack}, {{'V'}, alt, heldBack}, {{vk::Left}, alt, heldBack},
      // The accessibility chords, Left Alt + Left Shift + Num Lock or Print Screen.
      {{vk::NumLock}, altShift, heldBack}, {{vk::Snapshot}, altShift, heldBack},
      // Ctrl with anything but Enter and the editing keys; hot keys with Ctrl+Alt.
      {{vk::Escape}, ctrl, heldBack}, {{vk::Escape}, ctrlShift, heldBack}, {{'C'}, ctrl, heldBack},
      {{'L'}, ctrl, heldBack}, {{'K'}, ctrl, heldBack}, {{vk::Tab}, ctrl, heldBack}, {{'K'}, ctrlAlt, heldBack},
      {{vk::Delete}, ctrlAlt, heldBack}, {{'V'}, ctrlAlt, heldBack},
  };
  for (const auto& c : cases) EXPECT_EQ(down(c.key, c.held), c.verdict) << name(c.key, c.held);
}

TEST(KeyGuardTest, WhileAnotherProgramHasTheForegroundEveryKeyIsSwallowedAndTakesItBack) {
  for (const KeyEvent key : {KeyEvent{'A'}, KeyEvent{vk::Return}, KeyEvent{vk::LShift}, KeyEvent{vk::Packet},
                             KeyEvent{vk::F1}, KeyEvent{vk::LWin}})
    EXPECT_EQ(down(key, none, false), takenBack) << name(key, none);
}

// Events in order through one guard, each with what the system reports held and who has the foreground.
struct Step {
  KeyEvent key;
  bool own = true;
  Modifiers system{};
};

std::vector<KeyVerdict> run(KeyGuard& guard, const std::vector<Step>& steps) {
  std::vector<KeyVerdict> verdicts;
  for (const Step& s : steps) verdicts.push_back(guard.decide(s.key, s.system, s.own, germanAltGr));
  return verdicts;
}

TEST(KeyGuardTest, AKeyComesUpAsItWentDown) {
  KeyGuard guard;
  EXPECT_EQ(run(guard, {{{vk::F1}}, {{vk::F1, true}},       // held back, down and up
                        {{'A'}}, {{'A', true}},             // passed, down and up
                        {{'B'}, false}, {{'B', true}},      // swallowed elsewhere: its coming up too
                        {{'C'}}, {{'C', true}, false},      // went down to the lock: comes up wherever it is
                        {{'D'}, false}, {{'D'}}, {{'D', true}}}),  // repeats once the lock has it: it comes up there
            (std::vector<KeyVerdict>{heldBack, heldBack, passes, passes, takenBack, heldBack, passes, passes,
                                     takenBack, passes, passes}));
}

TEST(KeyGuardTest, AModifierTheSystemNeverSawStillCounts) {
  KeyGuard guard;
  // The Windows key is swallowed, so the system does not know it is down: the guard does.
  EXPECT_EQ(run(guard, {{{vk::LWin}}, {{'E'}}, {{'E', true}}, {{vk::LWin, true}}, {{'E'}}}),
            (std::vector<KeyVerdict>{heldBack, heldBack, heldBack, heldBack, passes}));
  // A generic Alt that the hook sees go down counts before the system reports it; right Alt by its
  // extended flag makes AltGr with Ctrl.
  EXPECT_EQ(run(guard, {{{vk::Menu}}, {{vk::Tab}}, {{vk::Menu, true}}, {{vk::Tab}},
                        {{vk::Control}}, {{vk::Menu, false, true}}, {{'Q'}}, {{'K'}}}),
            (std::vector<KeyVerdict>{passes, heldBack, passes, passes, passes, passes, passes, heldBack}));
  // Ctrl held since before the hook: what the system reports counts.
  KeyGuard fresh;
  EXPECT_EQ(run(fresh, {{{'K'}, true, ctrl}, {{'K'}}}), (std::vector<KeyVerdict>{heldBack, passes}));
}

TEST(KeyGuardTest, ANewHookForgetsModifiersItMayHaveMissedComingUp) {
  KeyGuard guard;
  run(guard, {{{vk::LControl}}});
  EXPECT_EQ(run(guard, {{{'K'}}}), std::vector<KeyVerdict>{heldBack});
  guard.forgetModifiers();  // Ctrl came up while no hook of ours was installed
  EXPECT_EQ(run(guard, {{{'K'}}}), std::vector<KeyVerdict>{passes});
}

}  // namespace
