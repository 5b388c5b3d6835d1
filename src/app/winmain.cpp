// Entry point of Velmora.exe: the role it runs in (platform/roles.h), then for the program the real
// backend, the real system calls, the one store, Form2.
#include <windows.h>

#include <csignal>
#include <exception>
#include <optional>

#include "app/main_window.h"
#include "lock/guardian.h"
#include "lock/handover.h"
#include "platform/roles.h"
#include "platform/win32/guardian_host.h"
#include "platform/win32/lock_record.h"
#include "platform/win32/win32_system.h"
#include "resources/resource_ids.h"
#include "store/settings_store.h"
#include "ui/win32/wide.h"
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

[[noreturn]] void endNow(UINT exitCode) {
  TerminateProcess(GetCurrentProcess(), exitCode);
  for (;;) {
  }
}

LONG WINAPI endOnFault(EXCEPTION_POINTERS* fault) { endNow(fault->ExceptionRecord->ExceptionCode); }

// An unhandled fault ends the process at once, without a dialog of the system's or the runtime's:
// a half-dead lock on screen would hold nothing, and the guardian brings the lock back as soon as
// the locker has ended.
void endOnEveryFault() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(endOnFault);
  std::set_terminate([] { endNow(3); });
  std::signal(SIGABRT, [](int) { endNow(3); });
  // 64-bit Windows 7 may swallow a fault in a window procedure that the system called; the call
  // that stops it exists only there and on later systems.
  using GetPolicy = BOOL(WINAPI*)(LPDWORD);
  using SetPolicy = BOOL(WINAPI*)(DWORD);
  constexpr DWORD kCallbackFilterEnabled = 0x1;  // PROCESS_CALLBACK_FILTER_ENABLED
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto getPolicy = reinterpret_cast<GetPolicy>(
      reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetProcessUserModeExceptionPolicy")));
  const auto setPolicy = reinterpret_cast<SetPolicy>(
      reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetProcessUserModeExceptionPolicy")));
  DWORD policy = 0;
  if (getPolicy && setPolicy && getPolicy(&policy)) setPolicy(policy & ~kCallbackFilterEnabled);
}

int runGuardian(HINSTANCE instance, const platform::RoleHandles& handles) {
  const auto host = platform::win32::Win32GuardianHost::attach(instance, handles);
  if (!host) {
    OutputDebugStringW(L"Velmora guardian: the handles given name no lock of Velmora's\n");
    return 0;
  }
  lock::RunGuardian(*host);
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
  endOnEveryFault();
  const platform::Invocation invocation = platform::ParseInvocation(::win32::narrow(arguments ? arguments : L""));
  if (invocation.role == platform::Role::Launcher) return platform::win32::RunLauncher(invocation);
  if (invocation.role == platform::Role::Guardian) return runGuardian(instance, invocation.handles);

  // Windows replaces a window that stops answering by a "not responding" copy, which can be moved
  // and closed: a hung lock stays as it is instead, until its guardian ends it.
  DisableProcessWindowsGhosting();
  platform::win32::Win32System system;
  std::optional<lock::Handover> handover;
  if (invocation.role == platform::Role::TakeOver) {
    const auto state = system.takeOverLock(invocation.handles);
    if (!state) return 0;  // started by hand: the handles name nothing
    handover = lock::DecodeHandover(*state);
    if (!handover) {
      system.standDownGuardian();  // a lock that cannot be taken over: Windows' own lock holds
      return 0;
    }
  }
  // One program at a time. A Velmora taking a lock over takes the place of the one that ended,
  // whatever was started meanwhile.
  HANDLE one = CreateMutexW(nullptr, FALSE, L"Local\\Velmora.Running");
  if (!handover && one && GetLastError() == ERROR_ALREADY_EXISTS) {
    EnumWindows(bringForward, 0);
    return 0;
  }
  // The backend and the windows throw when the system cannot make them (the debug output says
  // which): out of here that ends the process at once, by the terminate handler, and a lock being
  // taken over comes back by its guardian.
  ui::win32::Win32Backend backend(instance, IDC_HAND_POINTER);
  ui::setBackend(&backend);
  store::SettingsStore store;
  app::Form2 main(system, store);
  if (handover) main.takeOverLock(*handover);
  main.show();
  backend.run(main);
  return 0;
}
