#include "platform/key_guard.h"

#include <gtest/gtest.h>

namespace {

using platform::IsGuardedKey;
using platform::KeyState;

TEST(KeyGuardTest, SwitchingKeysAreHeldAndTypingIsNot) {
  constexpr KeyState none{}, alt{.alt = true}, ctrl{.ctrl = true}, ctrlShift{.ctrl = true, .shift = true};
  const struct {
    int key;
    KeyState state;
    bool held;
  } cases[] = {
      {0x5B, none, true},       {0x5C, none, true},  // either Windows key
      {0x09, alt, true},        {0x1B, alt, true},   {0x20, alt, true}, {0x73, alt, true},  // Alt+Tab/Esc/Space/F4
      {0x1B, ctrl, true},       {0x1B, ctrlShift, true},                                    // Ctrl(+Shift)+Esc
      {0x09, none, false},      {0x1B, none, false}, {0x20, none, false}, {0x73, none, false},
      {0x0D, alt, false},  // Alt+Enter checks the password
      {'L', ctrl, false},  {'4', none, false},       {0x2E, ctrl, false},  // typing; Ctrl+Alt+Del is the system's
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsGuardedKey(c.key, c.state), c.held) << "key " << c.key << " alt " << c.state.alt << " ctrl " << c.state.ctrl;
}

}  // namespace
