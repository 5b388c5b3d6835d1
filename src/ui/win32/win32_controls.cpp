// The controls of a Win32Form: their making, their subclass, and the form's timers.
#include "ui/win32/win32_controls.h"

#include <commctrl.h>
#include <windowsx.h>

#include "ui/controls.h"
#include "ui/win32/debug_output.h"
#include "ui/win32/system_calls.h"
#include "ui/win32/win32_form.h"

namespace ui::win32 {

using ::win32::widen;
using ::win32::windowText;

namespace {

// The pair of subclassProc and this id installs the subclass in create and removes it at
// WM_NCDESTROY.
constexpr UINT_PTR kSubclassId = 1;

}  // namespace

// The work runs in this order: style by kind, the window with the form's next control id, raising
// it above earlier siblings, font, text-box mask and limit, check state, tooltip, subclass. The
// Win32Control made at the end enters the control in the form's map.
std::unique_ptr<Win32Control> Win32Control::create(Win32Form& form, Control& c) {
  const CommonControls& common = commonControls();
  const PixelRect r = c.pixelRect();
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (c.visible() ? WS_VISIBLE : 0) | (c.enabled() ? 0 : WS_DISABLED);
  DWORD ex = 0;
  const wchar_t* cls = L"STATIC";
  std::string text = c.text();
  switch (c.kind()) {
    case ControlKind::Label:
      // SS_NOTIFY gives the label its own hit test: moves over it are the label's, not the form's.
      style |= SS_LEFT | SS_NOTIFY | SS_NOPREFIX;
      break;
    case ControlKind::Picture:
      style |= SS_OWNERDRAW | SS_NOTIFY;
      if (c.style().border) ex |= WS_EX_CLIENTEDGE;  // the picture is drawn inside the edge
      // A picture's window text is its style name, not the control's text.
      text = c.style().name;
      break;
    case ControlKind::TextBox: {
      auto& box = static_cast<TextBox&>(c);
      cls = L"EDIT";
      style |= WS_TABSTOP | ES_AUTOHSCROLL | (box.isPassword() ? ES_PASSWORD : 0);
      ex |= WS_EX_CLIENTEDGE;
      break;
    }
    case ControlKind::CheckBox:
      cls = L"BUTTON";
      style |= WS_TABSTOP | BS_AUTOCHECKBOX;
      break;
    case ControlKind::Button:
      cls = L"BUTTON";
      style |= WS_TABSTOP | (static_cast<Button&>(c).isDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      break;
  }
  // The id is post-incremented, so each control of the form gets its own.
  HWND h = CreateWindowExW(ex, cls, widen(text).c_str(), style, r.left, r.top, r.width, r.height, form.hwnd_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(form.nextControlId_++)),
                           form.backend_.instance(), nullptr);
  if (!h) ::win32::debugLine("the control " + c.style().name + " of \"" + form.form_.caption() + "\" could not be made");
  // A control declared later lies above the earlier ones where they overlap.
  SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The font belongs to the Resources cache, shared by every control using the same face, height,
  // charset and weight. FALSE skips a redraw, since the window is only just made.
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(form.backend_.resources().font(c.font(), c.fontPixels())),
               FALSE);
  if (c.kind() == ControlKind::TextBox) {
    auto& box = static_cast<TextBox&>(c);
    if (box.isPassword()) SendMessageW(h, EM_SETPASSWORDCHAR, L'*', 0);
    // A maxLength of zero or less leaves the edit's default limit.
    if (box.maxLength() > 0) SendMessageW(h, EM_SETLIMITTEXT, static_cast<WPARAM>(box.maxLength()), 0);
  }
  // Only a CheckBox gets a check state; dynamic_cast yields null for the other kinds.
  if (auto* box = dynamic_cast<CheckBox*>(&c)) Button_SetCheck(h, box->checked() ? BST_CHECKED : BST_UNCHECKED);
  if (!c.style().tooltip.empty()) {
    HWND tooltip = form.tooltip();
    std::wstring tip = widen(c.style().tooltip);
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // TTF_IDISHWND makes uId the control's own window. TTF_SUBCLASS lets the tooltip watch that
    // window's mouse messages itself.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = form.hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(h);
    ti.lpszText = tip.data();
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  // Without comctl32's subclass call the control still works, but focus changes go unreported and
  // its mask and limit can be changed.
  if (common.setWindowSubclass)
    common.setWindowSubclass(h, subclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(&form));
  return std::make_unique<Win32Control>(form, c, h);
}

Win32Control::Win32Control(Win32Form& form, Control& control, HWND hwnd) : form_(form), control_(control), hwnd_(hwnd) {
  // The map lets subclassProc and the form find the Control behind a window handle.
  form_.controls_[hwnd_] = &control_;
}

Win32Control::~Win32Control() {
  // The entry is erased before DestroyWindow, so messages sent during destruction find no control
  // for this window.
  form_.controls_.erase(hwnd_);
  DestroyWindow(hwnd_);
}

void Win32Control::setText(const std::string& text) {
  std::wstring w = widen(text);
  // The call is skipped when the text is already the same, so an unchanged edit gets no
  // SetWindowTextW and its change notification.
  if (windowText(hwnd_) != w) SetWindowTextW(hwnd_, w.c_str());
}

void Win32Control::setChecked(bool checked) { Button_SetCheck(hwnd_, checked ? BST_CHECKED : BST_UNCHECKED); }

void Win32Control::setFont(const Font& font, int heightPixels) {
  // TRUE redraws at once in the new font, unlike the first setting in create.
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(form_.backend_.resources().font(font, heightPixels)), TRUE);
}

// Every control's messages pass here first: what the form needs to hear of them, and what no
// other program may change.
LRESULT CALLBACK Win32Control::subclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR form) {
  auto* self = reinterpret_cast<Win32Form*>(form);
  // A text box keeps the mask and the limit it was made with, whatever another program sends it.
  if (msg == EM_SETPASSWORDCHAR || msg == EM_SETLIMITTEXT) {
    // For example, if another program sends EM_SETPASSWORDCHAR 0 to a password box, wp becomes
    // '*'. EM_SETLIMITTEXT 10 becomes the box's own maxLength, and a maxLength of 0 then sets the
    // edit's default maximum.
    if (auto* box = dynamic_cast<TextBox*>(self->controlFor(hwnd))) {
      if (msg == EM_SETPASSWORDCHAR) wp = box->isPassword() ? L'*' : 0;
      else wp = static_cast<WPARAM>(box->maxLength());
    }
  }
  // The control handles the message first, so a focus handler sees focus already moved.
  LRESULT result = commonControls().defSubclassProc(hwnd, msg, wp, lp);
  if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS) {
    if (Control* c = self->controlFor(hwnd)) {
      Win32Backend& backend = self->backend();  // the handler may close the form and destroy `self`
      try {
        self->form().raiseFocus(c, msg == WM_SETFOCUS);
      } catch (...) {
        backend.handlerFailed(msg == WM_SETFOCUS ? "a control's focus handler" : "a control's focus-lost handler");
      }
    }
  } else if (msg == WM_NCDESTROY) {
    // WM_NCDESTROY is the window's last message, so the subclass is removed with it.
    commonControls().removeWindowSubclass(hwnd, subclassProc, kSubclassId);
  }
  return result;
}

// Timer ids come from the form's own counter. WM_TIMER carries the id, and the timers_ map turns
// it back into the Timer.
Win32Timer::Win32Timer(Win32Form& form, Timer& timer) : form_(form), id_(form.nextTimerId_++) {
  form_.timers_[id_] = &timer;
}

// The timer is stopped first, so no WM_TIMER arrives for an id no longer in the map.
Win32Timer::~Win32Timer() {
  stop();
  form_.timers_.erase(id_);
}

void Win32Timer::start(int intervalMs) {
  // SetTimer with an id the window already has replaces that timer, so starting a running timer
  // restarts it at the new interval.
  if (!SetTimer(form_.hwnd_, id_, static_cast<UINT>(intervalMs), nullptr))
    ::win32::debugLine("a timer of \"" + form_.form_.caption() + "\" could not be started");
}

// KillTimer on a timer that is not running only returns failure, which is ignored here.
void Win32Timer::stop() { KillTimer(form_.hwnd_, id_); }

}  // namespace ui::win32
