// Entry point of Velmora.exe: the real backend, the real system calls, the one store, Form2.
#include <windows.h>

#include "app/main_window.h"
#include "platform/win32/win32_system.h"
#include "resources/resource_ids.h"
#include "store/settings_store.h"
#include "ui/win32/win32_backend.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  ui::win32::Win32Backend backend(instance, IDC_HAND_POINTER);
  ui::setBackend(&backend);
  platform::win32::Win32System system;
  store::SettingsStore store;
  app::Form2 main(system, store);
  main.show();
  backend.run(main);
  return 0;
}
