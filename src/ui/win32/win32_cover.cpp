// Win32Cover: a cover of a full-screen lock, its making, its place below the lock and its messages.
#include "ui/win32/win32_cover.h"

#include <cwchar>

#include "ui/form.h"
#include "ui/win32/debug_output.h"
#include "ui/win32/win32_backend.h"

namespace ui::win32 {

Win32Cover::Win32Cover(Win32Backend& backend, const PixelRect& rect, Color color, const Form& form)
    : backend_(backend), rect_(rect), brush_(CreateSolidBrush(toColorRef(color))) {
  create();
  keepBelow(form);
}

// The cover is unbound before it goes: its last messages find no object. Destroyed by another
// program instead, it unbinds itself at WM_NCDESTROY, and keepBelow makes it again.
Win32Cover::~Win32Cover() {
  if (!hwnd_) return;
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  DestroyWindow(hwnd_);
}

void Win32Cover::keepBelow(const Form& form) {
  if (!hwnd_) create();  // another program destroyed it
  if (!hwnd_) return;
  const HWND above = reinterpret_cast<HWND>(form.handle());
  RECT now;
  GetWindowRect(hwnd_, &now);
  const bool inPlace = IsWindowVisible(hwnd_) && !IsIconic(hwnd_) && now.left == rect_.left && now.top == rect_.top &&
                       now.right - now.left == rect_.width && now.bottom - now.top == rect_.height;
  if (inPlace && isDirectlyBelow(above)) return;
  ++ownMoves_;
  if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  // Below the window, so topmost as it is: in the band of topmost windows, under the lock.
  SetWindowPos(hwnd_, above ? above : HWND_TOPMOST, rect_.left, rect_.top, rect_.width, rect_.height,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  --ownMoves_;
}

void Win32Cover::create() {
  ++ownMoves_;
  // WM_NCCREATE binds the window to this object.
  if (!CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kCoverClass, L"", WS_POPUP, rect_.left,
                       rect_.top, rect_.width, rect_.height, nullptr, nullptr, backend_.instance(), this))
    ::win32::debugLine("a cover could not be made (error " + std::to_string(GetLastError()) +
                       "); the next keepBelow tries again");
  --ownMoves_;
}

bool Win32Cover::isDirectlyBelow(HWND window) const {
  for (HWND w = GetWindow(hwnd_, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) {
    if (w == window) return true;
    if (IsWindowVisible(w) && !isCover(w)) return false;
  }
  return false;
}

bool Win32Cover::isCover(HWND window) {
  DWORD process = 0;
  wchar_t cls[64];
  return GetWindowThreadProcessId(window, &process) && process == GetCurrentProcessId() &&
         GetClassNameW(window, cls, 64) && wcscmp(cls, kCoverClass) == 0;
}

LRESULT CALLBACK Win32Cover::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<Win32Cover*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Cover*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->dispatch(msg, wp, lp);
}

LRESULT Win32Cover::dispatch(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCDESTROY: return onNcDestroy(wp, lp);
    case WM_MOUSEACTIVATE: return MA_NOACTIVATEANDEAT;  // a click activates nothing and goes nowhere
    case WM_CLOSE: return 0;                            // only the end of the lock takes it down
    case WM_ERASEBKGND: return 1;                       // WM_PAINT fills it
    case WM_PAINT: return onPaint();
    case WM_DPICHANGED: return 0;  // it covers its monitor in pixels, whatever size the new DPI suggests
    case WM_WINDOWPOSCHANGING: return onWindowPosChanging(wp, lp);
    default: return DefWindowProcW(hwnd_, msg, wp, lp);
  }
}

// Destroyed by another program: it forgets its window, and keepBelow makes another.
LRESULT Win32Cover::onNcDestroy(WPARAM wp, LPARAM lp) {
  HWND hwnd = hwnd_;
  hwnd_ = nullptr;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  return DefWindowProcW(hwnd, WM_NCDESTROY, wp, lp);
}

LRESULT Win32Cover::onPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  FillRect(dc, &ps.rcPaint, brush_.get());
  EndPaint(hwnd_, &ps);
  return 0;
}

LRESULT Win32Cover::onWindowPosChanging(WPARAM wp, LPARAM lp) {
  // Another program may move, size or restack it: only its own moves change its place.
  if (!ownMoves_) reinterpret_cast<WINDOWPOS*>(lp)->flags |= SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
  return DefWindowProcW(hwnd_, WM_WINDOWPOSCHANGING, wp, lp);
}

}  // namespace ui::win32
