// What a lock hands to the Velmora that takes it over when its locker ends without the password
// (lock/guardian.h): the password and idle options the lock opened with, and what its first window
// changed with what was there before. The lock that takes over opens only with that password (a
// stop.sys rewritten meanwhile opens nothing), and its unlock gives back what was there before the
// first lock, never a state a dead lock left behind. It travels in the lock's record, an unnamed
// section only the lock's own processes hold, never on a command line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lock/keyboard_settings.h"
#include "lock/lock_window.h"

namespace lock {

struct Handover {
  std::optional<std::string> password;  // encoded, as stored when the lock opened; none opens nothing
  IdleParameters idle;
  KeyboardSettings keyboard;            // what the first window of the lock set, and what was there
  friend bool operator==(const Handover&, const Handover&) = default;
};

std::vector<std::uint8_t> EncodeHandover(const Handover& handover);
// Nothing when the bytes are not a handover of this program's.
std::optional<Handover> DecodeHandover(std::span<const std::uint8_t> bytes);

}  // namespace lock
