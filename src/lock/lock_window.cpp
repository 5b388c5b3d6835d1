// Form1's events: opening and holding the lock, input, the idle watch and the password check.
#include "lock/lock_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lock/handover.h"
#include "store/encode_password.h"
#include "store/problem_text.h"
#include "version.h"

namespace lock {

namespace {

ui::FormDesign lockDesign() {
  return {
      .caption = velmora::kAppTitle,
      // The designed 2820 twips were the outer height, which leaves the bottom labels ("密码错误，重输！",
      // the credit, "2006.3") cut off or outside the window under today's title bars: give them
      // the room as client area instead.
      .width = 4290,
      .height = 2820,
      .clientSize = true,
      .border = ui::Border::FixedSingle,
      .controlBox = false,
      .keyPreview = true,
      .takesAppCommands = true,  // a media or browser key, a pointer's side button: nothing for the shell
      .startPosition = ui::StartPosition::CenterOwner,
      .backColor = ui::rgb(255, 192, 192),
      .icon = ui::Image{IDI_VELMORA, ui::Image::Kind::Icon},
  };
}

double nearest(double v) { return std::nearbyint(v); }

// "HH:MM:SS" of a local time.
std::string timeOfDay(platform::LocalTime t) {
  const auto seconds = static_cast<int>(((t % 86400) + 86400) % 86400);
  char text[9];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

}  // namespace

void WrongAttempts::clear() {
  recent_.clear();
  older_ = {};
}

void WrongAttempts::note(platform::LocalTime at) {
  recent_.push_back(at);
  while (at - recent_.front() > kOwnSlips) {
    ++older_.attempts;
    older_.latest = std::max(older_.latest, recent_.front());
    recent_.pop_front();
  }
}

WrongAttempts::Count WrongAttempts::before(platform::LocalTime unlockedAt) const {
  Count count = older_;
  for (platform::LocalTime at : recent_) {
    if (unlockedAt - at <= kOwnSlips) continue;
    ++count.attempts;
    count.latest = std::max(count.latest, at);
  }
  return count;
}

Form1::Form1(platform::System& system, store::SettingsStore& store)
    : ui::TopmostForm(lockDesign(), system), store_(store) {
  Text1.Change = [this] { Text1_Change(); };
  Text1.KeyDown = [this](int k, ui::Shift s) { Text1_KeyDown(k, s); };
  Text1.KeyPress = [this](char32_t& ch) { Text1_KeyPress(ch); };
  Text1.MouseMove = [this](float, float) { Text1_MouseMove(); };
  Timer1.Tick = [this] { Timer1_Timer(); };
  Timer2.Tick = [this] { Timer2_Timer(); };
  Timer3.Tick = [this] { Timer3_Timer(); };
  Timer4.Tick = [this] { Timer4_Timer(); };
  Timer5.Tick = [this] { Timer5_Timer(); };
}

// --- Open and unload

void Form1::lock(ui::Form& owner) {
  if (!readStore(owner)) return;
  // On current systems the running-screensaver flag holds no key back: the keyboard hook does. A
  // lock that cannot hold the keyboard is refused, as one that cannot read the store is, before any
  // part of it exists. The hook stays through every window of this lock, to its end.
  if (!system_.holdKeyboard([this] { takeForegroundBack(); })) {
    ui::messageBox(&owner, "无法加锁，无法拦截键盘输入。", "警告！");
    return;
  }
  takenOver_ = false;
  hold(owner);
}

// Nothing is read from stop.sys: the lock opens on the password it opened with, and the first
// window sets the system as the first lock did, from the handed-over settings. A lock that cannot
// hold the keyboard cannot be taken over: its guardian stands down first (it would take the message
// for a hung lock), what the first lock changed is given back, and Windows' own lock holds.
void Form1::takeOver(ui::Form& owner, const Handover& handover) {
  passwordAtOpen_ = handover.password;
  idle_ = handover.idle;
  keyboard_ = handover.keyboard;
  if (!system_.holdKeyboard([this] { takeForegroundBack(); })) {
    releaseSystem();
    ToggleScreenSaverActive(true);
    ui::messageBox(&owner, "无法加锁，无法拦截键盘输入。", "警告！");
    return;
  }
  takenOver_ = true;
  hold(owner);
}

void Form1::hold(ui::Form& owner) {
  unlocked_ = sessionEnded_ = false;
  wrongAttempts_.clear();
  do showModal(owner);
  while (!unlocked_ && !sessionEnded_);
  if (unlocked_) tellWrongAttempts(owner);
}

// A row that cannot be read is told, and the lock does not open: it would know no password, and
// nobody could unlock it.
bool Form1::readStore(ui::Form& owner) {
  passwordAtOpen_.reset();
  try {
    store::SettingsRow row(store_);
    idle_.ScreensaverEnabled = row.read(store::field::屏保);
    idle_.SystemScreensaverAllowed = row.read(store::field::win屏保);
    idle_.MonitorOffEnabled = row.read(store::field::关闭显示);
    idle_.ScreensaverMinutes = row.read(store::field::屏保时间).whole();
    idle_.MonitorOffMinutes = row.read(store::field::关闭显示时间).whole();
    passwordAtOpen_ = row.read(store::field::密码);
    return true;
  } catch (const store::StoreError& e) {
    const std::string file = store::SettingsFileName(system_.executableFolder());
    ui::messageBox(&owner, "无法加锁，设置文件无法使用：\n" + file + "\n" + store::ProblemReason(e), "警告！");
    return false;
  }
}

void Form1::onLoad() {
  holdPlace(true);
  Timer4.setEnabled(idle_.SystemScreensaverAllowed);
  if (!holding_) {  // the first window of this lock; one that opens again finds the system held
    ToggleScreenSaverActive(idle_.SystemScreensaverAllowed);
    DisableCtrlAltDelete(true);
    // A lock taken over sets what the first one did: the flags as they are now are what a dead
    // lock left behind, not what was there before it.
    if (!takenOver_) keyboard_ = LockedKeyboardSettings(ReadAccessibilityFlags(system_));
    ChangeAccessibilityFlags(system_, takenOver_ ? AccessibilityFlags{} : keyboard_.before, keyboard_.locked);
    holding_ = true;
    // A lock taken over keeps the record it was handed, with the guardian that started it.
    if (!takenOver_) system_.openLockRecord(EncodeHandover({passwordAtOpen_, idle_, keyboard_}));
  }
  system_.recordLockWindow(handle());
  if (!system_.guardianRunning()) system_.startGuardian();
  // A full-screen lock hides every monitor, not only the one the maximised main window fills.
  if (Form* main = owner(); main && main->windowState() == ui::WindowState::Maximized) covers_.open(*main, *this);
  lastActivity_ = system_.now();
  lastPointer_ = {};
}

void Form1::onUnload() {
  // Taken down by anything else, the window opens again at once and the system stays held.
  if (!unlocked_ && !sessionEnded_) return;
  holding_ = false;
  releaseSystem();
  covers_.close();
  system_.showCursor(true);
  // Free the pointer entirely: a rectangle of the primary screen would keep it off the others.
  system_.clipCursor(nullptr);
  ToggleScreenSaverActive(true);
  if (Form* main = owner()) main->refresh();
}

// What the first window of a lock holds, given back. The guardian goes first: nothing is given back
// while it could still bring the lock back.
void Form1::releaseSystem() {
  system_.standDownGuardian();
  DisableCtrlAltDelete(false);
  system_.releaseKeyboard();
  ChangeAccessibilityFlags(system_, keyboard_.locked, keyboard_.before);
}

bool Form1::onQueryUnload(ui::CloseReason reason) {
  // Only the password and the end of the session end the lock; a close request (Alt+F4, another
  // program) is refused.
  if (reason == ui::CloseReason::SessionEnd) sessionEnded_ = true;
  return sessionEnded_;
}

// --- Activation and focus

void Form1::onActivate() {
  setCaption(velmora::kVersionCaption);
  Text1.setFocus();
}

void Form1::onGotFocus() { Text1.setFocus(); }

void Form1::onLostFocus() { setFocus(); }

// --- Input

void Form1::onKeyDown(int, ui::Shift) {
  ClickInPlace();
  NoteActivity();
}

void Form1::onKeyPress(char32_t&) {
  ClickInPlace();
  NoteActivity();
}

void Form1::Text1_KeyDown(int keyCode, ui::Shift) {
  if (keyCode == ui::key::Return) {
    checkPassword();
    return;
  }
  ClickInPlace();
  NoteActivity();
}

void Form1::Text1_KeyPress(char32_t& ch) {
  if (ch != U'\r') ClickInPlace();
  NoteActivity();
}

void Form1::Text1_Change() { Label5.setText(""); }

void Form1::onMouseMove(float x, float y) {
  const PointerPosition seen{static_cast<std::int32_t>(nearest(x)), static_cast<std::int32_t>(nearest(y))};
  if (lastPointer_.X == 0 && lastPointer_.Y == 0) {
    lastPointer_ = seen;  // the first position only sets the mark
    return;
  }
  // Compared as stored: at a scale such as 175 % a pixel is a fraction of twips.
  if (seen.X == lastPointer_.X && seen.Y == lastPointer_.Y) return;
  NoteActivity();
  lastPointer_ = seen;
}

void Form1::Text1_MouseMove() {
  ClickInPlace();
  Text1.setFocus();
  const Corner c = bandOrigin();
  system_.setCursorPos(static_cast<int>(nearest(c.x + 2)), static_cast<int>(nearest(c.y + 2)));
  NoteActivity();
}

// --- Confinement and clicks

// The twips per pixel of the window's own monitor, exactly: rounded to whole twips (7.5 to 8 at
// 200 %), the band would drift off the window the further it stands from the screen's corner.
Form1::Corner Form1::bandOrigin() const {
  const ui::Metrics m = metrics();
  const double tx = m.twipsPerPixelX, ty = m.twipsPerPixelY;
  const ui::Geometry g = geometry();
  return {g.left / tx + 20, (g.height - g.clientHeight) / ty + g.top / ty + 20};
}

void Form1::Timer1_Timer() {
  holdInPlace();
  const ui::Metrics m = metrics();
  const double tx = m.twipsPerPixelX, ty = m.twipsPerPixelY;
  const ui::Geometry g = geometry();
  const Corner c = bandOrigin();
  const double left = nearest(c.x);
  const double top = nearest(c.y);
  const double right = nearest(g.width / tx + left - 40);
  const double bottom = nearest(g.clientHeight / ty + top - 40);
  const platform::Rect band{static_cast<long>(left), static_cast<long>(top), static_cast<long>(right),
                            static_cast<long>(bottom)};
  system_.clipCursor(&band);
  keepOnTop();
  covers_.check(*this);
  keepGuardian();
}

// A guardian ended from outside is started again. Twice a second is soon enough, and each look
// asks the system about a process.
void Form1::keepGuardian() {
  if (++guardianTicks_ < 50) return;
  guardianTicks_ = 0;
  if (!system_.guardianRunning()) system_.startGuardian();
}

// Another program may move, re-parent or disable any window; a monitor may go away. The window
// goes back to its place on a monitor, a top-level window of its owner, with the focus in the
// password box, and takes input again unless its own screensaver is up.
void Form1::holdInPlace() {
  if (restorePlace()) Text1.setFocus();
  restoreEnabled();
}

// Notifications and other programs' topmost pop-ups may come above the lock, and another program
// may minimise or hide it (restoring shows it too); its own windows (the screensaver, a message
// box) may cover it.
void Form1::keepOnTop() {
  if (system_.isOutOfSight(handle())) {
    system_.showWindow(handle(), platform::kSwRestore);
    Text1.setFocus();  // the window stayed active, so no activation brings the focus back
  }
  if (system_.isCovered(handle())) raise();
}

void Form1::Timer3_Timer() { ClickInPlace(); }

// --- Holding the foreground. Windows gives the foreground to a program only in answer to input it
// received; a click is such input, and a click from a timer would also wake a monitor that was
// switched off, or keep awake a machine whose system screensaver is allowed. So the ticks only
// raise the lock, and the foreground is taken back in answer to a key only.

void Form1::raise() {
  system_.setWindowPos(handle(), platform::kHwndTopmost, 0, 0, 0, 0,
                       platform::kSwpNoMove | platform::kSwpNoSize | platform::kSwpNoActivate);
  covers_.keepBelow(*this);  // a window that came above the lock may lie above them too
}

// A key on its way to another program's window, swallowed by the keyboard hook: the lock comes
// back to its place and on top, with its own windows above it (the screensaver, a message box),
// and the click lands on it, the pointer being held in its band (or on the screensaver covering
// the screen). While a window taken down from outside is being opened again there is nothing to
// bring forward: the new window takes the foreground as it opens.
void Form1::takeForegroundBack() {
  if (!isLoaded()) return;
  holdInPlace();
  raise();
  ClickInPlace();
  system_.setForegroundWindow(handle());
  NoteActivity();
}

// After sleep or a switch of sessions the clip, the hook and the place on top may all be gone.
void Form1::onResume() {
  if (!holding_) return;
  Timer1_Timer();
  system_.renewKeyboardHold();
  raise();
}

// --- The idle watch. Each threshold counts from LastActivityTime on its own. Limits are formed
// in 64 bits, so that no stored number of minutes can overflow them.

std::int64_t Form1::idleSeconds() { return system_.now() - lastActivity_; }

void Form1::Timer2_Timer() {
  const std::int64_t limit = std::int64_t{idle_.ScreensaverMinutes} * 60;
  if (idleSeconds() < limit || !idle_.ScreensaverEnabled) return;
  Timer2.setEnabled(false);
  // Modal: this tick waits here until the screensaver closes; the other timers keep ticking.
  screensaver_.showOver(*this, [this] {
    Timer2.setEnabled(true);
    NoteActivity();
  });
}

void Form1::Timer4_Timer() {
  // Without the clicks the system's own screensaver and power management can start.
  if (idleSeconds() > 3) Timer3.setEnabled(false);
}

void Form1::Timer5_Timer() {
  const std::int64_t limit = std::int64_t{idle_.MonitorOffMinutes} * 60;
  if (idleSeconds() < limit || !idle_.MonitorOffEnabled) return;
  Timer3.setEnabled(false);
  Timer5.setEnabled(false);  // once per idle period: the next activity switches it on again
  system_.sendMessage(handle(), platform::kWmSysCommand, platform::kScMonitorPower, 1);
}

// --- The password check

// Against the password read when the lock opened, not the file as it is now.
void Form1::checkPassword() {
  const platform::LocalTime now = system_.now();
  if (passwordAtOpen_ && *passwordAtOpen_ == store::EncodePassword(Text1.text())) {
    unlocked_ = true;
    unlockedAt_ = now;
    close();
    return;
  }
  wrongAttempts_.note(now);
  Label5.setText("密码错误，重输！");
}

// Once open, the owner learns of wrong passwords typed while away; while locked, only Label5 tells.
void Form1::tellWrongAttempts(ui::Form& owner) {
  const WrongAttempts::Count wrong = wrongAttempts_.before(unlockedAt_);
  if (wrong.attempts == 0) return;
  ui::messageBox(&owner,
                 "锁定期间有 " + std::to_string(wrong.attempts) + " 次错误的解锁尝试，最近一次在 " +
                     timeOfDay(wrong.latest) + "。",
                 "提示！");
}

// --- Activity and system calls

void Form1::NoteActivity() {
  Timer3.setEnabled(true);
  lastActivity_ = system_.now();
  Timer5.setEnabled(true);
}

void Form1::ClickInPlace() {
  system_.mouseEvent(platform::kMouseLeftDown | platform::kMouseLeftUp, 0, 0, 0, 0);
}

void Form1::DisableCtrlAltDelete(bool disabled) {
  system_.systemParametersInfo(platform::kSpiSetScreenSaverRunning, disabled ? static_cast<unsigned>(-1) : 0u, 1, 0);
}

bool Form1::ToggleScreenSaverActive(bool active) {
  return system_.systemParametersInfo(platform::kSpiSetScreenSaveActive, active ? 1u : 0u, 0, 0) > 0;
}

}  // namespace lock
