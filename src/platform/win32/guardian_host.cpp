/*
 * Runs the Windows side of the lock's guardian. attach checks the handles this process inherited
 * against the shared lock record, then makes a hidden window whose procedure turns session-end
 * messages into queued wakes. wait pumps messages and hands out that queued news first, then
 * blocks on the stand-down event, the locker's process and new messages until its deadline. When
 * the locker ends, relaunchLocker starts a replacement through a launcher and takes the new
 * process's handle from the launcher's exit code.
 */
#include "platform/win32/guardian_host.h"

#include <limits>
#include <string>

#include "ui/win32/wide.h"

namespace platform::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"VelmoraGuardian";
constexpr DWORD kPingTimeoutMs = 1000;
constexpr DWORD kLaunchTimeoutMs = 30'000;

}  // namespace

Win32GuardianHost::Win32GuardianHost(LockRecord record, Handle locker, Handle standDown)
    : record_(std::move(record)), locker_(std::move(locker)), standDown_(std::move(standDown)) {
  // Cached so that pingLockWindow can compare the lock window's owner with it; zero when the
  // handle names no process.
  lockerPid_ = GetProcessId(locker_.get());
}

std::unique_ptr<Win32GuardianHost> Win32GuardianHost::attach(HINSTANCE instance, const RoleHandles& handed) {
  auto record = LockRecord::open(HandleOf(handed.record), handed.nonce);
  if (!record) return nullptr;
  Handle locker(HandleOf(handed.peer));
  Handle standDown(HandleOf(handed.standDown));
  const DWORD lockerPid = GetProcessId(locker.get());
  // WAIT_FAILED on a zero-time wait means the stand-down value names nothing waitable.
  if (!lockerPid || lockerPid != record->lockerPid() || WaitForSingleObject(standDown.get(), 0) == WAIT_FAILED) {
    // Released, not closed: a value that failed the checks may name another handle of this
    // process, and closing it would take it from its owner.
    locker.release();
    standDown.release();
    return nullptr;
  }
  // A locker that takes over compares its peer handle's process id with this.
  record->setGuardianPid(GetCurrentProcessId());
  std::unique_ptr<Win32GuardianHost> host(new Win32GuardianHost(std::move(*record), std::move(locker), std::move(standDown)));

  // A hidden top-level window: the end of the session is told to top-level windows only, not to
  // message-only ones, and a sign-out must never look like a locker that was ended.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);
  // host.get() arrives as lpCreateParams and is stored at WM_NCCREATE; the zero-size popup is
  // never shown.
  host->window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"Velmora", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  instance, host.get());
  return host;
}

Win32GuardianHost::~Win32GuardianHost() {
  if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK Win32GuardianHost::windowProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
  // Messages before WM_NCCREATE find no pointer stored, hence the null checks below.
  auto* self = reinterpret_cast<Win32GuardianHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_QUERYENDSESSION:
      // Agreeing at once; the guardian learns of it from its next wait.
      if (self) self->sessionNews_.push_back(GuardianWake::SessionEnding);
      return TRUE;
    case WM_ENDSESSION:
      // Any program may send this message; only a session that is really ending ends the guardian.
      if (self && (!wp || GetSystemMetrics(SM_SHUTTINGDOWN)))
        self->sessionNews_.push_back(wp ? GuardianWake::SessionEnded : GuardianWake::SessionEndCancelled);
      return 0;
    case WM_NCDESTROY:
      // Late messages then find no host that may already be gone.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wp, lp);
}

std::int64_t Win32GuardianHost::tickMs() { return static_cast<std::int64_t>(GetTickCount64()); }

GuardianWake Win32GuardianHost::wait(std::int64_t timeoutMs) {
  // A timeout at or above the DWORD maximum means no deadline; 500 ms at tick 10000 gives a
  // deadline of 10500.
  const ULONGLONG deadline =
      timeoutMs >= std::numeric_limits<DWORD>::max() ? std::numeric_limits<ULONGLONG>::max() : GetTickCount64() + timeoutMs;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (!sessionNews_.empty()) {
      const GuardianWake::Kind news = sessionNews_.front();
      sessionNews_.pop_front();
      return {news};
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return {GuardianWake::TimedOut};
    // The remainder never exceeds timeoutMs, which is below INFINITE, so a finite wait is never
    // mistaken for an endless one.
    const DWORD waitMs = deadline == std::numeric_limits<ULONGLONG>::max() ? INFINITE : static_cast<DWORD>(deadline - now);
    const HANDLE handles[] = {standDown_.get(), locker_.get()};
    // Once the locker has ended, only the event is watched.
    const DWORD count = locker_ ? 2 : 1;
    const DWORD woken = MsgWaitForMultipleObjectsEx(count, handles, waitMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0) return {GuardianWake::StoodDown};
    // With one handle, WAIT_OBJECT_0 + 1 means a message has come; the locker_ test keeps it from
    // being read as the locker ending.
    if (woken == WAIT_OBJECT_0 + 1 && locker_) {
      DWORD code = 0;
      GetExitCodeProcess(locker_.get(), &code);
      // With the handle gone and the pid zero, terminateLocker fails and pingLockWindow answers
      // NoWindow.
      locker_.reset();
      lockerPid_ = 0;
      return {GuardianWake::LockerEnded, code};
    }
    if (woken == WAIT_TIMEOUT) return {GuardianWake::TimedOut};
    if (woken == WAIT_FAILED) {
      // Nothing left to wait on: a guardian that cannot watch ends rather than spin.
      log("cannot wait, error " + std::to_string(GetLastError()));
      return {GuardianWake::StoodDown};
    }
  }
}

// Only a window of the locker counts: the record holds a handle value that another process's
// window could take once the lock window is gone.
Answer Win32GuardianHost::pingLockWindow() {
  const HWND window = record_.lockWindow();
  DWORD owner = 0;
  if (!window || !lockerPid_ || !GetWindowThreadProcessId(window, &owner) || owner != lockerPid_) return Answer::NoWindow;
  DWORD_PTR result = 0;
  // SMTO_ABORTIFHUNG gives up at once on a thread the system deems hung; otherwise the wait lasts
  // up to a second.
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, kPingTimeoutMs, &result)
             ? Answer::Answered
             : Answer::NoAnswer;
}

bool Win32GuardianHost::terminateLocker() { return locker_ && TerminateProcess(locker_.get(), 1); }

bool Win32GuardianHost::relaunchLocker() {
  record_.setLockWindow(nullptr);  // the window of the locker that ended is no one's to ping
  locker_.reset();
  lockerPid_ = 0;
  const Handle launcher = StartOutsideTree(Role::TakeOver, record_, standDown_.get());
  if (!launcher) return false;
  // A launcher still running after 30 seconds is ended, and the relaunch counts as failed.
  if (WaitForSingleObject(launcher.get(), kLaunchTimeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(launcher.get(), 0);
    return false;
  }
  // The launcher's exit code is the handle value it put into this process's table; Launched
  // rejects zero and crash codes.
  locker_ = Launched(launcher.get());
  lockerPid_ = GetProcessId(locker_.get());
  return static_cast<bool>(locker_);
}

bool Win32GuardianHost::lockWorkStation() {
  if (LockWorkStation()) {
    log("LockWorkStation: done");
    return true;
  }
  log("LockWorkStation: failed, error " + std::to_string(GetLastError()));
  return false;
}

void Win32GuardianHost::log(const std::string& line) {
  OutputDebugStringW(::win32::widen("Velmora guardian: " + line + "\n").c_str());
}

}  // namespace platform::win32
