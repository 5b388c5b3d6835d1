// Where a Win32Form's window stands: its DPI, size, start-up place and state, and the held place
// of a window that holds it (the lock's), put back when something got past the hold.
#include <algorithm>

#include "ui/win32/system_calls.h"
#include "ui/win32/win32_form.h"

namespace ui::win32 {

Dpi Win32Form::dpi() const {
  if (auto forWindow = dpiCalls().dpiForWindow)
    if (const UINT d = forWindow(hwnd_)) return {static_cast<int>(d), static_cast<int>(d)};
  return backend_.systemDpi();
}

Geometry Win32Form::geometry() const {
  RECT w, c;
  GetWindowRect(hwnd_, &w);
  GetClientRect(hwnd_, &c);
  const double tx = twipsPerPixelX(), ty = twipsPerPixelY();
  return {w.left * tx, w.top * ty, (w.right - w.left) * tx, (w.bottom - w.top) * ty, c.right * tx, c.bottom * ty};
}

void Win32Form::setWindowState(WindowState state) {
  if (!IsWindowVisible(hwnd_)) return;  // applied when shown
  ShowWindow(hwnd_, state == WindowState::Maximized   ? SW_MAXIMIZE
                    : state == WindowState::Minimized ? SW_MINIMIZE
                                                      : SW_RESTORE);
}

void Win32Form::resize(PixelSize size, bool clientArea) {
  const OwnMove own(*this);
  RECT r{0, 0, size.width, size.height};
  if (clientArea) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
    const auto ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
    const BOOL menu = GetMenu(hwnd_) != nullptr;
    if (auto forDpi = dpiCalls().adjustWindowRectExForDpi)
      forDpi(&r, style, menu, ex, static_cast<UINT>(form_.dpi().y));
    else
      AdjustWindowRectEx(&r, style, menu, ex);
  }
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (IsZoomed(hwnd_) || IsIconic(hwnd_)) {
    WINDOWPLACEMENT place{};
    place.length = sizeof place;
    GetWindowPlacement(hwnd_, &place);
    place.rcNormalPosition.right = place.rcNormalPosition.left + width;
    place.rcNormalPosition.bottom = place.rcNormalPosition.top + height;
    SetWindowPlacement(hwnd_, &place);
    return;
  }
  constexpr UINT kSizeOnly = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(hwnd_, nullptr, 0, 0, width, height, kSizeOnly);
  if (!clientArea) return;
  // The frame need not be what the estimate says (a menu bar wrapped onto two lines, a frame
  // not yet at the new DPI): make up the difference.
  RECT client;
  GetClientRect(hwnd_, &client);
  if (client.right != size.width || client.bottom != size.height)
    SetWindowPos(hwnd_, nullptr, 0, 0, width + size.width - client.right, height + size.height - client.bottom,
                 kSizeOnly);
}

void Win32Form::show() {
  if (!placed_) {
    const OwnMove own(*this);
    placed_ = true;
    StartPosition start = form_.design().startPosition;
    RECT me;
    GetWindowRect(hwnd_, &me);
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (start == StartPosition::CenterOwner && owner_) GetWindowRect(owner_, &area);
    if (start != StartPosition::Manual) {
      int w = me.right - me.left, h = me.bottom - me.top;
      int x = area.left + (area.right - area.left - w) / 2;
      int y = area.top + (area.bottom - area.top - h) / 2;
      SetWindowPos(hwnd_, nullptr, std::max(0, x), std::max(0, y), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  WindowState state = form_.windowState();
  ShowWindow(hwnd_, state == WindowState::Maximized   ? SW_SHOWMAXIMIZED
                    : state == WindowState::Minimized ? SW_SHOWMINIMIZED
                                                      : SW_SHOW);
  SetForegroundWindow(hwnd_);
  UpdateWindow(hwnd_);
  if (held_ && !heldKnown_) holdPlace(true);
}

void Win32Form::holdPlace(bool hold) {
  held_ = hold;
  heldKnown_ = hold && IsWindowVisible(hwnd_);
  if (!heldKnown_) return;
  GetWindowRect(hwnd_, &heldPlace_);
  heldTopmost_ = (GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// Another program's move or size is held back: the window stays at its held place. A minimised
// window goes its own way (restoring it brings it back here), and a re-parented one is taken
// back first.
void Win32Form::holdBack(WINDOWPOS& pos) const {
  if (IsIconic(hwnd_) || !isTopLevel()) return;
  pos.x = heldPlace_.left;
  pos.y = heldPlace_.top;
  pos.cx = heldPlace_.right - heldPlace_.left;
  pos.cy = heldPlace_.bottom - heldPlace_.top;
}

// Back to a top-level window of its owner, at its place among the windows.
void Win32Form::takeBack() {
  SetParent(hwnd_, nullptr);
  SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner_));
  if (heldTopmost_) SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// A held place that no longer lies wholly on a monitor (its monitor went away, or it never did)
// moves into the work area of the nearest one.
bool Win32Form::keepOnMonitor() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromRect(&heldPlace_, MONITOR_DEFAULTTONEAREST), &monitor)) return false;
  RECT on;
  IntersectRect(&on, &heldPlace_, &monitor.rcMonitor);
  if (EqualRect(&on, &heldPlace_)) return false;
  const RECT& work = monitor.rcWork;
  const LONG left = std::max(work.left, std::min(heldPlace_.left, work.right - (heldPlace_.right - heldPlace_.left)));
  const LONG top = std::max(work.top, std::min(heldPlace_.top, work.bottom - (heldPlace_.bottom - heldPlace_.top)));
  OffsetRect(&heldPlace_, left - heldPlace_.left, top - heldPlace_.top);
  return true;
}

bool Win32Form::restorePlace() {
  if (!heldKnown_) return false;
  bool restored = false;
  // Re-parented, or given to another owner (an owner that is gone stays as it was).
  if (!isTopLevel() || (IsWindow(owner_) && GetWindow(hwnd_, GW_OWNER) != owner_)) {
    takeBack();
    restored = true;
  }
  restored |= keepOnMonitor();
  RECT now;
  GetWindowRect(hwnd_, &now);
  if (!IsIconic(hwnd_) && !EqualRect(&now, &heldPlace_)) {
    SetWindowPos(hwnd_, nullptr, heldPlace_.left, heldPlace_.top, heldPlace_.right - heldPlace_.left,
                 heldPlace_.bottom - heldPlace_.top, SWP_NOZORDER | SWP_NOACTIVATE);
    restored = true;
  }
  return restored;
}

}  // namespace ui::win32
