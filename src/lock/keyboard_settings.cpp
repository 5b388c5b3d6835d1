// Reading, and changing as a lock needs, the accessibility features' flags.
#include "lock/keyboard_settings.h"

namespace lock {

namespace {

// Index i of AccessibilityFlags::flags stands for the feature with enumerator value i.
platform::AccessibilityFeature featureAt(std::size_t i) { return static_cast<platform::AccessibilityFeature>(i); }

}  // namespace

AccessibilityFlags ReadAccessibilityFlags(platform::System& system) {
  AccessibilityFlags read;
  for (std::size_t i = 0; i < read.flags.size(); ++i) read.flags[i] = system.accessibilityFlags(featureAt(i));
  return read;
}

KeyboardSettings LockedKeyboardSettings(const AccessibilityFlags& before) {
  // Both halves start as the flags found; only the locked half is then changed.
  KeyboardSettings settings{before, before};
  for (auto& flags : settings.locked.flags)
    if (flags && !(*flags & platform::kFeatureOn)) *flags &= ~platform::kFeatureHotKeyActive;
  return settings;
}

void ChangeAccessibilityFlags(platform::System& system, const AccessibilityFlags& from, const AccessibilityFlags& to) {
  for (std::size_t i = 0; i < to.flags.size(); ++i)
    if (to.flags[i] && to.flags[i] != from.flags[i]) system.setAccessibilityFlags(featureAt(i), *to.flags[i]);
}

}  // namespace lock
