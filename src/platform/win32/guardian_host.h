// The guardian's host on Windows: the locker's process handle and the stand-down event to wait on,
// a hidden top-level window for the end of the session, the lock's record.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>

#include "platform/guardian_host.h"
#include "platform/roles.h"
#include "platform/win32/lock_record.h"

namespace platform::win32 {

class Win32GuardianHost : public GuardianHost {
 public:
  // The guardian of the lock its inherited handles make up; nothing when they make up no lock of
  // ours (a guardian started by hand refers to nothing).
  static std::unique_ptr<Win32GuardianHost> attach(HINSTANCE instance, const RoleHandles& handed);
  ~Win32GuardianHost() override;

  std::int64_t tickMs() override;
  GuardianWake wait(std::int64_t timeoutMs) override;
  Answer pingLockWindow() override;
  bool terminateLocker() override;
  bool relaunchLocker() override;
  bool lockWorkStation() override;
  int relaunchStep() override { return record_.relaunchStep(); }
  void setRelaunchStep(int step) override { record_.setRelaunchStep(step); }
  void log(const std::string& line) override;

 private:
  Win32GuardianHost(LockRecord record, Handle locker, Handle standDown);
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wp, LPARAM lp);

  LockRecord record_;
  Handle locker_;
  DWORD lockerPid_ = 0;
  Handle standDown_;
  HWND window_ = nullptr;
  std::deque<GuardianWake::Kind> sessionNews_;  // told by the window, waiting to be handed out
};

}  // namespace platform::win32
