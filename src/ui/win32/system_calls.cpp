// The system's calls looked up by name on first use: the DPI calls and comctl32's.
#include "ui/win32/system_calls.h"

#include "ui/win32/debug_output.h"

namespace ui::win32 {

namespace {

template <typename F>
void lookUp(HMODULE module, const char* name, F& call) {
  call = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

const DpiCalls& dpiCalls() {
  static const DpiCalls calls = [] {
    DpiCalls c;
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
      lookUp(user32, "GetDpiForWindow", c.dpiForWindow);
      lookUp(user32, "AdjustWindowRectExForDpi", c.adjustWindowRectExForDpi);
      lookUp(user32, "GetSystemMetricsForDpi", c.systemMetricsForDpi);
    }
    return c;
  }();
  return calls;
}

int systemMetric(int index, Dpi dpi) {
  auto forDpi = dpiCalls().systemMetricsForDpi;
  return forDpi ? forDpi(index, static_cast<UINT>(dpi.y)) : GetSystemMetrics(index);
}

// Loaded by name, so that the manifest's dependency picks version 6 from the side-by-side store
// before any folder is searched.
const CommonControls& commonControls() {
  static const CommonControls calls = [] {
    CommonControls c;
    if (HMODULE comctl32 = LoadLibraryW(L"comctl32.dll")) {
      lookUp(comctl32, "InitCommonControlsEx", c.initCommonControlsEx);
      lookUp(comctl32, "SetWindowSubclass", c.setWindowSubclass);
      lookUp(comctl32, "DefSubclassProc", c.defSubclassProc);
      lookUp(comctl32, "RemoveWindowSubclass", c.removeWindowSubclass);
    } else {
      ::win32::debugLine("comctl32.dll could not be loaded: the controls go without their subclass");
    }
    if (c.initCommonControlsEx) {
      const INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
      c.initCommonControlsEx(&icc);
    }
    return c;
  }();
  return calls;
}

}  // namespace ui::win32
