// Waiting in the driver for something another program does.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>

namespace vdrive {

// Checks `done` every 20 ms at the most until it holds or the time is up, and once more at the
// end; meanwhile handles what comes to this thread (a hook's calls, a pop-up's messages).
inline bool waitFor(DWORD timeoutMs, const std::function<bool()>& done) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return done();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 20)),
                              QS_ALLINPUT);
  }
}

}  // namespace vdrive
