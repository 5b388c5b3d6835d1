#include "lock/lock_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>

#include "app/main_window.h"
#include "lock/handover.h"
#include "store/encode_password.h"
#include "window_test_fixture.h"

namespace {

using store::Value;

using Owner = test::OwnerForm;

class LockWindowTest : public test::WindowTest {
 protected:
  LockWindowTest() { owner_.show(); }

  // Opens the lock window and runs `steps` inside its modal loop; the last step must close it.
  void whileLocked(std::function<void()> steps) {
    ui_.then(std::move(steps));
    lock_.lock(owner_);
  }
  // Whatever a test leaves open is ended as a session end would.
  void endSession() { ui_.requestClose(lock_, ui::CloseReason::SessionEnd); }

  ui::TextBox& text1() { return control<ui::TextBox>(lock_, "Text1"); }
  std::string label5() { return control(lock_, "Label5").text(); }
  void typeAndEnter(const std::string& s, ui::Shift shift = {}) {
    ui_.type(s);
    ui_.pressKey(ui::key::Return, shift);
  }
  std::size_t clicks() const { return system_.callsStartingWith("mouse_event(6,0,0,0,0)").size(); }

  Owner owner_;
  lock::Form1 lock_{system_, store_};

  void SetUp() override { store_.Connect(folder_.string()); }
};

TEST_F(LockWindowTest, OpenStepMakesItsCallsInOrder) {
  setStored({{"win屏保", false}});
  whileLocked([&] {
    EXPECT_EQ(system_.calls, (std::vector<std::string>{"HoldKeyboard", "SetWindowPos(-1,0,0,0,0,1)",
                                                       "SystemParametersInfo(17,0,0,0)", "SystemParametersInfo(97,-1,1,0)",
                                                       "OpenLockRecord", "RecordLockWindow", "StartGuardian"}));
    EXPECT_EQ(lock_.LastActivityTime(), system_.now());
    EXPECT_EQ(lock_.LastPointerPosition().X, 0);
    EXPECT_FALSE(lock_.Timer4.enabled());
    for (ui::Timer* t : {&lock_.Timer1, &lock_.Timer2, &lock_.Timer3, &lock_.Timer5}) EXPECT_TRUE(t->enabled());
    EXPECT_EQ(lock_.caption(), "Velmora v1.5.2");
    EXPECT_TRUE(text1().hasFocus());
    EXPECT_EQ(text1().maxLength(), 10);
    EXPECT_TRUE(text1().isPassword());
    endSession();
  });
}

TEST_F(LockWindowTest, IdleParametersAreLoadedAndMinutesRounded) {
  const struct {
    Value stored;
    std::int32_t minutes;
  } cases[] = {
      {2.5, 2},    {3.5, 4},  {-2.5, -2}, {546.0, 546}, {99999.0, 99999},
      {1e300, std::numeric_limits<std::int32_t>::max()}, {-1e300, std::numeric_limits<std::int32_t>::min()},
      {std::monostate{}, 5},  // Null: the dialog's preset
  };
  for (const auto& c : cases) {
    setStored({{"屏保", true}, {"win屏保", true}, {"关闭显示", true}, {"屏保时间", c.stored}, {"关闭显示时间", 7.0}});
    whileLocked([&] {
      const lock::IdleParameters& p = lock_.idleParameters();
      EXPECT_EQ(p.ScreensaverMinutes, c.minutes);
      EXPECT_EQ(p.MonitorOffMinutes, 7);
      EXPECT_TRUE(p.ScreensaverEnabled && p.SystemScreensaverAllowed && p.MonitorOffEnabled);
      EXPECT_TRUE(lock_.Timer4.enabled()) << "Timer4 runs exactly when the system screensaver is allowed";
      EXPECT_EQ(system_.callsStartingWith("SystemParametersInfo(17"),
                std::vector<std::string>{"SystemParametersInfo(17,1,0,0)"});
      endSession();
    });
    system_.calls.clear();
  }
}

// The band and the throw-off point in pixels are the window's own place at every scale: the
// twips per pixel of its monitor are taken exactly (7.5 at 200 %, 8.57... at 175 %).
TEST_F(LockWindowTest, TheBandAndTheThrowOffPointLieInsideTheWindowAtEveryScale) {
  const struct {
    int systemDpi, windowDpi;
    std::string band;
  } cases[] = {
      // At 2900,1600 on a 4K screen: 20 px inside the outer left edge and the client area (the
      // headless frame is 3 px, with a 22 px caption), to 20 px inside the right and bottom edges.
      {96, 96, "ClipCursor(2920,1648,3172,1796)"},    // a 286 x 188 px client area
      {120, 120, "ClipCursor(2920,1648,3244,1843)"},  // 358 x 235
      {144, 144, "ClipCursor(2920,1648,3315,1890)"},  // 429 x 282
      {168, 168, "ClipCursor(2920,1648,3386,1937)"},  // 500 x 329
      {192, 192, "ClipCursor(2920,1648,3458,1984)"},  // 572 x 376
      {240, 240, "ClipCursor(2920,1648,3601,2078)"},  // 715 x 470
      {96, 144, "ClipCursor(2920,1648,3315,1890)"},   // gone to a 150 % monitor, the system at 96 dpi
  };
  ui_.setScreenSize({3840, 2160});
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.windowDpi << " dpi, the system at " << c.systemDpi);
    ui_.setSystemDpi({c.systemDpi, c.systemDpi});
    ui_.openAt(lock_, 2900, 1600);
    whileLocked([&] {
      if (c.windowDpi != c.systemDpi) ui_.changeDpi(lock_, {c.windowDpi, c.windowDpi});
      system_.calls.clear();
      ui_.advance(30);
      EXPECT_EQ(system_.callsStartingWith("ClipCursor"), std::vector<std::string>(3, c.band));

      lock_.Timer3.setEnabled(false);
      system_.calls.clear();
      ui_.moveMouse(&text1(), 5, 5);
      EXPECT_EQ(system_.calls, (std::vector<std::string>{"mouse_event(6,0,0,0,0)", "SetCursorPos(2922,1650)"}));
      EXPECT_TRUE(text1().hasFocus());
      EXPECT_TRUE(lock_.Timer3.enabled()) << "the throw-off counts as activity";
      endSession();
    });
  }
}

// Another program may move or disable any window; a monitor may go away. On the next tick the
// lock window is back at its place, wholly on a monitor, and takes input.
TEST_F(LockWindowTest, AMovedOrDisabledLockIsBackOnTheNextTick) {
  ui_.setScreenSize({1920, 1080});
  ui_.openAt(lock_, 1500, 800);
  whileLocked([&] {
    ui_.advance(10);
    const std::string band = system_.callsStartingWith("ClipCursor").back();
    EXPECT_EQ(band, "ClipCursor(1520,848,1772,996)");

    ui_.moveTo(lock_, 3000, 3000);
    system_.calls.clear();
    ui_.advance(10);
    EXPECT_EQ(lock_.geometry().left, 1500 * 15);
    EXPECT_EQ(system_.callsStartingWith("ClipCursor"), std::vector<std::string>{band}) << "the band of its place";

    ui_.disable(lock_);
    EXPECT_FALSE(lock_.isEnabled());
    ui_.advance(10);
    EXPECT_TRUE(lock_.isEnabled());

    // The screen shrinks under it, as when its monitor goes: wholly onto what is left.
    ui_.setScreenSize({1024, 768});
    system_.calls.clear();
    ui_.advance(10);
    EXPECT_EQ(lock_.geometry().left, (1024 - 292) * 15);
    EXPECT_EQ(lock_.geometry().top, (768 - 216) * 15);
    EXPECT_EQ(system_.callsStartingWith("ClipCursor"), std::vector<std::string>{"ClipCursor(752,600,1004,748)"});
    endSession();
  });
}

// Its own screensaver disables the lock window while it is up, as any modal window does: that
// is no reason to enable it, but another program's disabling meanwhile is undone once it closes.
TEST_F(LockWindowTest, ItsOwnScreensaverKeepsItDisabledUntilItCloses) {
  setStored({{"屏保", true}, {"屏保时间", 1.0}});
  whileLocked([&] {
    ui_.then([&] {
      EXPECT_FALSE(lock_.isEnabled());
      ui_.disable(lock_);
      ui_.advance(1000);
      EXPECT_FALSE(lock_.isEnabled()) << "not over its own screensaver";
      ui_.type("a");  // closes the screensaver
    });
    ui_.advance(60'000);
    EXPECT_EQ(ui_.pendingSteps(), 0u);
    ui_.advance(10);
    EXPECT_TRUE(lock_.isEnabled());
    endSession();
  });
}

// Taken down with a parent or an owner of another program's, the lock opens again at once: a new
// window, the same password, the system and the keyboard held all along, the idle watch counting
// afresh. A key going to another program while there is no window asks for nothing; once the new
// window is up, such a key brings it forward.
TEST_F(LockWindowTest, ALockWindowTakenDownOpensAgainHoldingTheSystem) {
  using F = platform::AccessibilityFeature;
  system_.accessibility = {{F::StickyKeys, 0x4 | 0x8}};
  const auto before = system_.accessibility;
  ui_.then([&] {
    typeAndEnter("123");
    ui_.advance(5000);
    system_.calls.clear();
    ui_.destroy(lock_);
    ASSERT_FALSE(lock_.isLoaded());
    EXPECT_TRUE(system_.keyboardHeld()) << "the hook stays while the window opens again";
    system_.keyToAnotherProgram();
    EXPECT_TRUE(system_.calls.empty()) << "nothing to bring forward: " << ::testing::PrintToString(system_.calls);
  });
  ui_.then([&] {
    ASSERT_TRUE(lock_.isLoaded());
    EXPECT_EQ(ui_.active(), &lock_);
    EXPECT_EQ(system_.calls, (std::vector<std::string>{"SetWindowPos(-1,0,0,0,0,1)", "RecordLockWindow"}))
        << "the open step's topmost call and the new window for the guardian: nothing given back, nothing set "
           "again, the same guardian";
    EXPECT_EQ(lock_.LastActivityTime(), system_.now());
    EXPECT_EQ(text1().text(), "");
    ui_.advance(10);
    EXPECT_EQ(system_.callsStartingWith("ClipCursor").size(), 1u);
    system_.keyToAnotherProgram();
    EXPECT_EQ(system_.callsStartingWith("SetForegroundWindow").size(), 1u);
    EXPECT_EQ(system_.foregroundTaken, lock_.handle());
    typeAndEnter("408317");
  });
  lock_.lock(owner_);
  ASSERT_FALSE(lock_.isLoaded());
  EXPECT_EQ(system_.callsStartingWith("ClipCursor(NULL)").size(), 1u);
  EXPECT_EQ(system_.callsStartingWith("ReleaseKeyboard").size(), 1u);
  EXPECT_EQ(system_.callsStartingWith("HoldKeyboard").size(), 0u) << "not installed again for the new window";
  EXPECT_EQ(system_.accessibility, before) << "given back as the lock found them, not as the second window did";
}

// What another program does to the lock window is undone on the next tick, once.
TEST_F(LockWindowTest, AWindowComingAboveOrAMinimiseOrHideIsUndoneOnTheNextTick) {
  const struct {
    const char* what;
    bool test::FakeSystem::*state;
    std::string undo;
  } cases[] = {
      {"a window above", &test::FakeSystem::covered, "SetWindowPos(-1,0,0,0,0,19)"},  // topmost, no move, size or activation
      {"minimised or hidden", &test::FakeSystem::outOfSight, "ShowWindow(9)"},         // restored and shown
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string call = c.undo.substr(0, c.undo.find('('));
    whileLocked([&] {
      system_.calls.clear();
      ui_.advance(30);
      EXPECT_TRUE(system_.callsStartingWith(call).empty()) << "nothing to undo: no churn";

      system_.*c.state = true;
      ui_.advance(10);
      EXPECT_EQ(system_.callsStartingWith(call), std::vector<std::string>{c.undo});
      ui_.advance(30);
      EXPECT_EQ(system_.callsStartingWith(call).size(), 1u) << "undone once, and so it stays";
      endSession();
    });
  }
}

TEST_F(LockWindowTest, KeysRunActivityFirstAndEnterChecksWithAnyShiftKey) {
  const struct {
    ui::Shift shift;
  } shifts[] = {{{}}, {{.shift = true}}, {{.ctrl = true}}, {{.alt = true}}};
  for (const auto& s : shifts) {
    whileLocked([&] {
      lock_.Timer3.setEnabled(false);
      lock_.Timer5.setEnabled(false);
      ui_.advance(5000);
      system_.calls.clear();
      ui_.pressKey(ui::key::Return, s.shift);
      EXPECT_EQ(label5(), "密码错误，重输！") << "the empty box does not match 408317";
      EXPECT_TRUE(lock_.Timer3.enabled() && lock_.Timer5.enabled());
      EXPECT_EQ(lock_.LastActivityTime(), system_.now());
      // Enter clicks at window level on key down and on key press, never in the box itself.
      EXPECT_EQ(clicks(), s.shift.ctrl || s.shift.alt ? 1u : 2u);
      typeAndEnter("408317", s.shift);
      EXPECT_FALSE(lock_.isLoaded());
    });
  }

  // A plain key: window key down, box key down, window key press, box key press.
  whileLocked([&] {
    system_.calls.clear();
    ui_.type("x");
    EXPECT_EQ(clicks(), 4u);
    EXPECT_EQ(text1().text(), "x");
    endSession();
  });
}

TEST_F(LockWindowTest, PointerMovesOverTheSurfaceFollowTheRule) {
  whileLocked([&] {
    ui_.advance(2000);
    const platform::LocalTime opened = lock_.LastActivityTime();
    ui_.moveMouse(300, 450);
    EXPECT_EQ(lock_.LastActivityTime(), opened) << "the first move only sets the mark";
    EXPECT_EQ(lock_.LastPointerPosition().X, 300);
    ui_.advance(2000);
    ui_.moveMouse(300, 450);
    EXPECT_EQ(lock_.LastActivityTime(), opened) << "the same place is no activity";
    ui_.moveMouse(&control(lock_, "Label6"), 10, 10);
    ui_.moveMouse(&control(lock_, "Image1"), 10, 10);
    EXPECT_EQ(lock_.LastActivityTime(), opened) << "labels and pictures are not the surface";
    system_.calls.clear();
    ui_.moveMouse(315.5f, 450);
    EXPECT_EQ(lock_.LastActivityTime(), system_.now());
    EXPECT_EQ(lock_.LastPointerPosition().X, 316) << "halves go to even";
    EXPECT_EQ(clicks(), 0u) << "pointer moves make no click";
    endSession();
  });
}

// At 200 % a pixel is 7.5 twips: the same pixel again is the same position, as stored.
TEST_F(LockWindowTest, APointerEventRepeatingThePlaceIsNoActivityAtFractionalScales) {
  ui_.setSystemDpi({192, 192});
  whileLocked([&] {
    ui_.moveMouse(337.5f, 450);  // 45 px: the mark
    ui_.moveMouse(352.5f, 450);  // 47 px
    EXPECT_EQ(lock_.LastPointerPosition().X, 352) << "halves go to even";
    ui_.advance(2000);
    const platform::LocalTime before = lock_.LastActivityTime();
    ui_.moveMouse(352.5f, 450);
    EXPECT_EQ(lock_.LastActivityTime(), before) << "47 px again";
    ui_.moveMouse(360, 450);
    EXPECT_EQ(lock_.LastActivityTime(), system_.now());
    endSession();
  });
}

TEST_F(LockWindowTest, PasswordChecks) {
  const struct {
    Value stored;
    std::string typed;
    bool unlocks;
  } cases[] = {
      {store::EncodePassword("408317"), "408317", true},
      {store::EncodePassword("408317"), "40831", false},
      {store::EncodePassword("abc"), "ABC", false},
      {store::EncodePassword(""), "", true},
      {store::EncodePassword("abc"), "", false},
      {std::monostate{}, "", false},
      {std::monostate{}, "408317", true},  // no password kept: the initial one, never locked out
      {std::string("408317"), "408317", false},  // the plain initial value is no encoding of anything typed
  };
  for (const auto& c : cases) {
    setStored({{"密码", c.stored}});
    whileLocked([&] {
      typeAndEnter(c.typed);
      EXPECT_EQ(!lock_.isLoaded(), c.unlocks) << c.typed;
      if (lock_.isLoaded()) {
        EXPECT_EQ(label5(), "密码错误，重输！");
        EXPECT_EQ(text1().text(), c.typed) << "the typed text stays";
        ui_.type("x");
        EXPECT_EQ(label5(), "") << "the next change clears the message";
        endSession();
      }
    });
  }
}

TEST_F(LockWindowTest, UnloadRestoresAndRepaintsTheOwner) {
  const int before = ui_.repaints(owner_);
  whileLocked([&] {
    system_.calls.clear();
    typeAndEnter("408317");
  });
  EXPECT_EQ(system_.calls.back(), "SystemParametersInfo(17,1,0,0)");
  const std::vector<std::string> tail(system_.calls.end() - 6, system_.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"StandDownGuardian", "SystemParametersInfo(97,0,1,0)", "ReleaseKeyboard",
                                            "ShowCursor(TRUE)", "ClipCursor(NULL)", "SystemParametersInfo(17,1,0,0)"}))
      << "the guardian goes before anything is given back";
  EXPECT_EQ(ui_.repaints(owner_), before + 1);
}

TEST_F(LockWindowTest, CloseRequestsDoNotUnlockButSessionEndRestores) {
  whileLocked([&] {
    ui_.requestClose(lock_, ui::CloseReason::User);
    EXPECT_TRUE(lock_.isLoaded()) << "Alt+F4 or another program's WM_CLOSE";
    system_.calls.clear();
    endSession();
    EXPECT_FALSE(lock_.isLoaded());
    EXPECT_EQ(system_.callsStartingWith("ClipCursor(NULL)").size(), 1u);
    EXPECT_EQ(system_.callsStartingWith("SystemParametersInfo(97,0,1,0)").size(), 1u);
    EXPECT_EQ(system_.callsStartingWith("ReleaseKeyboard").size(), 1u);
  });
}

TEST_F(LockWindowTest, EveryOpeningStartsEmpty) {
  whileLocked([&] {
    ui_.type("wrong");
    ui_.pressKey(ui::key::Return);
    endSession();
  });
  whileLocked([&] {
    EXPECT_EQ(text1().text(), "");
    EXPECT_EQ(label5(), "");
    EXPECT_EQ(lock_.LastPointerPosition().X, 0);
    endSession();
  });
}

// Only the password read when the lock opened opens it: nothing of Velmora's can change the file
// while locked, so whatever else writes to it, or spoils it, opens nothing and locks nobody out.
TEST_F(LockWindowTest, ThePasswordIsTheOneReadWhenTheLockOpened) {
  setStored({{"密码", store::EncodePassword("abc")}});
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"an empty password written", [&] { setStored({{"密码", store::EncodePassword("")}}); }},
      {"no password written", [&] { setStored({{"密码", std::monostate{}}}); }},
      {"garbage written over the file",
       [&] { std::ofstream(storePath(), std::ios::binary | std::ios::trunc) << "damaged beyond repair"; }},
      {"the file deleted", [&] { std::filesystem::remove(storePath()); }},
  };
  whileLocked([&] {
    for (const auto& c : changes) {
      SCOPED_TRACE(c.what);
      c.change();
      for (const char* typed : {"", "408317", "abcd"}) {
        text1().setText("");
        typeAndEnter(typed);
        ASSERT_TRUE(lock_.isLoaded()) << "unlocked by \"" << typed << "\"";
        EXPECT_EQ(label5(), "密码错误，重输！");
      }
    }
    text1().setText("");
    typeAndEnter("abc");
    EXPECT_FALSE(lock_.isLoaded());
  });
}

// Whichever program held the foreground meanwhile, typing goes on in Text1.
TEST_F(LockWindowTest, TheFocusIsInText1AgainAfterAnotherProgram) {
  whileLocked([&] {
    ui_.type("4083");
    ui_.switchToOtherProgram();
    EXPECT_FALSE(text1().hasFocus());
    ui_.switchBack();
    EXPECT_TRUE(text1().hasFocus());
    typeAndEnter("17");
    EXPECT_FALSE(lock_.isLoaded());
  });
}

// --- The keyboard and the foreground

TEST_F(LockWindowTest, ALockThatCannotHoldTheKeyboardIsRefusedBeforeItChangesAnything) {
  system_.holdKeyboardResult = false;
  // The box stays up a while: whatever of a lock existed meanwhile (a window, its timers) would
  // show, and so would a lock that opened after it, whose loop finds no step.
  ui_.onMessageBox = [&](const ui::headless::ShownMessage&) {
    EXPECT_EQ(ui_.active(), &owner_) << "no other window is up";
    ui_.advance(1000);
  };
  lock_.lock(owner_);
  EXPECT_FALSE(lock_.isLoaded());
  EXPECT_FALSE(lock_.isLocked());
  EXPECT_EQ(system_.calls, std::vector<std::string>{"HoldKeyboard"});
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, "无法加锁，无法拦截键盘输入。");
  EXPECT_EQ(ui_.messages[0].title, "警告！");
  EXPECT_EQ(ui_.messages[0].owner, &owner_);
}

// With the system screensaver allowed the clicks stop after 3 idle seconds; another program may
// then take the foreground. The ticks only raise the lock; a key swallowed on its way to that
// program takes the foreground back, with a click (the input that lets a program take it).
TEST_F(LockWindowTest, OnlyAKeyTakesTheForegroundBackTheTicksOnlyRaise) {
  setStored({{"win屏保", true}});
  whileLocked([&] {
    ui_.advance(4000);
    ASSERT_FALSE(lock_.Timer3.enabled());
    system_.calls.clear();
    system_.covered = true;  // another program's window comes above the lock
    ui_.advance(10'000);
    EXPECT_EQ(system_.callsStartingWith("SetWindowPos"), std::vector<std::string>{"SetWindowPos(-1,0,0,0,0,19)"});
    EXPECT_EQ(clicks(), 0u) << "no click from a timer";
    EXPECT_TRUE(system_.callsStartingWith("SetForegroundWindow").empty());

    system_.calls.clear();
    system_.keyToAnotherProgram();
    EXPECT_EQ(system_.calls, (std::vector<std::string>{"SetWindowPos(-1,0,0,0,0,19)", "mouse_event(6,0,0,0,0)",
                                                       "SetForegroundWindow"}));
    EXPECT_EQ(lock_.LastActivityTime(), system_.now()) << "a key at the machine is activity";
    EXPECT_TRUE(lock_.Timer3.enabled());
    endSession();
  });
  EXPECT_FALSE(system_.keyboardHeld()) << "the unload step releases the keyboard";
}

TEST_F(LockWindowTest, UnderTheScreensaverAKeyTakesTheForegroundBackForIt) {
  setStored({{"屏保", true}, {"屏保时间", 0.0}});
  whileLocked([&] {
    ui_.then([&] {
      ASSERT_NE(ui_.active(), &lock_) << "the screensaver is up";
      ui::Form* saver = ui_.active();
      system_.calls.clear();
      system_.keyToAnotherProgram();
      EXPECT_EQ(system_.calls, (std::vector<std::string>{"SetWindowPos(-1,0,0,0,0,19)", "mouse_event(6,0,0,0,0)",
                                                         "SetForegroundWindow"}));
      EXPECT_TRUE(saver->isLoaded()) << "the key went elsewhere: the screensaver stays";
      ui_.type("a");
    });
    ui_.advance(500);
    endSession();
  });
}

TEST_F(LockWindowTest, AfterSleepOrASessionSwitchClipHookAndTopPlaceAreTakenAtOnce) {
  ui_.openAt(lock_, 100, 50);
  whileLocked([&] {
    system_.calls.clear();
    ui_.resume();
    EXPECT_EQ(system_.calls, (std::vector<std::string>{"ClipCursor(120,98,372,246)", "RenewKeyboardHold",
                                                       "SetWindowPos(-1,0,0,0,0,19)"}));
    endSession();
  });
  system_.calls.clear();
  ui_.resume();
  EXPECT_TRUE(system_.calls.empty()) << "unlocked, there is nothing to take back";
}

TEST_F(LockWindowTest, AccessibilityHotKeysAreOffWhileLockedAndGivenBackAsTheyWere) {
  using F = platform::AccessibilityFeature;
  system_.accessibility = {{F::StickyKeys, 0x4 | 0x8},  // off, hot key with its prompt
                           {F::FilterKeys, 0x1 | 0x4},  // switched on by the user
                           {F::ToggleKeys, 0x0},        // off, no hot key
                           {F::HighContrast, 0x4}};     // Mouse Keys cannot be read
  const auto before = system_.accessibility;
  whileLocked([&] {
    EXPECT_EQ(system_.callsStartingWith("SetAccessibilityFlags"),
              (std::vector<std::string>{"SetAccessibilityFlags(StickyKeys,8)", "SetAccessibilityFlags(HighContrast,0)"}));
    system_.calls.clear();
    endSession();
  });
  EXPECT_EQ(system_.callsStartingWith("SetAccessibilityFlags"),
            (std::vector<std::string>{"SetAccessibilityFlags(StickyKeys,12)", "SetAccessibilityFlags(HighContrast,4)"}));
  EXPECT_EQ(system_.accessibility, before);
}

// Wrong passwords are told only in Label5 while locked; once the lock opens, the owner hears of
// those typed more than 30 seconds before the right one, in one box.
TEST_F(LockWindowTest, TheOwnerHearsOfWrongPasswordsOnceTheLockOpens) {
  const struct {
    std::vector<int> wrongAt;  // seconds after the lock opened
    int unlockAt;
    std::string told;  // empty: no box
  } cases[] = {
      {{}, 40, ""},
      {{0}, 30, ""},  // the owner's own slip, 30 s before
      {{0}, 31, "锁定期间有 1 次错误的解锁尝试，最近一次在 08:00:00。"},
      {{0, 10, 45, 59}, 60, "锁定期间有 2 次错误的解锁尝试，最近一次在 08:00:10。"},
      {{5, 5, 5, 3600}, 3700, "锁定期间有 4 次错误的解锁尝试，最近一次在 09:00:00。"},
  };
  for (const auto& c : cases) {
    ui_.messages.clear();
    ui_.advance(1000 - ui_.nowMs() % 1000);
    system_.clockOffset = -ui_.nowMs() / 1000;  // the lock opens at 08:00:00
    whileLocked([&] {
      const std::int64_t openedMs = ui_.nowMs();
      for (int at : c.wrongAt) {
        ui_.advance(openedMs + at * 1000 - ui_.nowMs());
        text1().setText("");
        typeAndEnter("1");
      }
      EXPECT_TRUE(ui_.messages.empty()) << "nothing but Label5 while locked";
      ui_.advance(openedMs + c.unlockAt * 1000 - ui_.nowMs());
      text1().setText("");
      typeAndEnter("408317");
      ASSERT_FALSE(lock_.isLoaded());
    });
    if (c.told.empty()) {
      EXPECT_TRUE(ui_.messages.empty());
      continue;
    }
    ASSERT_EQ(ui_.messages.size(), 1u) << c.told;
    EXPECT_EQ(ui_.messages[0].title, "提示！");
    EXPECT_EQ(ui_.messages[0].text, c.told);
    EXPECT_EQ(ui_.messages[0].owner, &owner_);
  }
}

// Each lock counts its own; a lock that opened again counts on, and a session's end tells nothing.
TEST_F(LockWindowTest, WrongPasswordsCountPerLockAndAcrossAWindowThatOpenedAgain) {
  whileLocked([&] {
    typeAndEnter("1");
    ui_.advance(31'000);
    endSession();
  });
  EXPECT_TRUE(ui_.messages.empty());
  ui_.then([&] {
    typeAndEnter("2");
    ui_.destroy(lock_);
  });
  ui_.then([&] {
    ui_.advance(31'000);
    typeAndEnter("408317");
  });
  lock_.lock(owner_);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text.rfind("锁定期间有 1 次", 0), 0u) << ui_.messages[0].text;
}

// The guardian is handed what the lock opened with, and one ended from outside is started again
// within a second, for as long as it takes.
TEST_F(LockWindowTest, TheGuardianHoldsWhatTheLockOpenedWithAndComesBackWhenEnded) {
  setStored({{"密码", store::EncodePassword("abc")}, {"屏保", true}, {"屏保时间", 7.0}, {"win屏保", true},
             {"关闭显示", false}, {"关闭显示时间", 12.0}});
  auto starts = [&] { return system_.callsStartingWith("StartGuardian").size(); };
  whileLocked([&] {
    ASSERT_TRUE(system_.lockRecord);
    EXPECT_EQ(lock::DecodeHandover(*system_.lockRecord),
              (lock::Handover{store::EncodePassword("abc"), {true, 7, true, false, 12}}));
    setStored({{"密码", store::EncodePassword("")}});
    ui_.advance(5000);
    EXPECT_EQ(starts(), 1u) << "one guardian while it runs";

    system_.guardian = false;  // ended from Task Manager
    ui_.advance(500);
    EXPECT_EQ(starts(), 2u);
    system_.startGuardianResult = false;
    system_.guardian = false;
    ui_.advance(2000);
    EXPECT_EQ(starts(), 6u) << "tried again twice a second";
    system_.startGuardianResult = true;
    ui_.advance(500);
    ui_.advance(5000);
    EXPECT_EQ(starts(), 7u);
    typeAndEnter("abc");
  });
  EXPECT_FALSE(lock_.isLoaded());
  EXPECT_FALSE(system_.guardian) << "stood down";
  EXPECT_EQ(system_.callsStartingWith("OpenLockRecord").size(), 1u);
}

// A Velmora that takes a lock over reads nothing from stop.sys: the password and the settings are
// the ones the first lock opened with, whatever the file says now or whether it can be read at
// all. It sets the keyboard settings the first lock set and gives back those that were there
// before it, not those the dead lock left behind. The guardian that started it watches it: no
// record of its own, no guardian of its own.
TEST_F(LockWindowTest, ALockTakenOverOpensOnWhatItWasHanded) {
  using F = platform::AccessibilityFeature;
  lock::Handover handover{store::EncodePassword("abc"), {false, 5, true, false, 10}, {}};
  handover.keyboard.before.flags[0] = 0x7E;  // Sticky Keys off, its hot key on
  handover.keyboard.locked.flags[0] = 0x7A;  // ... its hot key off while locked
  system_.accessibility = {{F::StickyKeys, 0x7A}, {F::FilterKeys, 0x7E}};  // as the dead lock left them
  setStored({{"win屏保", false}});
  std::filesystem::remove(storePath());
  system_.guardian = true;
  ui_.then([&] {
    EXPECT_EQ(system_.calls, (std::vector<std::string>{"HoldKeyboard", "SetWindowPos(-1,0,0,0,0,1)",
                                                       "SystemParametersInfo(17,1,0,0)", "SystemParametersInfo(97,-1,1,0)",
                                                       "SetAccessibilityFlags(StickyKeys,122)", "RecordLockWindow"}));
    EXPECT_TRUE(lock_.Timer4.enabled()) << "the system screensaver allowed, as handed over";
    for (const char* typed : {"408317", ""}) {
      text1().setText("");
      typeAndEnter(typed);
      ASSERT_TRUE(lock_.isLoaded()) << "unlocked by \"" << typed << "\"";
    }
    system_.calls.clear();
    text1().setText("");
    typeAndEnter("abc");
  });
  lock_.takeOver(owner_, handover);
  EXPECT_FALSE(lock_.isLoaded());
  const auto& calls = system_.calls;
  const auto stoodDown = std::find(calls.begin(), calls.end(), "StandDownGuardian");
  EXPECT_LT(stoodDown, std::find(calls.begin(), calls.end(), "SystemParametersInfo(97,0,1,0)"))
      << "the guardian stood down before the system is given back";
  EXPECT_EQ(system_.accessibility, (std::map<F, std::uint32_t>{{F::StickyKeys, 0x7E}, {F::FilterKeys, 0x7E}}));
  EXPECT_EQ(system_.callsStartingWith("OpenLockRecord").size(), 0u);
}

// A lock that cannot hold the keyboard is not taken over: the guardian stands down before the
// message (a lock that never shows would look hung to it), the first lock's changes are given
// back, and the program goes on unlocked behind Windows' own lock.
TEST_F(LockWindowTest, ALockThatCannotBeTakenOverStandsItsGuardianDownAndGivesTheSystemBack) {
  using F = platform::AccessibilityFeature;
  lock::Handover handover{store::EncodePassword("abc"), {}, {}};
  handover.keyboard.before.flags[0] = 0x7E;
  handover.keyboard.locked.flags[0] = 0x7A;
  system_.accessibility = {{F::StickyKeys, 0x7A}};
  system_.guardian = true;
  system_.holdKeyboardResult = false;
  ui_.onMessageBox = [&](const ui::headless::ShownMessage&) {
    EXPECT_EQ(system_.calls, (std::vector<std::string>{"HoldKeyboard", "StandDownGuardian",
                                                       "SystemParametersInfo(97,0,1,0)", "ReleaseKeyboard",
                                                       "SetAccessibilityFlags(StickyKeys,126)",
                                                       "SystemParametersInfo(17,1,0,0)"}));
  };
  lock_.takeOver(owner_, handover);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, "无法加锁，无法拦截键盘输入。");
  EXPECT_FALSE(lock_.isLoaded());
  EXPECT_FALSE(system_.guardian);
}

// --- The lock window as the main window opens it

class MainWindowLockTest : public test::WindowTest {
 protected:
  app::Form2 main_{system_, store_};
  ui::Form* locked() { return ui_.active() == &main_ ? nullptr : ui_.active(); }
  void unlock() {
    ui_.type("408317");
    ui_.pressKey(ui::key::Return);
  }
};

TEST_F(MainWindowLockTest, StartUpLockShowsTheMainWindowBehindIt) {
  setStored({{"直接锁定", true}});
  ui_.then([&] {
    ASSERT_NE(locked(), nullptr);
    EXPECT_TRUE(ui_.isShown(main_));
    EXPECT_EQ(main_.caption(), "Velmora");
    ui_.requestClose(main_, ui::CloseReason::User);
    EXPECT_TRUE(main_.isLoaded()) << "the owner of the lock cannot be closed";
    unlock();
  });
  main_.show();
  EXPECT_EQ(main_.caption(), "Velmora v1.5.2");
  EXPECT_TRUE(main_.isLoaded());
}

// A lock opened on a file that cannot be read would know no password: nobody could unlock it.
TEST_F(MainWindowLockTest, AStoreThatCannotBeReadIsToldInsteadOfLocking) {
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&)> spoil;
    const char* reason;
  } cases[] = {
      {"damaged", [](const auto& file) { std::ofstream(file, std::ios::binary | std::ios::trunc) << "damaged"; },
       "文件已损坏，或者不是设置文件。"},
      {"deleted", [](const auto& file) { std::filesystem::remove(file); }, "文件不存在。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store::CreateFreshStore(storePath());
    main_.show();
    c.spoil(storePath());
    system_.calls.clear();
    ui_.messages.clear();
    // The box stays up a while: whatever of a lock existed meanwhile (a window, its timers) would
    // show, and so would a lock that opened after it, whose loop finds no step.
    ui_.onMessageBox = [&](const ui::headless::ShownMessage&) {
      EXPECT_EQ(ui_.active(), &main_) << "no other window is up";
      ui_.advance(1000);
    };
    menuItem(main_, "立即加锁(&L)").Click();
    ui_.onMessageBox = nullptr;
    EXPECT_EQ(locked(), nullptr);
    EXPECT_TRUE(system_.calls.empty()) << "nothing of a lock was set up: " << ::testing::PrintToString(system_.calls);
    EXPECT_TRUE(main_.isEnabled());
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, "警告！");
    EXPECT_EQ(ui_.messages[0].text, "无法加锁，设置文件无法使用：\n" + storePath() + "\n" + c.reason);
    EXPECT_EQ(ui_.messages[0].owner, &main_);
    main_.close();
  }
}

// The main window's handler goes on only once the lock has ended: a lock window taken down by
// anything else opens again, and the end of the session, told to either window, ends the lock.
TEST_F(MainWindowLockTest, OnlyThePasswordOrTheSessionsEndLetTheHandlerGoOn) {
  main_.show();
  ui_.then([&] {
    ui::Form* lock = locked();
    ASSERT_NE(lock, nullptr);
    ui_.requestClose(main_, ui::CloseReason::User);
    ui_.destroy(*lock);
  });
  ui_.then([&] {
    ASSERT_NE(locked(), nullptr) << "open again";
    EXPECT_TRUE(main_.isLoaded()) << "the owner of a lock is not closed";
    system_.calls.clear();
    ui_.requestClose(main_, ui::CloseReason::SessionEnd);
  });
  menuItem(main_, "立即加锁(&L)").Click();
  EXPECT_EQ(ui_.pendingSteps(), 0u);
  EXPECT_FALSE(main_.isLoaded());
  EXPECT_EQ(system_.calls, (std::vector<std::string>{"StandDownGuardian", "SystemParametersInfo(97,0,1,0)",
                                                     "ReleaseKeyboard", "ShowCursor(TRUE)", "ClipCursor(NULL)",
                                                     "SystemParametersInfo(17,1,0,0)"}))
      << "the lock gave the system back before its owner closed";
}

// Started again by a guardian, Velmora goes straight into the lock it was handed, the main window
// behind it as a start-up lock shows it. A stop.sys made unreadable meanwhile does not keep the
// lock from opening: it is told once the lock has ended, and the program ends as at any start-up
// on such a file.
TEST_F(MainWindowLockTest, AVelmoraStartedAgainGoesStraightIntoTheLockItWasHanded) {
  const struct {
    const char* what;
    std::function<void()> spoil;
    const char* told;
  } cases[] = {
      {"stop.sys as it was", [] {}, nullptr},
      {"stop.sys damaged", [&] { std::ofstream(storePath(), std::ios::binary | std::ios::trunc) << "damaged"; },
       "文件已损坏，或者不是设置文件。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store::CreateFreshStore(storePath());
    setStored({{"全屏", true}});
    c.spoil();
    ui_.messages.clear();
    app::Form2 main(system_, store_);
    main.takeOverLock({store::EncodePassword("abc"), {}, {}});
    ui_.then([&] {
      ASSERT_NE(ui_.active(), &main);
      EXPECT_TRUE(ui_.isShown(main));
      EXPECT_EQ(main.windowState(), c.told ? ui::WindowState::Normal : ui::WindowState::Maximized);
      EXPECT_EQ(main.caption(), "Velmora");
      EXPECT_TRUE(ui_.messages.empty()) << "nothing told while locked";
      ui_.type("408317");
      ui_.pressKey(ui::key::Return);
      ASSERT_NE(ui_.active(), &main) << "the handed-over password, not the stored one";
      ui_.type(std::string(6, '\b') + "abc");
      ui_.pressKey(ui::key::Return);
    });
    main.show();
    EXPECT_EQ(ui_.pendingSteps(), 0u);
    if (c.told) {
      ASSERT_EQ(ui_.messages.size(), 1u);
      EXPECT_EQ(ui_.messages[0].text, "设置文件无法使用：\n" + storePath() + "\n" + c.told);
      EXPECT_FALSE(main.isLoaded());
    } else {
      EXPECT_TRUE(ui_.messages.empty());
      EXPECT_TRUE(main.isLoaded());
      EXPECT_EQ(main.caption(), "Velmora v1.5.2");
      main.close();
    }
  }
}

TEST_F(MainWindowLockTest, LockNowTileFallsAfterUnlockingButTheMenuLeavesTilesAlone) {
  main_.show();
  ui_.moveMouse(&control(main_, "Image3"), 10, 10);
  ui_.then([&] { unlock(); });
  ui_.click(control(main_, "Image4"));
  EXPECT_TRUE(control(main_, "Image3").visible());
  EXPECT_FALSE(control(main_, "Image4").visible());

  ui_.moveMouse(&control(main_, "Image3"), 10, 10);
  ui_.then([&] {
    ASSERT_NE(locked(), nullptr);
    unlock();
  });
  menuItem(main_, "立即加锁(&L)").Click();
  EXPECT_TRUE(control(main_, "Image4").visible()) << "a raised tile stays as it was";
}

}  // namespace
