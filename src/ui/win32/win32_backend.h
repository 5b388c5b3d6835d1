// The Win32 backend: the program's window classes, its resources, the message loop and the modal
// loops (message_loop.cpp). Its windows: Win32Form (win32_form.h) with its controls and timers
// (win32_controls.h), and the covers of a full-screen lock (win32_cover.h).
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/win32/resources.h"
#include "ui/win32/wide.h"

namespace ui::win32 {

class Win32Form;

// The window class of every form, and that of the covers of a full-screen lock.
inline constexpr wchar_t kFormClass[] = L"VelmoraForm";
inline constexpr wchar_t kCoverClass[] = L"VelmoraCover";

inline COLORREF toColorRef(Color c) { return RGB(c.r, c.g, c.b); }

// The backend the program's windows run on: one per program, made at start-up, before any window.
class Win32Backend : public Backend {
 public:
  // Registers the window classes; throws std::runtime_error when they cannot be registered.
  // `handCursorId` names the program's own hand pointer among its resources.
  Win32Backend(HINSTANCE instance, int handCursorId);
  ~Win32Backend() override;

  std::unique_ptr<FormPeer> createForm(Form& form, Form* owner) override;
  std::unique_ptr<CoverPeer> createCover(const PixelRect& rect, Color color, const Form& form) override;
  void runModal(Form& form) override;
  void run(Form& main) override;
  void messageBox(Form* owner, const std::string& text, const std::string& title) override;
  Dpi systemDpi() const override { return systemDpi_; }
  PixelSize screenSize() const override;

  HINSTANCE instance() const { return instance_; }
  Resources& resources() { return resources_; }
  // Whether a modal window of the program (a message box, a modal form opened after `form`) is up over it.
  bool modalOver(const Form& form) const;
  // A window of ours got WM_NCDESTROY from outside our own destruction: the loop looks for
  // windows the system took down.
  void lookForLostWindows();
  // Inside a catch: an exception escaped the event handler of `where`; see message_loop.cpp.
  void handlerFailed(const char* where);

 private:
  friend class Win32Form;
  template <typename Done>
  void pump(Done done);
  bool preTranslate(MSG& msg);
  void findLostWindows();
  bool lockIsUp() const;

  HINSTANCE instance_;
  Dpi systemDpi_;
  Resources resources_;
  std::map<HWND, Win32Form*> forms_;
  char16_t pendingHighSurrogate_ = 0;
  int destroying_ = 0;  // DestroyWindow calls of ours under way
  std::vector<Form*> modal_;  // the modal loops under way, innermost last
  int messageBoxes_ = 0;
  bool lostWindowsPending_ = false;
};

}  // namespace ui::win32
