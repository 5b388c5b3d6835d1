// Entry point of Velmora.exe: the real backend, the real system calls, the one store, Form2.
#include <windows.h>

#include "app/main_window.h"
#include "platform/win32/win32_system.h"
#include "resources/resource_ids.h"
#include "store/settings_store.h"
#include "ui/win32/win32_backend.h"

namespace {

// A second start brings the running Velmora forward, its lock window if it is locked: the one of
// its windows that takes input.
BOOL CALLBACK bringForward(HWND hwnd, LPARAM) {
  wchar_t cls[64];
  if (!GetClassNameW(hwnd, cls, 64) || wcscmp(cls, ui::win32::kFormClass) != 0) return TRUE;
  if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return TRUE;
  SetForegroundWindow(hwnd);
  return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  HANDLE one = CreateMutexW(nullptr, FALSE, L"Local\\Velmora.Running");
  if (one && GetLastError() == ERROR_ALREADY_EXISTS) {
    EnumWindows(bringForward, 0);
    return 0;
  }
  ui::win32::Win32Backend backend(instance, IDC_HAND_POINTER);
  ui::setBackend(&backend);
  platform::win32::Win32System system;
  store::SettingsStore store;
  app::Form2 main(system, store);
  main.show();
  backend.run(main);
  return 0;
}
