// The lock window's steady work, shared by the floors: two 10 ms timers, one confining the pointer
// to the window, one clicking in place.
#pragma once

#include <windows.h>

namespace {

void CALLBACK confinePointer(HWND window, UINT, UINT_PTR, DWORD) {
  // The client area less a 20 pixel margin, as the lock keeps the pointer off its edges.
  RECT band{};
  GetClientRect(window, &band);
  MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&band), 2);
  InflateRect(&band, -20, -20);
  ClipCursor(&band);
}

void CALLBACK clickInPlace(HWND, UINT, UINT_PTR, DWORD) {
  mouse_event(MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

void startLockTimers(HWND window) {
  SetTimer(window, 1, 10, confinePointer);
  SetTimer(window, 2, 10, clickInPlace);
}

}  // namespace
