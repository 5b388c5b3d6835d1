#include "ui/win32/win32_backend.h"

#include <commctrl.h>
#include <windowsx.h>
#include <wtsapi32.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/win32/jpeg.h"

namespace ui::win32 {

using ::win32::GdiObject;
using ::win32::narrow;
using ::win32::widen;
using ::win32::windowText;

namespace {

constexpr UINT_PTR kSubclassId = 1;
constexpr int kFirstControlId = 100;

COLORREF toColorRef(Color c) { return RGB(c.r, c.g, c.b); }

// The calls that know a window's own DPI came with Windows 10 (1607). They are looked up when
// first needed, so that the program still runs on older systems, where every window has the
// system's DPI and the plain calls answer for it.
struct DpiCalls {
  UINT(WINAPI* dpiForWindow)(HWND) = nullptr;
  BOOL(WINAPI* adjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
  int(WINAPI* systemMetricsForDpi)(int, UINT) = nullptr;
};

template <typename F>
void lookUp(HMODULE module, const char* name, F& call) {
  call = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

const DpiCalls& dpiCalls() {
  static const DpiCalls calls = [] {
    DpiCalls c;
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
      lookUp(user32, "GetDpiForWindow", c.dpiForWindow);
      lookUp(user32, "AdjustWindowRectExForDpi", c.adjustWindowRectExForDpi);
      lookUp(user32, "GetSystemMetricsForDpi", c.systemMetricsForDpi);
    }
    return c;
  }();
  return calls;
}

// Common controls 6 (the manifest asks for them) and the subclassing calls are comctl32's. It is
// loaded, and initialised, when the first control is made, as the shell is on first use: a
// process of Velmora's that shows no window (the guardian) never pays for it. Loaded by name, so
// that the manifest's dependency picks version 6 from the side-by-side store before any folder is
// searched.
struct CommonControls {
  BOOL(WINAPI* initCommonControlsEx)(const INITCOMMONCONTROLSEX*) = nullptr;
  BOOL(WINAPI* setWindowSubclass)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR) = nullptr;
  LRESULT(WINAPI* defSubclassProc)(HWND, UINT, WPARAM, LPARAM) = nullptr;
  BOOL(WINAPI* removeWindowSubclass)(HWND, SUBCLASSPROC, UINT_PTR) = nullptr;
};

const CommonControls& commonControls() {
  static const CommonControls calls = [] {
    CommonControls c;
    if (HMODULE comctl32 = LoadLibraryW(L"comctl32.dll")) {
      lookUp(comctl32, "InitCommonControlsEx", c.initCommonControlsEx);
      lookUp(comctl32, "SetWindowSubclass", c.setWindowSubclass);
      lookUp(comctl32, "DefSubclassProc", c.defSubclassProc);
      lookUp(comctl32, "RemoveWindowSubclass", c.removeWindowSubclass);
    }
    if (c.initCommonControlsEx) {
      const INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
      c.initCommonControlsEx(&icc);
    }
    return c;
  }();
  return calls;
}

int systemMetric(int index, Dpi dpi) {
  auto forDpi = dpiCalls().systemMetricsForDpi;
  return forDpi ? forDpi(index, static_cast<UINT>(dpi.y)) : GetSystemMetrics(index);
}

// Whether `window` is a form of this program: a message box of ours is not, nor is a window of
// another program. A form being destroyed still counts (the activation passes to its owner then).
bool isForm(HWND window) {
  DWORD process = 0;
  if (!window || !GetWindowThreadProcessId(window, &process) || process != GetCurrentProcessId()) return false;
  wchar_t cls[64];
  return GetClassNameW(window, cls, 64) && wcscmp(cls, kFormClass) == 0;
}

Shift currentShift() {
  return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
}

}  // namespace

class Win32Control;

// One realised form: its HWND, its child controls and timers.
class Win32Form : public FormPeer {
 public:
  Win32Form(Win32Backend& backend, Form& form, Form* owner);
  ~Win32Form() override;

  std::unique_ptr<ControlPeer> createControl(Control& control) override;
  std::unique_ptr<TimerPeer> createTimer(Timer& timer) override;
  void setCaption(const std::string& caption) override { SetWindowTextW(hwnd_, widen(caption).c_str()); }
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

  static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK controlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref);

  Control* controlFor(HWND hwnd) const {
    auto it = controls_.find(hwnd);
    return it == controls_.end() ? nullptr : it->second;
  }
  HWND hwnd() const { return hwnd_; }
  // The system destroyed the window without us: nothing of it is left to unbind or destroy, but
  // the session notices it asked for are given back by its handle all the same.
  void forget() {
    WTSUnRegisterSessionNotification(hwnd_);
    backend_.forms_.erase(hwnd_);
    hwnd_ = nullptr;
  }
  HACCEL accelerators() const { return accel_; }
  Form& form() { return form_; }
  double twipsPerPixelX() const { return twipsPerPixel(form_.dpi().x); }
  double twipsPerPixelY() const { return twipsPerPixel(form_.dpi().y); }

  std::vector<HWND> disabledByModal;

 private:
  friend class Win32Control;
  friend class Win32Timer;
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  void buildMenu();
  void setIcons(Dpi dpi);
  void onDpiChanged(Dpi dpi, const RECT& suggested);
  void paintLines(HDC dc);
  bool isTopLevel() const { return GetAncestor(hwnd_, GA_PARENT) == GetDesktopWindow(); }
  void holdBack(WINDOWPOS& pos) const;
  void takeBack();
  bool keepOnMonitor();
  friend class OwnMove;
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
  GdiObject<HBRUSH> backBrush_;
  std::map<HWND, Control*> controls_;
  std::map<UINT_PTR, Timer*> timers_;
  UINT_PTR nextTimerId_ = 1;
  int nextControlId_ = kFirstControlId;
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

class Win32Control : public ControlPeer {
 public:
  Win32Control(Win32Form& form, Control& control, HWND hwnd) : form_(form), control_(control), hwnd_(hwnd) {
    form_.controls_[hwnd_] = &control_;
  }
  ~Win32Control() override {
    form_.controls_.erase(hwnd_);
    DestroyWindow(hwnd_);
  }
  void setText(const std::string& text) override {
    std::wstring w = widen(text);
    if (windowText(hwnd_) != w) SetWindowTextW(hwnd_, w.c_str());
  }
  void setVisible(bool visible) override { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }
  void setEnabled(bool enabled) override { EnableWindow(hwnd_, enabled); }
  void setChecked(bool checked) override { Button_SetCheck(hwnd_, checked ? BST_CHECKED : BST_UNCHECKED); }
  void setFocus() override { SetFocus(hwnd_); }
  void setRect(const PixelRect& r) override {
    SetWindowPos(hwnd_, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void setFont(const Font& font, int heightPixels) override {
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(form_.backend_.font(font, heightPixels)), TRUE);
  }
  void setImage(const Image&) override { InvalidateRect(hwnd_, nullptr, FALSE); }

 private:
  Win32Form& form_;
  Control& control_;
  HWND hwnd_;
};

class Win32Timer final : public TimerPeer {
 public:
  Win32Timer(Win32Form& form, Timer& timer) : form_(form), id_(form.nextTimerId_++) { form_.timers_[id_] = &timer; }
  ~Win32Timer() override {
    stop();
    form_.timers_.erase(id_);
  }
  void start(int intervalMs) override { SetTimer(form_.hwnd_, id_, static_cast<UINT>(intervalMs), nullptr); }
  void stop() override { KillTimer(form_.hwnd_, id_); }

 private:
  Win32Form& form_;
  UINT_PTR id_;
};

// --- Win32Cover

// A cover of a full-screen lock: a plain topmost pop-up of one colour, without a task-bar button
// (a tool window that nobody owns), never activated, painted when it is made or shown again.
class Win32Cover final : public CoverPeer {
 public:
  Win32Cover(Win32Backend& backend, const PixelRect& rect, Color color, const Form& form)
      : backend_(backend), rect_(rect), brush_(CreateSolidBrush(toColorRef(color))) {
    create();
    keepBelow(form);
  }
  ~Win32Cover() override {
    if (!hwnd_) return;
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  Win32Cover(const Win32Cover&) = delete;
  Win32Cover& operator=(const Win32Cover&) = delete;

  void keepBelow(const Form& form) override {
    if (!hwnd_) create();  // another program destroyed it
    if (!hwnd_) return;
    const HWND above = reinterpret_cast<HWND>(form.handle());
    RECT now;
    GetWindowRect(hwnd_, &now);
    const bool inPlace = IsWindowVisible(hwnd_) && !IsIconic(hwnd_) && now.left == rect_.left && now.top == rect_.top &&
                         now.right - now.left == rect_.width && now.bottom - now.top == rect_.height;
    if (inPlace && isDirectlyBelow(above)) return;
    ++ownMoves_;
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    // Below the window, so topmost as it is: in the band of topmost windows, under the lock.
    SetWindowPos(hwnd_, above ? above : HWND_TOPMOST, rect_.left, rect_.top, rect_.width, rect_.height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    --ownMoves_;
  }

  static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
      auto* self = static_cast<Win32Cover*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
      self->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Cover*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
      case WM_NCDESTROY:
        self->hwnd_ = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
      case WM_MOUSEACTIVATE:
        return MA_NOACTIVATEANDEAT;  // a click activates nothing and goes nowhere
      case WM_CLOSE:
        return 0;  // only the end of the lock takes it down
      case WM_ERASEBKGND:
        return 1;  // WM_PAINT fills it
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        FillRect(dc, &ps.rcPaint, self->brush_.get());
        EndPaint(hwnd, &ps);
        return 0;
      }
      case WM_DPICHANGED:
        return 0;  // it covers its monitor in pixels, whatever size the new DPI suggests
      case WM_WINDOWPOSCHANGING:
        // Another program may move, size or restack it: only its own moves change its place.
        if (!self->ownMoves_) reinterpret_cast<WINDOWPOS*>(lp)->flags |= SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
        break;
      default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }

 private:
  void create() {
    ++ownMoves_;
    CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kCoverClass, L"", WS_POPUP, rect_.left,
                    rect_.top, rect_.width, rect_.height, nullptr, nullptr, backend_.instance(), this);
    --ownMoves_;
  }

  // Only its own kind, or hidden windows, between it and `window`.
  bool isDirectlyBelow(HWND window) const {
    for (HWND w = GetWindow(hwnd_, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) {
      if (w == window) return true;
      if (IsWindowVisible(w) && !isCover(w)) return false;
    }
    return false;
  }
  static bool isCover(HWND window) {
    DWORD process = 0;
    wchar_t cls[64];
    return GetWindowThreadProcessId(window, &process) && process == GetCurrentProcessId() &&
           GetClassNameW(window, cls, 64) && wcscmp(cls, kCoverClass) == 0;
  }

  Win32Backend& backend_;
  PixelRect rect_;
  GdiObject<HBRUSH> brush_;
  HWND hwnd_ = nullptr;
  int ownMoves_ = 0;
};

// --- Win32Form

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

  // Sized by the form once it knows the window's DPI.
  CreateWindowExW(ex, kFormClass, widen(form.caption()).c_str(), style, 0, 0, 0, 0, owner_, nullptr,
                  backend.instance(), this);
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
               reinterpret_cast<LPARAM>(backend_.icon(icon->id, systemMetric(SM_CXICON, dpi))));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(backend_.icon(icon->id, systemMetric(SM_CXSMICON, dpi))));
}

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

std::unique_ptr<ControlPeer> Win32Form::createControl(Control& c) {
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
  HWND h = CreateWindowExW(ex, cls, widen(text).c_str(), style, r.left, r.top, r.width, r.height,
                           hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextControlId_++)),
                           backend_.instance(), nullptr);
  // A control declared later lies above the earlier ones where they overlap.
  SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(backend_.font(c.font(), c.fontPixels())), FALSE);
  if (c.kind() == ControlKind::TextBox) {
    auto& box = static_cast<TextBox&>(c);
    if (box.isPassword()) SendMessageW(h, EM_SETPASSWORDCHAR, L'*', 0);
    if (box.maxLength() > 0) SendMessageW(h, EM_SETLIMITTEXT, static_cast<WPARAM>(box.maxLength()), 0);
  }
  if (auto* box = dynamic_cast<CheckBox*>(&c)) Button_SetCheck(h, box->checked() ? BST_CHECKED : BST_UNCHECKED);
  if (!c.style().tooltip.empty()) {
    if (!tooltip_) {
      tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, backend_.instance(),
                                 nullptr);
    }
    std::wstring tip = widen(c.style().tooltip);
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(h);
    ti.lpszText = tip.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  if (common.setWindowSubclass) common.setWindowSubclass(h, controlProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  return std::make_unique<Win32Control>(*this, c, h);
}

std::unique_ptr<TimerPeer> Win32Form::createTimer(Timer& timer) { return std::make_unique<Win32Timer>(*this, timer); }

void Win32Form::setWindowState(WindowState state) {
  if (!IsWindowVisible(hwnd_)) return;  // applied when shown
  ShowWindow(hwnd_, state == WindowState::Maximized   ? SW_MAXIMIZE
                    : state == WindowState::Minimized ? SW_MINIMIZE
                                                      : SW_RESTORE);
}

Dpi Win32Form::dpi() const {
  if (auto forWindow = dpiCalls().dpiForWindow)
    if (const UINT d = forWindow(hwnd_)) return {static_cast<int>(d), static_cast<int>(d)};
  return backend_.systemDpi();
}

void Win32Form::resize(PixelSize size, bool clientArea) {
  const OwnMove own(*this);
  RECT r{0, 0, size.width, size.height};
  if (clientArea) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
    const auto ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
    const BOOL menu = GetMenu(hwnd_) != nullptr;
    if (auto forDpi = dpiCalls().adjustWindowRectExForDpi)
      forDpi(&r, style, menu, ex, static_cast<UINT>(form_.dpi().y));
    else
      AdjustWindowRectEx(&r, style, menu, ex);
  }
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (IsZoomed(hwnd_) || IsIconic(hwnd_)) {
    WINDOWPLACEMENT place{};
    place.length = sizeof place;
    GetWindowPlacement(hwnd_, &place);
    place.rcNormalPosition.right = place.rcNormalPosition.left + width;
    place.rcNormalPosition.bottom = place.rcNormalPosition.top + height;
    SetWindowPlacement(hwnd_, &place);
    return;
  }
  constexpr UINT kSizeOnly = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(hwnd_, nullptr, 0, 0, width, height, kSizeOnly);
  if (!clientArea) return;
  // The frame need not be what the estimate says (a menu bar wrapped onto two lines, a frame
  // not yet at the new DPI): make up the difference.
  RECT client;
  GetClientRect(hwnd_, &client);
  if (client.right != size.width || client.bottom != size.height)
    SetWindowPos(hwnd_, nullptr, 0, 0, width + size.width - client.right, height + size.height - client.bottom,
                 kSizeOnly);
}

void Win32Form::onDpiChanged(Dpi dpi, const RECT& suggested) {
  const OwnMove own(*this);
  // The place the system suggests on the new monitor; the size follows from the design.
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  form_.raiseDpiChanged(dpi);
  setIcons(dpi);
}

void Win32Form::show() {
  if (!placed_) {
    const OwnMove own(*this);
    placed_ = true;
    StartPosition start = form_.design().startPosition;
    RECT me;
    GetWindowRect(hwnd_, &me);
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (start == StartPosition::CenterOwner && owner_) GetWindowRect(owner_, &area);
    if (start != StartPosition::Manual) {
      int w = me.right - me.left, h = me.bottom - me.top;
      int x = area.left + (area.right - area.left - w) / 2;
      int y = area.top + (area.bottom - area.top - h) / 2;
      SetWindowPos(hwnd_, nullptr, std::max(0, x), std::max(0, y), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  WindowState state = form_.windowState();
  ShowWindow(hwnd_, state == WindowState::Maximized   ? SW_SHOWMAXIMIZED
                    : state == WindowState::Minimized ? SW_SHOWMINIMIZED
                                                      : SW_SHOW);
  SetForegroundWindow(hwnd_);
  UpdateWindow(hwnd_);
  if (held_ && !heldKnown_) holdPlace(true);
}

void Win32Form::holdPlace(bool hold) {
  held_ = hold;
  heldKnown_ = hold && IsWindowVisible(hwnd_);
  if (!heldKnown_) return;
  GetWindowRect(hwnd_, &heldPlace_);
  heldTopmost_ = (GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// Another program's move or size is held back: the window stays at its held place. A minimised
// window goes its own way (restoring it brings it back here), and a re-parented one is taken
// back first.
void Win32Form::holdBack(WINDOWPOS& pos) const {
  if (IsIconic(hwnd_) || !isTopLevel()) return;
  pos.x = heldPlace_.left;
  pos.y = heldPlace_.top;
  pos.cx = heldPlace_.right - heldPlace_.left;
  pos.cy = heldPlace_.bottom - heldPlace_.top;
}

// Back to a top-level window of its owner, at its place among the windows.
void Win32Form::takeBack() {
  SetParent(hwnd_, nullptr);
  SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner_));
  if (heldTopmost_) SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// A held place that no longer lies wholly on a monitor (its monitor went away, or it never did)
// moves into the work area of the nearest one.
bool Win32Form::keepOnMonitor() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromRect(&heldPlace_, MONITOR_DEFAULTTONEAREST), &monitor)) return false;
  RECT on;
  IntersectRect(&on, &heldPlace_, &monitor.rcMonitor);
  if (EqualRect(&on, &heldPlace_)) return false;
  const RECT& work = monitor.rcWork;
  const LONG left = std::max(work.left, std::min(heldPlace_.left, work.right - (heldPlace_.right - heldPlace_.left)));
  const LONG top = std::max(work.top, std::min(heldPlace_.top, work.bottom - (heldPlace_.bottom - heldPlace_.top)));
  OffsetRect(&heldPlace_, left - heldPlace_.left, top - heldPlace_.top);
  return true;
}

bool Win32Form::restorePlace() {
  if (!heldKnown_) return false;
  bool restored = false;
  // Re-parented, or given to another owner (an owner that is gone stays as it was).
  if (!isTopLevel() || (IsWindow(owner_) && GetWindow(hwnd_, GW_OWNER) != owner_)) {
    takeBack();
    restored = true;
  }
  restored |= keepOnMonitor();
  RECT now;
  GetWindowRect(hwnd_, &now);
  if (!IsIconic(hwnd_) && !EqualRect(&now, &heldPlace_)) {
    SetWindowPos(hwnd_, nullptr, heldPlace_.left, heldPlace_.top, heldPlace_.right - heldPlace_.left,
                 heldPlace_.bottom - heldPlace_.top, SWP_NOZORDER | SWP_NOACTIVATE);
    restored = true;
  }
  return restored;
}

bool Win32Form::restoreEnabled() {
  if (IsWindowEnabled(hwnd_) || backend_.modalOver(form_)) return false;
  EnableWindow(hwnd_, TRUE);
  return true;
}

Geometry Win32Form::geometry() const {
  RECT w, c;
  GetWindowRect(hwnd_, &w);
  GetClientRect(hwnd_, &c);
  const double tx = twipsPerPixelX(), ty = twipsPerPixelY();
  return {w.left * tx, w.top * ty, (w.right - w.left) * tx, (w.bottom - w.top) * ty, c.right * tx, c.bottom * ty};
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

LRESULT CALLBACK Win32Form::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<Win32Form*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // Destroyed by the system rather than by us: an owner going away, inside our own destruction
    // of that owner. Outside one, the message was posted or sent by another program and the
    // window lives on, or a parent or owner of another program's took it down: which of the two
    // shows once the message has been handled.
    if (!self->backend_.destroying_ || InSendMessage()) {
      self->backend_.lookForLostWindows();
      return 0;
    }
    // Unbind, then let the form run its unload step.
    WTSUnRegisterSessionNotification(hwnd);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->backend_.forms_.erase(hwnd);
    self->hwnd_ = nullptr;
    self->form_.raiseDestroyed();
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  try {
    return self->handle(msg, wp, lp);
  } catch (...) {
    // No exception crosses the window procedure; the handlers report their own failures.
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

LRESULT CALLBACK Win32Form::controlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<Win32Form*>(ref);
  // A text box keeps the mask and the limit it was made with, whatever another program sends it.
  if (msg == EM_SETPASSWORDCHAR || msg == EM_SETLIMITTEXT) {
    if (auto* box = dynamic_cast<TextBox*>(self->controlFor(hwnd))) {
      if (msg == EM_SETPASSWORDCHAR) wp = box->isPassword() ? L'*' : 0;
      else wp = static_cast<WPARAM>(box->maxLength());
    }
  }
  LRESULT result = commonControls().defSubclassProc(hwnd, msg, wp, lp);
  if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS) {
    if (Control* c = self->controlFor(hwnd)) {
      try {
        self->form_.raiseFocus(c, msg == WM_SETFOCUS);
      } catch (...) {
      }
    }
  } else if (msg == WM_NCDESTROY) {
    commonControls().removeWindowSubclass(hwnd, controlProc, kSubclassId);
  }
  return result;
}

LRESULT Win32Form::handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      form_.raiseCloseRequest(CloseReason::User);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // Any program may send this message; only a session that is really ending closes us.
      if (wp && GetSystemMetrics(SM_SHUTTINGDOWN)) form_.raiseCloseRequest(CloseReason::SessionEnd);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        form_.raiseDeactivate();
        break;
      }
      // The form gives the focus back itself, so no DefWindowProc. The other window is the one
      // deactivated: one of our forms, or our message box, another program's window or none.
      form_.raiseActivate(isForm(reinterpret_cast<HWND>(lp)) ? Activation::FromForm : Activation::FromElsewhere);
      return 0;
    case WM_SETFOCUS:
      form_.raiseFocus(nullptr, true);
      return 0;
    case WM_KILLFOCUS:
      // The focus going to one of its own controls is not the window losing it: a window that
      // takes the focus back then (the lock window) would pass it to the control again and again.
      if (IsChild(hwnd_, reinterpret_cast<HWND>(wp))) return 0;
      form_.raiseFocus(nullptr, false);
      return 0;
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lp);
      if (!from) {
        form_.raiseMenu(LOWORD(wp));
        return 0;
      }
      Control* c = controlFor(from);
      if (!c) break;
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
    case WM_TIMER: {
      auto it = timers_.find(wp);
      if (it != timers_.end()) form_.raiseTimer(*it->second);
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd_, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, backBrush());
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      paintLines(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wp);
      Control* c = controlFor(reinterpret_cast<HWND>(lp));
      SetTextColor(dc, c && c->style().color ? toColorRef(*c->style().color) : GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, backColor());
      return reinterpret_cast<LRESULT>(backBrush());
    }
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      Control* c = controlFor(di->hwndItem);
      if (!c || c->kind() != ControlKind::Picture) break;
      const Image& image = static_cast<Picture*>(c)->image();
      const RECT& r = di->rcItem;
      if (image.kind == Image::Kind::Icon) {
        FillRect(di->hDC, &r, backBrush());
        // Loaded at the size it is drawn, from the icon's nearest picture.
        DrawIconEx(di->hDC, r.left, r.top, backend_.icon(image.id, r.right - r.left), r.right - r.left,
                   r.bottom - r.top, 0, nullptr, DI_NORMAL);
      } else if (HBITMAP bmp = backend_.bitmap(image)) {
        BITMAP info{};
        GetObjectW(bmp, sizeof info, &info);
        HDC mem = CreateCompatibleDC(di->hDC);
        HGDIOBJ old = SelectObject(mem, bmp);
        // Pictures are drawn for 96 dpi and stretched to their control: filtered, no pixel repeated or dropped.
        SetStretchBltMode(di->hDC, HALFTONE);
        SetBrushOrgEx(di->hDC, 0, 0, nullptr);  // as HALFTONE asks
        StretchBlt(di->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, info.bmWidth,
                   info.bmHeight, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
      } else {
        FillRect(di->hDC, &r, backBrush());  // no picture (yet): the background, not stale pixels
      }
      return TRUE;
    }
    case WM_SETCURSOR: {
      Control* c = controlFor(reinterpret_cast<HWND>(wp));
      if (c && c->style().cursor == Cursor::Hand && LOWORD(lp) == HTCLIENT) {
        SetCursor(backend_.cursor(Cursor::Hand));
        return TRUE;
      }
      break;
    }
    case WM_DPICHANGED:
      onDpiChanged({LOWORD(wp), HIWORD(wp)}, *reinterpret_cast<const RECT*>(lp));
      return 0;
    case WM_SYSCOMMAND: {
      const WPARAM command = wp & 0xFFF0;
      // A lone Alt starts menu mode; a window without a menu bar has nothing to show for it.
      if (command == SC_KEYMENU && form_.menus().empty()) return 0;
      // A window whose place is held refuses the system's move and size commands, whether they
      // come from its frame, the keyboard or another program.
      if (held_ && (command == SC_MOVE || command == SC_SIZE || command == SC_MINIMIZE || command == SC_MAXIMIZE))
        return 0;
      break;
    }
    case WM_WINDOWPOSCHANGING:
      if (heldKnown_ && !ownMoves_) holdBack(*reinterpret_cast<WINDOWPOS*>(lp));
      break;
    case WM_APPCOMMAND:
      if (form_.design().takesAppCommands) return TRUE;  // handled: the shell never sees it
      break;
    case WM_POWERBROADCAST:
      if (wp == PBT_APMRESUMEAUTOMATIC || wp == PBT_APMRESUMESUSPEND) form_.raiseResumed();
      return TRUE;
    case WM_WTSSESSION_CHANGE:
      form_.raiseResumed();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

// --- Win32Backend

Win32Backend::Win32Backend(HINSTANCE instance, int handCursorId) : instance_(instance), handCursorId_(handCursorId) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = Win32Form::windowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);
  wc.style = 0;
  wc.lpfnWndProc = Win32Cover::windowProc;
  wc.lpszClassName = kCoverClass;
  RegisterClassExW(&wc);
  HDC screen = GetDC(nullptr);
  systemDpi_ = {GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY)};
  ReleaseDC(nullptr, screen);
}

Win32Backend::~Win32Backend() {
  for (auto& [key, icon] : icons_) DestroyIcon(icon);
}

std::unique_ptr<FormPeer> Win32Backend::createForm(Form& form, Form* owner) {
  return std::make_unique<Win32Form>(*this, form, owner);
}

std::unique_ptr<CoverPeer> Win32Backend::createCover(const PixelRect& rect, Color color, const Form& form) {
  return std::make_unique<Win32Cover>(*this, rect, color, form);
}

PixelSize Win32Backend::screenSize() const { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

HBITMAP Win32Backend::bitmap(const Image& image) {
  auto it = bitmaps_.find(image.id);
  if (it == bitmaps_.end()) {
    // Bitmaps need no decoder; a JPEG loads the system's image decoder on first use only.
    HBITMAP bmp = image.kind == Image::Kind::Jpeg
                      ? loadJpegResource(instance_, image.id)
                      : static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(image.id), IMAGE_BITMAP, 0, 0,
                                                        LR_CREATEDIBSECTION));
    it = bitmaps_.emplace(image.id, GdiObject<HBITMAP>(bmp)).first;
  }
  return it->second.get();
}

HICON Win32Backend::icon(int id, int size) {
  auto& slot = icons_[{id, size}];
  if (!slot) slot = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
  return slot;
}

HCURSOR Win32Backend::cursor(Cursor c) {
  if (c != Cursor::Hand) return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  if (!hand_) hand_ = static_cast<HCURSOR>(LoadImageW(instance_, MAKEINTRESOURCEW(handCursorId_), IMAGE_CURSOR, 32, 32, 0));
  return hand_;
}

HFONT Win32Backend::font(const Font& f, int heightPixels) {
  auto key = std::make_tuple(f.face, heightPixels, f.gb2312, f.bold);
  auto it = fonts_.find(key);
  if (it == fonts_.end()) {
    LOGFONTW lf{};
    lf.lfHeight = -heightPixels;  // the character height, without the internal leading
    lf.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = f.gb2312 ? GB2312_CHARSET : DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    std::wstring face = widen(f.face);
    wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    it = fonts_.emplace(key, GdiObject<HFONT>(CreateFontIndirectW(&lf))).first;
  }
  return it->second.get();
}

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
    if (r < 0) return;
    bool handled = false;
    try {
      handled = preTranslate(msg);
    } catch (...) {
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
