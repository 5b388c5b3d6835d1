// What the driver learns and does from inside the program's UI thread. Wine keeps menus, fonts and
// device contexts per process, so another process cannot read them; vdrive-peek.dll, loaded by a
// window hook, reads them in place and writes them into a block of shared memory that vdrive
// created.
#pragma once

#include <cstdint>
#include <cwchar>

namespace vdrive::peek {

// The message the hook answers; its lParam is the id of the vdrive process waiting for the answer.
inline constexpr wchar_t kMessage[] = L"vdrive.peek.menu";
inline constexpr char kHookExport[] = "vdrive_peek_hook";

inline constexpr int kMaxEntries = 256;
inline constexpr int kMaxText = 128;

// One menu entry in depth-first order: the menu bar's items have depth 0.
struct MenuEntry {
  std::int32_t depth;
  std::uint32_t id;
  std::uint32_t type;   // MFT_* bits
  std::uint32_t state;  // MFS_* bits
  std::int32_t popup;   // 1 when the entry opens a submenu
  wchar_t text[kMaxText];
};

struct MenuBlock {
  std::int32_t done;     // set by the hook when it has filled the block
  std::int32_t hasMenu;  // 0 when the window has no menu bar
  std::int32_t count;
  MenuEntry entries[kMaxEntries];
};

// Every child's text measured in the child's own font, the way the control lays it out, against
// the room the control gives it. Answered into a FitBlock.
inline constexpr wchar_t kFitMessage[] = L"vdrive.peek.fit";

struct FitEntry {
  std::int32_t neededWidth, neededHeight;
  std::int32_t roomWidth, roomHeight;
  wchar_t className[16];
  wchar_t text[kMaxText];
};

struct FitBlock {
  std::int32_t done;
  std::int32_t count;
  FitEntry entries[kMaxEntries];
};

// Sent with wParam = a DPI: the window gets WM_DPICHANGED as on a move to a monitor of that DPI,
// with its rectangle scaled about its top-left corner as the suggested one. No answer block.
inline constexpr wchar_t kDpiMessage[] = L"vdrive.peek.dpi";

// The window is destroyed from inside its own thread, as code another program injected there
// could do it. No answer block.
inline constexpr wchar_t kDestroyMessage[] = L"vdrive.peek.destroy";

// Name of the shared block for one waiting vdrive process.
inline void blockName(wchar_t (&name)[64], unsigned long vdrivePid) {
  std::swprintf(name, 64, L"vdrive.peek.%lu", vdrivePid);
}

}  // namespace vdrive::peek
