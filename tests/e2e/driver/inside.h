// Requests that vdrive-peek.dll answers inside the program's UI thread (see peek.h).
#pragma once

#include <windows.h>

namespace vdrive {

// Prints every child's text against the room its control gives it, one line each: class,
// needed "w,h", room "w,h", text. False when the thread does not answer or a text does not fit.
bool fitTexts(HWND window, DWORD timeoutMs);

// Sends the window WM_DPICHANGED for `dpi`; returns once the window has handled it.
bool changeDpi(HWND window, int dpi, DWORD timeoutMs);

// Destroys the window from inside its own thread; returns once that is done.
bool destroyInside(HWND window, DWORD timeoutMs);

}  // namespace vdrive
