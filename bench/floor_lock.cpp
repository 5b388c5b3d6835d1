// The floor for the lock and unlock figures: the floor window, which on Ctrl+L opens an owned
// window of the lock window's size with the lock window's two 10 ms timers (as floor_timers.cpp),
// which Enter closes. Each reaction happens in the message that brings the key, so the figures of
// this floor are the driver's own round trip: sending the keys, the key reaching the program, and
// the driver noticing the window.
#include <windows.h>

#include "lock_timers.h"

namespace {

constexpr wchar_t kLockClass[] = L"VelmoraBenchFloorLock";

LRESULT CALLBACK lockProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) ClipCursor(nullptr);
  return DefWindowProcW(window, message, wParam, lParam);
}

void registerLockClass(HWND window) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = lockProc;
  wc.hInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kLockClass;
  RegisterClassW(&wc);
}

// Ctrl+L on the floor window: the lock window, owned by it, with the same title.
bool lockOnCtrlL(HWND owner, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_KEYDOWN || wParam != 'L' || GetKeyState(VK_CONTROL) >= 0) return false;
  // Client 286 x 188, as Velmora's lock window.
  RECT frame{0, 0, 286, 188};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION;
  AdjustWindowRect(&frame, style, FALSE);
  wchar_t title[64];
  GetWindowTextW(owner, title, 64);
  const HWND lock = CreateWindowExW(WS_EX_TOPMOST, kLockClass, title, style, 100, 100, frame.right - frame.left,
                                    frame.bottom - frame.top, owner, nullptr,
                                    reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE)), nullptr);
  if (!lock) return true;
  startLockTimers(lock);
  ShowWindow(lock, SW_SHOW);
  UpdateWindow(lock);
  return true;
}

}  // namespace

#define FLOOR_TITLE L"Velmora bench floor (lock)"
#define FLOOR_STARTED registerLockClass
#define FLOOR_MESSAGE lockOnCtrlL
#include "floor.cpp"
