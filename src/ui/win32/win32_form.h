// Win32Form: one form's window, a top-level window of the class kFormClass, with its controls,
// timers, menu bar and accelerators. win32_form.cpp makes it, dispatches its messages and tears it
// down; win32_form_place.cpp keeps its size and place (the held place of a lock among them).
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/form.h"
#include "ui/win32/win32_backend.h"

namespace ui::win32 {

// The realised form: the window of one ui::Form from its load to its close.
class Win32Form : public FormPeer {
 public:
  // Makes the window hidden; throws std::runtime_error when the system cannot make it.
  Win32Form(Win32Backend& backend, Form& form, Form* owner);
  ~Win32Form() override;
  Win32Form(const Win32Form&) = delete;
  Win32Form& operator=(const Win32Form&) = delete;

  std::unique_ptr<ControlPeer> createControl(Control& control) override;
  std::unique_ptr<TimerPeer> createTimer(Timer& timer) override;
  void setCaption(const std::string& caption) override { SetWindowTextW(hwnd_, ::win32::widen(caption).c_str()); }
  void setWindowState(WindowState state) override;
  Dpi dpi() const override;
  void resize(PixelSize size, bool clientArea) override;
  void show() override;
  void repaint() override {
    InvalidateRect(hwnd_, nullptr, TRUE);
    UpdateWindow(hwnd_);
  }
  void focusSelf() override { SetFocus(hwnd_); }
  Geometry geometry() const override;
  NativeHandle handle() const override { return reinterpret_cast<NativeHandle>(hwnd_); }
  void holdPlace(bool hold) override;
  bool restorePlace() override;
  bool isEnabled() const override { return IsWindowEnabled(hwnd_) != FALSE; }
  bool restoreEnabled() override;

  Control* controlFor(HWND hwnd) const {
    auto it = controls_.find(hwnd);
    return it == controls_.end() ? nullptr : it->second;
  }
  HWND hwnd() const { return hwnd_; }
  // The system destroyed the window without us; see onNcDestroy.
  void forget();
  HACCEL accelerators() const { return accel_; }
  Form& form() { return form_; }
  Win32Backend& backend() { return backend_; }
  double twipsPerPixelX() const { return twipsPerPixel(form_.dpi().x); }
  double twipsPerPixelY() const { return twipsPerPixel(form_.dpi().y); }
  // Whether the window holds its place (Form::holdPlace): only a lock's does.
  bool holdsPlace() const { return held_; }
  // The tool-tip window of its controls, made for the first control with a tip.
  HWND tooltip();

  // The window procedure of the class kFormClass.
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  // The windows this modal one disabled while it is up; they take input again when it goes.
  std::vector<HWND> disabledByModal;

 private:
  friend class Win32Control;
  friend class Win32Timer;
  friend class OwnMove;

  LRESULT dispatch(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT passOn(UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd_, msg, wp, lp); }
  // One handler per message the window handles.
  LRESULT onNcDestroy(HWND hwnd, WPARAM wp, LPARAM lp);
  LRESULT onClose();
  LRESULT onEndSession(WPARAM wp);
  LRESULT onActivate(WPARAM wp, LPARAM lp);
  LRESULT onSetFocus();
  LRESULT onKillFocus(WPARAM wp);
  LRESULT onCommand(WPARAM wp, LPARAM lp);
  LRESULT onTimer(WPARAM wp);
  LRESULT onEraseBackground(WPARAM wp);
  LRESULT onPaint();
  LRESULT onControlColor(WPARAM wp, LPARAM lp);
  LRESULT onDrawItem(WPARAM wp, LPARAM lp);
  LRESULT onSetCursor(WPARAM wp, LPARAM lp);
  LRESULT onDpiChanged(WPARAM wp, LPARAM lp);
  LRESULT onSysCommand(WPARAM wp, LPARAM lp);
  LRESULT onWindowPosChanging(WPARAM wp, LPARAM lp);
  LRESULT onAppCommand(WPARAM wp, LPARAM lp);
  LRESULT onPowerBroadcast(WPARAM wp);
  LRESULT onSessionChange();

  void buildMenu();
  void setIcons(Dpi dpi);
  void paintLines(HDC dc);
  // The place (win32_form_place.cpp).
  bool isTopLevel() const { return GetAncestor(hwnd_, GA_PARENT) == GetDesktopWindow(); }
  void holdBack(WINDOWPOS& pos) const;
  void takeBack();
  bool keepOnMonitor();
  HBRUSH backBrush() const { return backBrush_.get() ? backBrush_.get() : GetSysColorBrush(COLOR_BTNFACE); }
  COLORREF backColor() const {
    return form_.design().backColor ? toColorRef(*form_.design().backColor) : GetSysColor(COLOR_BTNFACE);
  }

  Win32Backend& backend_;
  Form& form_;
  HWND owner_ = nullptr;
  HWND hwnd_ = nullptr;
  HWND tooltip_ = nullptr;
  HACCEL accel_ = nullptr;
  ::win32::GdiObject<HBRUSH> backBrush_;
  std::map<HWND, Control*> controls_;
  std::map<UINT_PTR, Timer*> timers_;
  UINT_PTR nextTimerId_ = 1;
  int nextControlId_ = 100;  // the first control's id
  bool placed_ = false;
  bool held_ = false;
  bool heldKnown_ = false;  // held and shown: heldPlace_ is where the window stays
  RECT heldPlace_{};
  bool heldTopmost_ = false;
  int ownMoves_ = 0;  // the window's own moves and sizes under way
};

// The window's own moves and sizes (its start-up place, its layout at a DPI) are never held back:
// they give it its held place.
class OwnMove {
 public:
  explicit OwnMove(Win32Form& form) : form_(form) { ++form_.ownMoves_; }
  ~OwnMove() {
    if (--form_.ownMoves_ == 0 && form_.heldKnown_) GetWindowRect(form_.hwnd_, &form_.heldPlace_);
  }
  OwnMove(const OwnMove&) = delete;
  OwnMove& operator=(const OwnMove&) = delete;

 private:
  Win32Form& form_;
};

}  // namespace ui::win32
