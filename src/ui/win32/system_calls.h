// Calls of the system's that some Windows versions lack, or that only some windows need: looked
// up by name when first needed, so that the program runs without them and pays nothing for them
// until then.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "ui/types.h"

namespace ui::win32 {

// The calls that know a window's own DPI came with Windows 10 (1607). On older systems every
// window has the system's DPI and the plain calls answer for it: each call here is null there.
struct DpiCalls {
  UINT(WINAPI* dpiForWindow)(HWND) = nullptr;
  BOOL(WINAPI* adjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
  int(WINAPI* systemMetricsForDpi)(int, UINT) = nullptr;
};
const DpiCalls& dpiCalls();

// A system metric (a frame, an icon size) at `dpi`, or at the system's DPI where only that is known.
int systemMetric(int index, Dpi dpi);

// Common controls 6 (the manifest asks for them) and the subclassing calls are comctl32's. It is
// loaded, and initialised, when the first control is made, as the shell is on first use: a
// process of Velmora's that shows no window (the guardian) never pays for it.
struct CommonControls {
  BOOL(WINAPI* initCommonControlsEx)(const INITCOMMONCONTROLSEX*) = nullptr;
  BOOL(WINAPI* setWindowSubclass)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR) = nullptr;
  LRESULT(WINAPI* defSubclassProc)(HWND, UINT, WPARAM, LPARAM) = nullptr;
  BOOL(WINAPI* removeWindowSubclass)(HWND, SUBCLASSPROC, UINT_PTR) = nullptr;
};
const CommonControls& commonControls();

}  // namespace ui::win32
