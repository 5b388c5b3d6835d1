// vdrive-peek.dll: a WH_CALLWNDPROC hook that runs in the program's UI thread and copies the menu
// of the window it was asked about into vdrive's shared block.
#include <windows.h>

#include "peek.h"

namespace {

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

void answer(HWND window, unsigned long vdrivePid) {
  wchar_t name[64];
  vdrive::peek::blockName(name, vdrivePid);
  const HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name);
  if (!mapping) return;
  if (auto* block = static_cast<MenuBlock*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(MenuBlock)))) {
    block->count = 0;
    const HMENU bar = GetMenu(window);
    block->hasMenu = bar != nullptr;
    if (bar) walk(bar, 0, *block);
    block->done = 1;
    UnmapViewOfFile(block);
  }
  CloseHandle(mapping);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK vdrive_peek_hook(int code, WPARAM wParam, LPARAM lParam) {
  static const UINT message = RegisterWindowMessageW(vdrive::peek::kMessage);
  if (code == HC_ACTION) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (call->message == message) answer(call->hwnd, static_cast<unsigned long>(call->lParam));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
