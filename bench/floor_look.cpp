// Not a floor for the goals: the timers floor plus what Velmora's look alone takes from the system,
// to show how much of the memory figure that is. It carries Velmora's own manifest (common
// controls 6: themed controls, and the DPI setting) and shows Chinese text as Velmora does: its
// menu bar, and a label and a password box like the lock window's, in the same fonts.
#include <windows.h>
#include <commctrl.h>

#include "lock_timers.h"

namespace {

HFONT songti(int pixels, bool bold) {
  LOGFONTW font{};
  font.lfHeight = -pixels;
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = GB2312_CHARSET;
  lstrcpyW(font.lfFaceName, L"宋体");
  return CreateFontIndirectW(&font);
}

void dressUp(HWND window) {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&classes);

  HMENU bar = CreateMenu();
  HMENU operate = CreatePopupMenu();
  AppendMenuW(operate, MF_STRING, 1, L"立即加锁(&L)\tCtrl+L");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(operate), L"操作(&O)");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"设置(&S)");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"帮助(&H)");
  SetMenu(window, bar);

  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
  const HWND label = CreateWindowExW(0, L"STATIC", L"解锁密码：", WS_CHILD | WS_VISIBLE, 48, 112, 76, 19, window,
                                     nullptr, instance, nullptr);
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(songti(14, true)), FALSE);
  const HWND note = CreateWindowExW(0, L"STATIC", L"初始密码：408317  密码错误，重输！", WS_CHILD | WS_VISIBLE, 16, 140,
                                    260, 17, window, nullptr, instance, nullptr);
  SendMessageW(note, WM_SETFONT, reinterpret_cast<WPARAM>(songti(12, false)), FALSE);
  const HWND box = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_PASSWORD, 128, 110, 120,
                                   22, window, nullptr, instance, nullptr);
  SendMessageW(box, EM_SETPASSWORDCHAR, L'*', 0);

  startLockTimers(window);
}

}  // namespace

#define FLOOR_TITLE L"Velmora bench floor (look)"
#define FLOOR_STARTED dressUp
#include "floor.cpp"
