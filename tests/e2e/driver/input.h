// Synthetic keyboard and pointer input, the way a user would give it (SendInput).
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>
#include <vector>

namespace vdrive {

// A key chord as written on the command line: "ctrl+l", "alt+f4", "enter", "shift+tab",
// "vk:0x41", or "text:任意文字" for characters typed as Unicode. Empty when it cannot be read.
std::optional<std::vector<INPUT>> parseKeys(std::wstring_view keys);

// One key going down or up, with the extended-key flag a real keyboard gives it.
INPUT keyEvent(WORD vk, bool up);

bool send(std::vector<INPUT> inputs);

// Screen coordinates. A click carries its coordinates, so it lands where asked even when Wine
// still reports the pointer at its previous place.
bool movePointer(POINT to);
bool clickPointer(POINT at, bool right);

}  // namespace vdrive
