// The keyboard settings a lock changes: the hot keys of the accessibility features, whose prompts
// and settings pages would take the foreground from the lock. KeyboardSettings is a plain value of
// what the lock set and what was there before, so that whoever ends the lock can be handed it and
// give back exactly what was there.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/system.h"

namespace lock {

// Each feature's flags as the system keeps them, by platform::AccessibilityFeature; absent where
// they could not be read.
struct AccessibilityFlags {
  std::array<std::optional<std::uint32_t>, platform::kAccessibilityFeatures> flags{};
  friend bool operator==(const AccessibilityFlags&, const AccessibilityFlags&) = default;
};

// What one lock changed, and what was there before: a plain value, handed over with the lock.
struct KeyboardSettings {
  AccessibilityFlags before;  // as the lock found them
  AccessibilityFlags locked;  // as the lock set them
  friend bool operator==(const KeyboardSettings&, const KeyboardSettings&) = default;
};

AccessibilityFlags ReadAccessibilityFlags(platform::System& system);

// While locked, a feature that is off has no hot key. A feature the user has switched on keeps
// it: they rely on the feature, and on its hot key to switch it off again.
KeyboardSettings LockedKeyboardSettings(const AccessibilityFlags& before);

// Sets each feature whose flags differ from `from` to those of `to`; the others are not touched.
void ChangeAccessibilityFlags(platform::System& system, const AccessibilityFlags& from, const AccessibilityFlags& to);

}  // namespace lock
