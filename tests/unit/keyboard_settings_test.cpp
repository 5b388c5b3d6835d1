#include "lock/keyboard_settings.h"

#include <gtest/gtest.h>

namespace {

using lock::AccessibilityFlags;

// Flags of one feature: on 0x1, hot key 0x4; the other bits (its prompt 0x8, its sounds 0x10,
// ...) are the user's and stay as they are.
TEST(KeyboardSettingsTest, AHotKeyIsClearedOnlyWhereItsFeatureIsOff) {
  const AccessibilityFlags before{{0x4 | 0x8 | 0x10, 0x1 | 0x4, 0x0, std::nullopt, 0x4}};
  const lock::KeyboardSettings settings = lock::LockedKeyboardSettings(before);
  EXPECT_EQ(settings.before, before);
  EXPECT_EQ(settings.locked, (AccessibilityFlags{{0x8 | 0x10, 0x1 | 0x4, 0x0, std::nullopt, 0x0}}));
}

}  // namespace
