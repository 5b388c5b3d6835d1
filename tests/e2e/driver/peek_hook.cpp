// vdrive-peek.dll: a WH_CALLWNDPROC hook that runs in the program's UI thread. Asked about a
// window, it copies the window's menu or measures its children's texts into vdrive's shared
// block, sends the window a change of DPI, or destroys it.
#include <windows.h>

#include "peek.h"

namespace {

using vdrive::peek::FitBlock;
using vdrive::peek::FitEntry;
using vdrive::peek::MenuBlock;

void walk(HMENU menu, int depth, MenuBlock& block) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count && block.count < vdrive::peek::kMaxEntries; ++i) {
    auto& entry = block.entries[block.count++];
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = entry.text;
    info.cch = vdrive::peek::kMaxText;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) info = {};
    entry.depth = depth;
    entry.id = info.wID;
    entry.type = info.fType;
    entry.state = info.fState;
    entry.popup = info.hSubMenu != nullptr;
    if (info.hSubMenu) walk(info.hSubMenu, depth + 1, block);
  }
}

// Opens vdrive's shared block and lets `fill` write it; the block's first field is its "done".
template <typename Block, typename Fill>
void answer(unsigned long vdrivePid, Fill fill) {
  wchar_t name[64];
  vdrive::peek::blockName(name, vdrivePid);
  const HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name);
  if (!mapping) return;
  if (auto* block = static_cast<Block*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(Block)))) {
    block->count = 0;
    fill(*block);
    block->done = 1;
    UnmapViewOfFile(block);
  }
  CloseHandle(mapping);
}

void copyMenu(HWND window, MenuBlock& block) {
  const HMENU bar = GetMenu(window);
  block.hasMenu = bar != nullptr;
  if (bar) walk(bar, 0, block);
}

bool isClass(const wchar_t* name, const wchar_t* wanted) { return lstrcmpiW(name, wanted) == 0; }

// What a child's text needs and the room the control gives it, laid out as the control lays it:
// a static wraps at its width, a button's caption is one line (a check box's after its box),
// an edit control shows one line of its font in its formatting rectangle.
void measure(HWND child, FitEntry& entry) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
  GetClassNameW(child, entry.className, sizeof entry.className / sizeof *entry.className);
  const int length = GetWindowTextW(child, entry.text, vdrive::peek::kMaxText);
  RECT room{};
  GetClientRect(child, &room);
  RECT need{0, 0, room.right, 0};
  const HDC dc = GetDC(child);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(child, WM_GETFONT, 0, 0)));
  if (isClass(entry.className, L"Edit")) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SendMessageW(child, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    need = {0, 0, 0, metrics.tmHeight};
  } else if (isClass(entry.className, L"Button")) {
    need = {};
    DrawTextW(dc, entry.text, length, &need, DT_CALCRECT | DT_SINGLELINE);
    const DWORD type = style & BS_TYPEMASK;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)
      room.left += GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE);
    else
      InflateRect(&room, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
  } else {
    DrawTextW(dc, entry.text, length, &need,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0));
  }
  SelectObject(dc, old);
  ReleaseDC(child, dc);
  entry.neededWidth = need.right - need.left;
  entry.neededHeight = need.bottom - need.top;
  entry.roomWidth = room.right - room.left;
  entry.roomHeight = room.bottom - room.top;
}

// Children with a text of their own; pictures (owner-drawn statics) carry only a name.
void measureChildren(HWND window, FitBlock& block) {
  for (HWND child = GetWindow(window, GW_CHILD); child && block.count < vdrive::peek::kMaxEntries;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    if (isClass(className, L"Static") && (style & SS_TYPEMASK) == SS_OWNERDRAW) continue;
    if (GetWindowTextLengthW(child) == 0 && !isClass(className, L"Edit")) continue;
    measure(child, block.entries[block.count++]);
  }
}

// As the system does on a move to a monitor of another DPI: the window's rectangle scaled about
// its top-left corner is the suggested one.
void changeDpi(HWND window, UINT dpi) {
  RECT r{};
  GetWindowRect(window, &r);
  const UINT now = GetDpiForWindow(window);
  r.right = r.left + MulDiv(r.right - r.left, static_cast<int>(dpi), static_cast<int>(now));
  r.bottom = r.top + MulDiv(r.bottom - r.top, static_cast<int>(dpi), static_cast<int>(now));
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK vdrive_peek_hook(int code, WPARAM wParam, LPARAM lParam) {
  static const UINT menuMessage = RegisterWindowMessageW(vdrive::peek::kMessage);
  static const UINT fitMessage = RegisterWindowMessageW(vdrive::peek::kFitMessage);
  static const UINT dpiMessage = RegisterWindowMessageW(vdrive::peek::kDpiMessage);
  static const UINT destroyMessage = RegisterWindowMessageW(vdrive::peek::kDestroyMessage);
  if (code == HC_ACTION) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    const auto vdrivePid = static_cast<unsigned long>(call->lParam);
    if (call->message == menuMessage)
      answer<MenuBlock>(vdrivePid, [&](MenuBlock& block) { copyMenu(call->hwnd, block); });
    else if (call->message == fitMessage)
      answer<FitBlock>(vdrivePid, [&](FitBlock& block) { measureChildren(call->hwnd, block); });
    else if (call->message == dpiMessage)
      changeDpi(call->hwnd, static_cast<UINT>(call->wParam));
    else if (call->message == destroyMessage)
      DestroyWindow(call->hwnd);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
