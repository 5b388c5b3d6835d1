// Win32Form's window: its making, its window procedure, which only dispatches, one handler per
// message, and its teardown (onNcDestroy).
#include "ui/win32/win32_form.h"

#include <windowsx.h>
#include <wtsapi32.h>

#include <cstdio>
#include <cwchar>
#include <stdexcept>

#include "ui/controls.h"
#include "ui/win32/debug_output.h"
#include "ui/win32/system_calls.h"
#include "ui/win32/win32_controls.h"

namespace ui::win32 {

using ::win32::GdiObject;
using ::win32::narrow;
using ::win32::widen;
using ::win32::windowText;

namespace {

// Whether `window` is a form of this program: a message box of ours is not, nor is a window of
// another program. A form being destroyed still counts (the activation passes to its owner then).
bool isForm(HWND window) {
  DWORD process = 0;
  if (!window || !GetWindowThreadProcessId(window, &process) || process != GetCurrentProcessId()) return false;
  wchar_t cls[64];
  return GetClassNameW(window, cls, 64) && wcscmp(cls, kFormClass) == 0;
}

}  // namespace

Win32Form::Win32Form(Win32Backend& backend, Form& form, Form* owner) : backend_(backend), form_(form) {
  const FormDesign& d = form.design();
  if (owner && owner->isLoaded()) owner_ = reinterpret_cast<HWND>(owner->handle());
  DWORD style = WS_CLIPCHILDREN;
  DWORD ex = WS_EX_CONTROLPARENT;
  switch (d.border) {
    case Border::None: style |= WS_POPUP; break;
    case Border::FixedSingle: style |= WS_CAPTION; break;
    case Border::FixedDialog: style |= WS_CAPTION; ex |= WS_EX_DLGMODALFRAME; break;
  }
  if (d.border != Border::None && d.controlBox) {
    style |= WS_SYSMENU;
    if (d.minButton) style |= WS_MINIMIZEBOX;
    if (d.maxButton) style |= WS_MAXIMIZEBOX;
  }
  if (!d.showInTaskbar && !owner_) ex |= WS_EX_TOOLWINDOW;
  if (d.showInTaskbar && !owner_) ex |= WS_EX_APPWINDOW;
  if (d.backColor) backBrush_ = GdiObject<HBRUSH>(CreateSolidBrush(toColorRef(*d.backColor)));

  // Sized by the form once it knows the window's DPI. WM_NCCREATE binds the window to this object.
  if (!CreateWindowExW(ex, kFormClass, widen(form.caption()).c_str(), style, 0, 0, 0, 0, owner_, nullptr,
                       backend.instance(), this)) {
    const std::string failure =
        "the window \"" + form.caption() + "\" could not be made (error " + std::to_string(GetLastError()) + ")";
    ::win32::debugLine(failure);
    throw std::runtime_error(failure);
  }
  backend_.forms_[hwnd_] = this;
  // Session switches come as WM_WTSSESSION_CHANGE only to windows that ask for them.
  WTSRegisterSessionNotification(hwnd_, NOTIFY_FOR_THIS_SESSION);
  setIcons(dpi());
  buildMenu();
}

void Win32Form::setIcons(Dpi dpi) {
  const std::optional<Image>& icon = form_.design().icon;
  if (!icon) return;
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(backend_.resources().icon(icon->id, systemMetric(SM_CXICON, dpi))));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(backend_.resources().icon(icon->id, systemMetric(SM_CXSMICON, dpi))));
}

void Win32Form::buildMenu() {
  if (form_.menus().empty()) return;
  HMENU bar = CreateMenu();
  std::vector<ACCEL> accels;
  for (Menu* m : form_.menus()) {
    HMENU popup = CreatePopupMenu();
    for (MenuItem* item : m->items()) {
      if (item->isSeparator()) {
        AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      std::string caption = item->caption();
      if (item->shortcut().keyCode) {
        caption += item->shortcut().ctrl ? "\tCtrl+" : "\t";
        caption += static_cast<char>(item->shortcut().keyCode);
        accels.push_back({static_cast<BYTE>(FVIRTKEY | (item->shortcut().ctrl ? FCONTROL : 0)),
                          static_cast<WORD>(item->shortcut().keyCode), static_cast<WORD>(item->commandId())});
      }
      AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(item->commandId()), widen(caption).c_str());
    }
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), widen(m->caption()).c_str());
  }
  SetMenu(hwnd_, bar);
  if (!accels.empty()) accel_ = CreateAcceleratorTableW(accels.data(), static_cast<int>(accels.size()));
}

std::unique_ptr<ControlPeer> Win32Form::createControl(Control& control) { return Win32Control::create(*this, control); }

std::unique_ptr<TimerPeer> Win32Form::createTimer(Timer& timer) { return std::make_unique<Win32Timer>(*this, timer); }

HWND Win32Form::tooltip() {
  if (!tooltip_) {
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, backend_.instance(),
                               nullptr);
    if (!tooltip_) ::win32::debugLine("the tool tips of \"" + form_.caption() + "\" could not be made");
  }
  return tooltip_;
}

bool Win32Form::restoreEnabled() {
  if (IsWindowEnabled(hwnd_) || backend_.modalOver(form_)) return false;
  EnableWindow(hwnd_, TRUE);
  return true;
}

void Win32Form::paintLines(HDC dc) {
  for (Line* line : form_.lines()) {
    COLORREF color = line->color ? toColorRef(*line->color) : GetSysColor(COLOR_WINDOWTEXT);
    GdiObject<HPEN> pen(CreatePen(PS_SOLID, line->widthPixels, color));
    HGDIOBJ old = SelectObject(dc, pen.get());
    const Dpi dpi = form_.dpi();
    MoveToEx(dc, toPixels(line->x1, dpi.x), toPixels(line->y1, dpi.y), nullptr);
    LineTo(dc, toPixels(line->x2, dpi.x), toPixels(line->y2, dpi.y));
    SelectObject(dc, old);
  }
}

// --- Teardown

// Our own close: Form::close destroys this object, which takes the window down. The window is
// unbound first, so that its last messages (WM_DESTROY, WM_NCDESTROY) find no object and go to
// DefWindowProc; the windows it owns are bound still and come to onNcDestroy.
Win32Form::~Win32Form() {
  // Give the input back to the windows this modal one disabled before it goes, so that the
  // system activates our owner rather than another program.
  for (HWND h : disabledByModal)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  if (accel_) DestroyAcceleratorTable(accel_);
  backend_.forms_.erase(hwnd_);
  if (hwnd_) {
    HWND h = hwnd_;
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    WTSUnRegisterSessionNotification(h);
    ++backend_.destroying_;
    DestroyWindow(h);
    --backend_.destroying_;
  }
}

void Win32Form::forget() {
  WTSUnRegisterSessionNotification(hwnd_);
  backend_.forms_.erase(hwnd_);
  hwnd_ = nullptr;
}

// WM_NCDESTROY reaches a window still bound to its object in three ways:
//  - the system destroys it inside our own destruction of its owner (~Win32Form of the owner, see
//    above): it is unbound here, its session notices are given back and the backend forgets it,
//    then the form runs its unload step (raiseDestroyed), which destroys this object with its
//    controls and timers. Nothing touches the object after that: the window goes on to
//    DefWindowProc by its handle;
//  - a parent or owner of another program's takes it down, outside any destruction of ours;
//  - another program sends or posts the message, and the window lives on.
// The last two cannot be told apart yet: the backend looks once the message has been handled
// (Win32Backend::findLostWindows) and a window that is gone is forgotten (forget: its handle is
// all that is left, to give its session notices back) and unloaded as any closed window is.
// The controls' own WM_NCDESTROY removes their subclass (win32_controls.cpp).
LRESULT Win32Form::onNcDestroy(HWND hwnd, WPARAM wp, LPARAM lp) {
  if (!backend_.destroying_ || InSendMessage()) {
    backend_.lookForLostWindows();
    return 0;
  }
  WTSUnRegisterSessionNotification(hwnd);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  backend_.forms_.erase(hwnd);
  hwnd_ = nullptr;
  form_.raiseDestroyed();
  return DefWindowProcW(hwnd, WM_NCDESTROY, wp, lp);
}

// --- The window procedure

LRESULT CALLBACK Win32Form::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<Win32Form*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  Win32Backend& backend = self->backend_;  // a handler may close the form and destroy `self`
  try {
    return msg == WM_NCDESTROY ? self->onNcDestroy(hwnd, wp, lp) : self->dispatch(msg, wp, lp);
  } catch (...) {
    // No exception crosses the window procedure into the system's code.
    char where[64];
    std::snprintf(where, sizeof where, "the handler of message 0x%04X of a window", msg);
    backend.handlerFailed(where);
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

LRESULT Win32Form::dispatch(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE: return onClose();
    case WM_QUERYENDSESSION: return TRUE;  // the session may end: WM_ENDSESSION closes us
    case WM_ENDSESSION: return onEndSession(wp);
    case WM_ACTIVATE: return onActivate(wp, lp);
    case WM_SETFOCUS: return onSetFocus();
    case WM_KILLFOCUS: return onKillFocus(wp);
    case WM_COMMAND: return onCommand(wp, lp);
    case WM_TIMER: return onTimer(wp);
    case WM_ERASEBKGND: return onEraseBackground(wp);
    case WM_PAINT: return onPaint();
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: return onControlColor(wp, lp);
    case WM_DRAWITEM: return onDrawItem(wp, lp);
    case WM_SETCURSOR: return onSetCursor(wp, lp);
    case WM_DPICHANGED: return onDpiChanged(wp, lp);
    case WM_SYSCOMMAND: return onSysCommand(wp, lp);
    case WM_WINDOWPOSCHANGING: return onWindowPosChanging(wp, lp);
    case WM_APPCOMMAND: return onAppCommand(wp, lp);
    case WM_POWERBROADCAST: return onPowerBroadcast(wp);
    case WM_WTSSESSION_CHANGE: return onSessionChange();
    default: return passOn(msg, wp, lp);
  }
}

// --- The handlers

LRESULT Win32Form::onClose() {
  form_.raiseCloseRequest(CloseReason::User);
  return 0;
}

LRESULT Win32Form::onEndSession(WPARAM wp) {
  // Any program may send this message; only a session that is really ending closes us.
  if (wp && GetSystemMetrics(SM_SHUTTINGDOWN)) form_.raiseCloseRequest(CloseReason::SessionEnd);
  return 0;
}

LRESULT Win32Form::onActivate(WPARAM wp, LPARAM lp) {
  if (LOWORD(wp) == WA_INACTIVE) {
    form_.raiseDeactivate();
    return passOn(WM_ACTIVATE, wp, lp);
  }
  // The form gives the focus back itself, so no DefWindowProc. The other window is the one
  // deactivated: one of our forms, or our message box, another program's window or none.
  form_.raiseActivate(isForm(reinterpret_cast<HWND>(lp)) ? Activation::FromForm : Activation::FromElsewhere);
  return 0;
}

LRESULT Win32Form::onSetFocus() {
  form_.raiseFocus(nullptr, true);
  return 0;
}

LRESULT Win32Form::onKillFocus(WPARAM wp) {
  // The focus going to one of its own controls is not the window losing it: a window that
  // takes the focus back then (the lock window) would pass it to the control again and again.
  if (IsChild(hwnd_, reinterpret_cast<HWND>(wp))) return 0;
  form_.raiseFocus(nullptr, false);
  return 0;
}

LRESULT Win32Form::onCommand(WPARAM wp, LPARAM lp) {
  HWND from = reinterpret_cast<HWND>(lp);
  if (!from) {
    form_.raiseMenu(LOWORD(wp));
    return 0;
  }
  Control* c = controlFor(from);
  if (!c) return passOn(WM_COMMAND, wp, lp);
  const WORD code = HIWORD(wp);
  if (c->kind() == ControlKind::TextBox && code == EN_CHANGE) {
    form_.raiseChange(*c, narrow(windowText(from)));
  } else if (c->kind() == ControlKind::CheckBox && code == BN_CLICKED) {
    form_.raiseChecked(*c, Button_GetCheck(from) == BST_CHECKED);
  } else if (code == BN_CLICKED) {  // also STN_CLICKED for labels and pictures
    form_.raiseClick(*c);
  }
  return 0;
}

LRESULT Win32Form::onTimer(WPARAM wp) {
  auto it = timers_.find(wp);
  if (it != timers_.end()) form_.raiseTimer(*it->second);
  return 0;
}

LRESULT Win32Form::onEraseBackground(WPARAM wp) {
  RECT r;
  GetClientRect(hwnd_, &r);
  FillRect(reinterpret_cast<HDC>(wp), &r, backBrush());
  return 1;
}

LRESULT Win32Form::onPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  paintLines(dc);
  EndPaint(hwnd_, &ps);
  return 0;
}

// Labels, check boxes and pictures take the form's background and their own text colour.
LRESULT Win32Form::onControlColor(WPARAM wp, LPARAM lp) {
  HDC dc = reinterpret_cast<HDC>(wp);
  Control* c = controlFor(reinterpret_cast<HWND>(lp));
  SetTextColor(dc, c && c->style().color ? toColorRef(*c->style().color) : GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, backColor());
  return reinterpret_cast<LRESULT>(backBrush());
}

LRESULT Win32Form::onDrawItem(WPARAM wp, LPARAM lp) {
  auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
  Control* c = controlFor(di->hwndItem);
  if (!c || c->kind() != ControlKind::Picture) return passOn(WM_DRAWITEM, wp, lp);
  drawPicture(backend_.resources(), static_cast<Picture*>(c)->image(), di->hDC, di->rcItem, backBrush());
  return TRUE;
}

LRESULT Win32Form::onSetCursor(WPARAM wp, LPARAM lp) {
  Control* c = controlFor(reinterpret_cast<HWND>(wp));
  if (c && c->style().cursor == Cursor::Hand && LOWORD(lp) == HTCLIENT) {
    SetCursor(backend_.resources().cursor(Cursor::Hand));
    return TRUE;
  }
  return passOn(WM_SETCURSOR, wp, lp);
}

LRESULT Win32Form::onDpiChanged(WPARAM wp, LPARAM lp) {
  const Dpi dpi{LOWORD(wp), HIWORD(wp)};
  const RECT& suggested = *reinterpret_cast<const RECT*>(lp);
  const OwnMove own(*this);
  // The place the system suggests on the new monitor; the size follows from the design.
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  form_.raiseDpiChanged(dpi);
  setIcons(dpi);
  return 0;
}

LRESULT Win32Form::onSysCommand(WPARAM wp, LPARAM lp) {
  const WPARAM command = wp & 0xFFF0;
  // A lone Alt starts menu mode; a window without a menu bar has nothing to show for it.
  if (command == SC_KEYMENU && form_.menus().empty()) return 0;
  // A window whose place is held refuses the system's move and size commands, whether they
  // come from its frame, the keyboard or another program.
  if (held_ && (command == SC_MOVE || command == SC_SIZE || command == SC_MINIMIZE || command == SC_MAXIMIZE))
    return 0;
  return passOn(WM_SYSCOMMAND, wp, lp);
}

LRESULT Win32Form::onWindowPosChanging(WPARAM wp, LPARAM lp) {
  if (heldKnown_ && !ownMoves_) holdBack(*reinterpret_cast<WINDOWPOS*>(lp));
  return passOn(WM_WINDOWPOSCHANGING, wp, lp);
}

LRESULT Win32Form::onAppCommand(WPARAM wp, LPARAM lp) {
  if (form_.design().takesAppCommands) return TRUE;  // handled: the shell never sees it
  return passOn(WM_APPCOMMAND, wp, lp);
}

LRESULT Win32Form::onPowerBroadcast(WPARAM wp) {
  if (wp == PBT_APMRESUMEAUTOMATIC || wp == PBT_APMRESUMESUSPEND) form_.raiseResumed();
  return TRUE;
}

LRESULT Win32Form::onSessionChange() {
  form_.raiseResumed();
  return 0;
}

}  // namespace ui::win32
