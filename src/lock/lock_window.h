// Form1, the lock window: it holds the machine until the unlock password is typed. It also
// keeps the activity record that the idle watch and the screensaver rely on.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "lock/monitor_covers.h"
#include "lock/keyboard_settings.h"
#include "platform/system.h"
#include "resources/resource_ids.h"
#include "screensaver/screensaver_window.h"
#include "store/settings_row.h"
#include "store/settings_store.h"
#include "ui/controls.h"
#include "ui/topmost_form.h"

namespace lock {

// The idle options in force for one lock, loaded when it opens; minutes as store::Minutes::whole.
struct IdleParameters {
  bool ScreensaverEnabled = false;
  std::int32_t ScreensaverMinutes = store::field::屏保时间.preset;
  bool SystemScreensaverAllowed = false;
  bool MonitorOffEnabled = false;
  std::int32_t MonitorOffMinutes = store::field::关闭显示时间.preset;
  friend bool operator==(const IdleParameters&, const IdleParameters&) = default;
};

// The last pointer position seen over the window's own surface, in client twips; (0, 0) is none.
struct PointerPosition {
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

// The wrong passwords typed during one lock, for the owner once it opens. Those typed more than
// 30 seconds before the right one count: the owner's own slips just before unlocking do not.
class WrongAttempts {
 public:
  struct Count {
    std::int64_t attempts = 0;
    platform::LocalTime latest = 0;
  };
  void clear();
  void note(platform::LocalTime at);
  // The attempts more than 30 seconds before `unlockedAt`, and the latest of them.
  Count before(platform::LocalTime unlockedAt) const;

 private:
  static constexpr platform::LocalTime kOwnSlips = 30;
  // Only the last half minute is kept one by one, so that a key held down for hours costs nothing.
  std::deque<platform::LocalTime> recent_;
  Count older_;
};

struct Handover;

class Form1 : public ui::TopmostForm {
 public:
  Form1(platform::System& system, store::SettingsStore& store);

  // Locks the machine over `owner` and returns once the password was typed or the session ended.
  // The store is read first: a lock that could not read it would know no password, so it is
  // refused, with a message, before any part of it exists; so is a lock that cannot hold the
  // keyboard. Whatever else takes the window down, the lock opens again at once, on the same
  // password, with its hold on the system and the keyboard kept.
  void lock(ui::Form& owner);
  // Takes over a lock whose locker ended without the password (lock/guardian.h): the same lock
  // opens at once on what the first one opened with and changed, whatever stop.sys says now.
  void takeOver(ui::Form& owner, const Handover& handover);
  // From its first window to the end of the lock.
  bool isLocked() const { return holding_; }

  // The activity record.
  const IdleParameters& idleParameters() const { return idle_; }
  platform::LocalTime LastActivityTime() const { return lastActivity_; }
  const PointerPosition& LastPointerPosition() const { return lastPointer_; }
  void NoteActivity();

 private:
  void onLoad() override;
  void onUnload() override;
  void onActivate() override;
  void onGotFocus() override;
  void onLostFocus() override;
  void onKeyDown(int keyCode, ui::Shift shift) override;
  void onKeyPress(char32_t& ch) override;
  void onMouseMove(float x, float y) override;
  void onResume() override;
  bool onQueryUnload(ui::CloseReason reason) override;

  void Text1_Change();
  void Text1_KeyDown(int keyCode, ui::Shift shift);
  void Text1_KeyPress(char32_t& ch);
  void Text1_MouseMove();
  void Timer1_Timer();
  void Timer3_Timer();
  void holdInPlace();
  void keepOnTop();
  void raise();
  void takeForegroundBack();
  // The idle watch.
  void Timer2_Timer();
  void Timer4_Timer();
  void Timer5_Timer();
  std::int64_t idleSeconds();

  bool readStore(ui::Form& owner);
  void hold(ui::Form& owner);
  void keepGuardian();
  void releaseSystem();
  void checkPassword();
  void tellWrongAttempts(ui::Form& owner);
  void ClickInPlace();
  void DisableCtrlAltDelete(bool disabled);
  bool ToggleScreenSaverActive(bool active);
  // The top-left corner of the confinement band, in screen pixels, from the window's place now.
  struct Corner {
    double x, y;
  };
  Corner bandOrigin() const;

  store::SettingsStore& store_;
  IdleParameters idle_;
  platform::LocalTime lastActivity_ = 0;
  PointerPosition lastPointer_;
  // The stored password as read when the lock opened, the one that opens it: nothing of Velmora's
  // changes it while locked, so anything written into the file meanwhile opens nothing.
  std::optional<std::string> passwordAtOpen_;
  bool holding_ = false;  // the system held, from the first window of a lock to its end
  bool takenOver_ = false;  // this lock came from a locker that ended: its record was handed over
  int guardianTicks_ = 0;
  bool unlocked_ = false;
  bool sessionEnded_ = false;
  platform::LocalTime unlockedAt_ = 0;
  WrongAttempts wrongAttempts_;
  // While the main window is maximised (full screen), the other monitors are covered too.
  MonitorCovers covers_{system_};
  KeyboardSettings keyboard_;  // what the first window of the lock changed, and what was there before
  screensaver::Form6 screensaver_{system_};

  ui::Picture Image1{this, {960, 120, 3000, 645}, {IDB_BANNER}, {.name = "Image1"}};
  ui::Picture Image2{this, {240, 240, 480, 480}, {IDB_ICON32}, {.name = "Image2"}};
  ui::Label Label6{this, {1080, 960, 2655, 255}, "提示：输入密码后按回车解锁！",
                   {.color = ui::rgb(0, 0, 255), .name = "Label6"}};
  ui::Label Label7{this, {1920, 1320, 1695, 255}, "初始密码：408317", {.color = ui::rgb(255, 0, 255), .name = "Label7"}};
  ui::Label Label1{this, {720, 1680, 1140, 285}, "解锁密码：", {.font = ui::Font{"宋体", 10.5, true}, .name = "Label1"}};
  ui::TextBox Text1{this, {1800, 1605, 1860, 330}, ui::Password{10},
                    {.font = ui::Font{"Times New Roman", 9.75, false}, .name = "Text1"}};
  ui::Label Label5{this, {240, 2280, 1815, 255}, "",
                   {.color = ui::rgb(255, 0, 0), .font = ui::Font{"宋体", 10.5, true}, .name = "Label5"}};
  ui::Label Label2{this, {2280, 2280, 1935, 255}, "Velmora 工作室 出品", {.color = ui::rgb(0, 0, 255), .name = "Label2"}};
  ui::Label Label4{this, {3480, 2520, 615, 255}, "2006.3", {.color = ui::rgb(0, 0, 255), .name = "Label4"}};

 public:
  // The idle watch works these; their design states are restored at every opening.
  ui::Timer Timer1{this, 10, true};
  ui::Timer Timer2{this, 500, true};
  ui::Timer Timer3{this, 10, true};
  ui::Timer Timer4{this, 500, false};
  ui::Timer Timer5{this, 500, true};
};

}  // namespace lock
