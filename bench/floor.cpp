// The floor for the start-up figures: the least a Win32 program with one topmost captioned window
// can do. Same toolchain and flags as the shipped program, nothing else (no resources, no
// manifest, no common controls), so its numbers are Wine's and the toolchain's own cost.
//
// The other floors reuse this file with FLOOR_TITLE, FLOOR_STARTED (called with the window before it
// is shown) and FLOOR_MESSAGE (a message handler tried first; true when it handled the message)
// defined before including it.
#include <windows.h>

#ifndef FLOOR_TITLE
#define FLOOR_TITLE L"Velmora bench floor"
#endif

namespace {

LRESULT CALLBACK floorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
#ifdef FLOOR_MESSAGE
  if (FLOOR_MESSAGE(window, message, wParam, lParam)) return 0;
#endif
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = floorProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"VelmoraBenchFloor";
  if (!RegisterClassW(&wc)) return 1;

  // About the size of Velmora's main window (client 286 x 168), so both paint a similar area.
  RECT frame{0, 0, 286, 168};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  AdjustWindowRect(&frame, style, FALSE);
  const HWND window = CreateWindowExW(0, wc.lpszClassName, FLOOR_TITLE, style, 0, 0, frame.right - frame.left,
                                      frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
#ifdef FLOOR_STARTED
  FLOOR_STARTED(window);
#endif
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
