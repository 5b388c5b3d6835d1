#include "platform/win32/keyboard_hold.h"

#include <exception>
#include <string>

#include "ui/win32/debug_output.h"

namespace platform::win32 {

namespace {

constexpr UINT kRenew = WM_APP + 1;           // to the hook's thread
constexpr UINT kTakeForeground = WM_APP + 2;  // to the notice window
constexpr wchar_t kNoticeClass[] = L"VelmoraKeyboardNotice";

// A low-level hook's procedure is told nothing of its owner: it runs on the thread that installed
// it, whose hold this is.
thread_local KeyboardHold* holdOfThisThread = nullptr;

bool isDown(int key) { return GetAsyncKeyState(key) < 0; }

// The modifier keys as the system knows them. Wine may know Alt only by its generic code and
// never sets LLKHF_ALTDOWN; an Alt of no known side counts as the left one.
Modifiers systemModifiers() {
  Modifiers held;
  held.shift = isDown(VK_SHIFT);
  held.ctrl = isDown(VK_CONTROL);
  held.rightAlt = isDown(VK_RMENU);
  held.leftAlt = isDown(VK_LMENU) || (!held.rightAlt && isDown(VK_MENU));
  held.win = isDown(VK_LWIN) || isDown(VK_RWIN);
  return held;
}

bool ownForeground() {
  DWORD process = 0;
  if (const HWND foreground = GetForegroundWindow()) GetWindowThreadProcessId(foreground, &process);
  return process == GetCurrentProcessId();
}

// Whether the key types a character with AltGr (and Shift, when held) on the keyboard layout of
// the foreground window.
bool typesWithAltGr(int key, bool shift) {
  const HWND foreground = GetForegroundWindow();
  const HKL layout = GetKeyboardLayout(foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0);
  BYTE state[256] = {};
  state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_MENU] = state[VK_RMENU] = 0x80;
  if (shift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
  // Windows 10 (1607) on: asking leaves no dead key behind in the keyboard state.
  constexpr UINT kKeepKeyboardState = 0x4;
  wchar_t typed[8] = {};
  const UINT vk = static_cast<UINT>(key);
  const int n = ToUnicodeEx(vk, MapVirtualKeyExW(vk, MAPVK_VK_TO_VSC, layout), state, typed, 8, kKeepKeyboardState,
                            layout);
  return n < 0 || (n > 0 && typed[0] >= 0x20);  // a dead key types with the next one
}

}  // namespace

std::unique_ptr<KeyboardHold> KeyboardHold::start(std::function<void()> takeForeground) {
  // The caller tells the user that the keyboard cannot be held; the debug output says why.
  const auto fail = [](const char* what) {
    ::win32::debugLine(std::string("the keyboard cannot be held: ") + what + " (error " +
                       std::to_string(GetLastError()) + ")");
    return nullptr;
  };
  static const ATOM noticeClass = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = noticeProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kNoticeClass;
    return RegisterClassW(&wc);
  }();
  if (!noticeClass) return fail("its window class could not be registered");
  std::unique_ptr<KeyboardHold> hold(new KeyboardHold(std::move(takeForeground)));
  hold->notice_ = CreateWindowExW(0, kNoticeClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
  hold->started_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!hold->notice_ || !hold->started_) return fail("its notice window could not be made");
  SetWindowLongPtrW(hold->notice_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hold.get()));
  hold->thread_ = CreateThread(nullptr, 0, threadMain, hold.get(), 0, &hold->threadId_);
  if (!hold->thread_) return fail("its thread could not be started");
  WaitForSingleObject(hold->started_, INFINITE);
  if (!hold->installed_) return fail("the hook could not be installed");  // the thread has ended
  return hold;
}

KeyboardHold::~KeyboardHold() {
  if (thread_) {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  if (started_) CloseHandle(started_);
  if (notice_) DestroyWindow(notice_);  // a request still on its way goes with it
}

void KeyboardHold::renew() { PostThreadMessageW(threadId_, kRenew, 0, 0); }

DWORD WINAPI KeyboardHold::threadMain(void* self) {
  static_cast<KeyboardHold*>(self)->run();
  return 0;
}

void KeyboardHold::run() {
  MSG msg;
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the queue, before anyone posts to it
  holdOfThisThread = this;
  install();
  installed_ = hook_ != nullptr;
  SetEvent(started_);
  if (!installed_) return;
  const UINT_PTR timer = SetTimer(nullptr, 0, kRenewMs, nullptr);
  // The hook's calls come in while this thread waits for messages; the only messages are the
  // renewals and the end.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    if (msg.message == WM_TIMER || msg.message == kRenew) install();
  KillTimer(nullptr, timer);
  UnhookWindowsHookEx(hook_);
  holdOfThisThread = nullptr;
}

void KeyboardHold::install() {
  const HHOOK fresh = SetWindowsHookExW(WH_KEYBOARD_LL, hookProc, GetModuleHandleW(nullptr), 0);
  if (!fresh) return;  // the old one stays; the next round tries again
  if (hook_) UnhookWindowsHookEx(hook_);
  hook_ = fresh;
  guard_.forgetModifiers();
}

LRESULT CALLBACK KeyboardHold::hookProc(int code, WPARAM wp, LPARAM lp) {
  KeyboardHold* hold = holdOfThisThread;
  if (code == HC_ACTION && hold && hold->swallows(*reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp))) return 1;
  return CallNextHookEx(nullptr, code, wp, lp);
}

// Decides and returns at once: no waiting, no I/O.
bool KeyboardHold::swallows(const KBDLLHOOKSTRUCT& key) {
  const Modifiers held = systemModifiers();
  const KeyEvent event{static_cast<int>(key.vkCode), (key.flags & LLKHF_UP) != 0, (key.flags & LLKHF_EXTENDED) != 0};
  const KeyVerdict verdict =
      guard_.decide(event, held, ownForeground(), [&](int vk) { return typesWithAltGr(vk, held.shift); });
  if (verdict.takeForeground && !asked_.exchange(true) && !PostMessageW(notice_, kTakeForeground, 0, 0))
    asked_ = false;  // not on its way: the next key asks again
  return verdict.swallow;
}

LRESULT CALLBACK KeyboardHold::noticeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != kTakeForeground) return DefWindowProcW(hwnd, msg, wp, lp);
  if (auto* hold = reinterpret_cast<KeyboardHold*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
    hold->asked_ = false;
    try {
      if (hold->takeForeground_) hold->takeForeground_();
    } catch (...) {
      // The keyboard is held only while the machine is locked, and the lock failed to take the
      // foreground back: it can no longer be trusted to hold. The process ends at once
      // (std::terminate; the program's terminate handler shows no dialog) and the lock's
      // guardian brings the lock back. No exception crosses the window procedure.
      ::win32::debugLine(::win32::caughtException() +
                         " escaped the lock taking the foreground back; the locked program ends, for its guardian "
                         "to bring the lock back");
      std::terminate();
    }
  }
  return 0;
}

}  // namespace platform::win32
