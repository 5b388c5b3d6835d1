// Win32Backend's loops: the program's message loop and the modal ones, which hand keys,
// characters and pointer moves to the forms first; the message boxes; and what happens when a
// window is lost or an event handler fails.
#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "ui/form.h"
#include "ui/win32/debug_output.h"
#include "ui/win32/win32_backend.h"
#include "ui/win32/win32_form.h"

namespace ui::win32 {

using ::win32::widen;

namespace {

Shift currentShift() {
  return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
}

}  // namespace

void Win32Backend::messageBox(Form* owner, const std::string& text, const std::string& title) {
  HWND parent = owner && owner->isLoaded() ? reinterpret_cast<HWND>(owner->handle()) : GetActiveWindow();
  ++messageBoxes_;
  MessageBoxW(parent, widen(text).c_str(), widen(title).c_str(), MB_OK);
  --messageBoxes_;
}

bool Win32Backend::modalOver(const Form& form) const {
  if (messageBoxes_ > 0) return true;
  auto mine = std::find(modal_.begin(), modal_.end(), &form);
  return mine == modal_.end() ? !modal_.empty() : mine + 1 != modal_.end();
}

void Win32Backend::lookForLostWindows() {
  lostWindowsPending_ = true;
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);  // the next turn of the loop looks
}

// A window the system destroyed without us (with a parent or owner of another program's) runs
// its unload step as any closed window does.
void Win32Backend::findLostWindows() {
  lostWindowsPending_ = false;
  std::vector<Win32Form*> lost;
  for (auto& [hwnd, peer] : forms_)
    if (!IsWindow(hwnd)) lost.push_back(peer);
  for (Win32Form* peer : lost) peer->forget();
  for (Win32Form* peer : lost) peer->form().raiseDestroyed();
}

// Only a lock holds its window's place: while one does, the machine is locked.
bool Win32Backend::lockIsUp() const {
  return std::any_of(forms_.begin(), forms_.end(), [](const auto& form) { return form.second->holdsPlace(); });
}

// An exception that escaped an event handler is a fault of the program's, and what the handler
// left half done is unknown. It is told in the debug output and the event goes no further. While
// the machine is locked the lock can no longer be trusted to hold: the process ends at once
// (std::terminate; the program's terminate handler ends it without a dialog) and the lock's
// guardian brings the lock back.
void Win32Backend::handlerFailed(const char* where) {
  const bool locked = lockIsUp();
  ::win32::debugLine(::win32::caughtException() + " escaped " + where +
                     (locked ? "; the locked program ends, for its guardian to bring the lock back"
                             : "; the event is dropped"));
  if (locked) std::terminate();
}

bool Win32Backend::preTranslate(MSG& msg) {
  HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  auto it = forms_.find(root);
  if (it == forms_.end()) return false;
  Win32Form* peer = it->second;
  Form& form = peer->form();
  // A window covered by a modal one is disabled: its accelerators must not fire either.
  if (peer->accelerators() && IsWindowEnabled(root) && TranslateAcceleratorW(root, peer->accelerators(), &msg))
    return true;
  Control* target = msg.hwnd == root ? nullptr : peer->controlFor(msg.hwnd);
  if (msg.hwnd != root && !target) return false;  // a window of the system's (a tooltip)
  bool consumed = false;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      consumed = form.raiseKeyDown(target, static_cast<int>(msg.wParam), currentShift());
      break;
    case WM_CHAR: {
      auto unit = static_cast<char16_t>(msg.wParam);
      if (unit >= 0xD800 && unit < 0xDC00) {
        pendingHighSurrogate_ = unit;
        return false;
      }
      char32_t ch = unit;
      if (unit >= 0xDC00 && unit < 0xE000 && pendingHighSurrogate_)
        ch = 0x10000 + ((pendingHighSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
      pendingHighSurrogate_ = 0;
      const char32_t before = ch;
      consumed = form.raiseKeyPress(target, ch);
      if (!consumed && ch != before && ch < 0x10000) msg.wParam = ch;
      break;
    }
    case WM_SYSCHAR:
      consumed = form.raiseSysChar(static_cast<char32_t>(msg.wParam));
      break;
    case WM_MOUSEMOVE:
      form.raiseMouseMove(target, static_cast<float>(GET_X_LPARAM(msg.lParam) * peer->twipsPerPixelX()),
                          static_cast<float>(GET_Y_LPARAM(msg.lParam) * peer->twipsPerPixelY()));
      break;
    default:
      return false;
  }
  // A handler may have closed the window: the message has nobody left to go to.
  return consumed || forms_.find(root) == forms_.end();
}

template <typename Done>
void Win32Backend::pump(Done done) {
  MSG msg;
  while (!done()) {
    BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    // The program ends when its main window closes and never posts WM_QUIT itself. One posted by
    // another program would end it under a lock, so it is dropped.
    if (r == 0) continue;
    if (r < 0) {
      ::win32::debugLine("the message loop cannot read its messages (error " + std::to_string(GetLastError()) + ")");
      return;
    }
    bool handled = false;
    try {
      handled = preTranslate(msg);
    } catch (...) {
      handlerFailed("a key or pointer handler");
      handled = true;
    }
    if (!handled) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (lostWindowsPending_) findLostWindows();
  }
}

void Win32Backend::runModal(Form& form) {
  auto it = forms_.find(reinterpret_cast<HWND>(form.handle()));
  if (it == forms_.end()) return;
  HWND self = it->first;
  for (auto& [hwnd, peer] : forms_)
    if (hwnd != self && IsWindowEnabled(hwnd)) {
      EnableWindow(hwnd, FALSE);
      it->second->disabledByModal.push_back(hwnd);
    }
  Form* owner = form.owner();
  modal_.push_back(&form);
  pump([&] { return !form.isLoaded(); });
  modal_.pop_back();
  if (owner && owner->isLoaded()) SetForegroundWindow(reinterpret_cast<HWND>(owner->handle()));
}

void Win32Backend::run(Form& main) {
  pump([&] { return !main.isLoaded(); });
}

}  // namespace ui::win32
