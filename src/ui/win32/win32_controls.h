// The controls of a Win32Form (labels, pictures, text boxes, check boxes, buttons: child windows
// of the system's classes, subclassed) and its timers.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "ui/backend.h"

namespace ui::win32 {

class Win32Form;

// One control's child window, from the form's load (or the control's realising) to its close.
class Win32Control : public ControlPeer {
 public:
  // Makes the control's window in `form` at the control's place, font, text and state.
  static std::unique_ptr<Win32Control> create(Win32Form& form, Control& control);
  Win32Control(Win32Form& form, Control& control, HWND hwnd);
  ~Win32Control() override;
  Win32Control(const Win32Control&) = delete;
  Win32Control& operator=(const Win32Control&) = delete;

  void setText(const std::string& text) override;
  void setVisible(bool visible) override { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }
  void setEnabled(bool enabled) override { EnableWindow(hwnd_, enabled); }
  void setChecked(bool checked) override;
  void setFocus() override { SetFocus(hwnd_); }
  void setRect(const PixelRect& r) override {
    SetWindowPos(hwnd_, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void setFont(const Font& font, int heightPixels) override;
  void setImage(const Image&) override { InvalidateRect(hwnd_, nullptr, FALSE); }

 private:
  static LRESULT CALLBACK subclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR form);

  Win32Form& form_;
  Control& control_;
  HWND hwnd_;
};

// One timer of a form: a system timer of the form's window, told by its id (WM_TIMER).
class Win32Timer final : public TimerPeer {
 public:
  Win32Timer(Win32Form& form, Timer& timer);
  ~Win32Timer() override;
  Win32Timer(const Win32Timer&) = delete;
  Win32Timer& operator=(const Win32Timer&) = delete;

  void start(int intervalMs) override;
  void stop() override;

 private:
  Win32Form& form_;
  UINT_PTR id_;
};

}  // namespace ui::win32
