// The keyboard held while locked: a low-level keyboard hook on a thread of its own that does
// nothing else, so that the hook answers at once whatever the user-interface thread is doing.
// Windows removes a low-level hook that answers too slowly (a second at most on current Windows)
// without telling the program, so the hook is installed again every few seconds, the new one
// before the old one goes. Nothing probes it with keys of its own: they would be input, and land
// in whatever window has the foreground while no hook is there.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

#include "platform/key_guard.h"

namespace platform::win32 {

class KeyboardHold {
 public:
  // How often the hook is installed again while held.
  static constexpr UINT kRenewMs = 3000;

  // Starts the hook's thread and installs the hook; nullptr when it cannot be installed. Called
  // on the user-interface thread, which then runs `takeForeground` (from its message loop) each
  // time the hook swallows a key on its way to another program's window.
  static std::unique_ptr<KeyboardHold> start(std::function<void()> takeForeground);
  // Removes the hook and ends its thread.
  ~KeyboardHold();
  KeyboardHold(const KeyboardHold&) = delete;
  KeyboardHold& operator=(const KeyboardHold&) = delete;

  // Installs the hook again at once.
  void renew();

 private:
  explicit KeyboardHold(std::function<void()> takeForeground) : takeForeground_(std::move(takeForeground)) {}
  static DWORD WINAPI threadMain(void* self);
  static LRESULT CALLBACK hookProc(int code, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK noticeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void run();
  void install();
  bool swallows(const KBDLLHOOKSTRUCT& key);

  // On the user-interface thread.
  std::function<void()> takeForeground_;
  HWND notice_ = nullptr;  // a message-only window that hears the hook's requests
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
  HANDLE started_ = nullptr;  // set once the first installation has been tried
  bool installed_ = false;    // written by the hook's thread before `started_`
  // Between the threads: a request posted and not yet answered, so that keys typed meanwhile do
  // not pile requests up.
  std::atomic<bool> asked_{false};
  // On the hook's thread.
  KeyGuard guard_;
  HHOOK hook_ = nullptr;
};

}  // namespace platform::win32
