#include "lock/lock_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "app/main_window.h"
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
    lock_.showModal(owner_);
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
                                                       "SystemParametersInfo(17,0,0,0)", "SystemParametersInfo(97,-1,1,0)"}));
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

TEST_F(LockWindowTest, ConfinementFollowsTheWindowOnEveryTick) {
  const struct {
    int dpi;
    std::string band, throwOff;
  } cases[] = {
      // A 286 x 188 px client area in a 292 x 216 px window: 28 px of frame above and below it.
      {96, "ClipCursor(120,98,372,246)", "SetCursorPos(122,100)"},
      // 120 dpi: 12 twips a pixel, a 358 x 235 px client area (357.5 rounds to even).
      {120, "ClipCursor(120,98,444,293)", "SetCursorPos(122,100)"},
  };
  for (const auto& c : cases) {
    ui_.setSystemDpi({c.dpi, c.dpi});
    whileLocked([&] {
      ui_.moveTo(lock_, 100, 50);
      system_.calls.clear();
      ui_.advance(30);
      EXPECT_EQ(system_.callsStartingWith("ClipCursor"), std::vector<std::string>(3, c.band));
      ui_.moveTo(lock_, 0, 0);
      ui_.advance(10);
      EXPECT_NE(system_.callsStartingWith("ClipCursor").back(), c.band) << "the band moves with the window";

      ui_.moveTo(lock_, 100, 50);
      system_.calls.clear();
      lock_.Timer3.setEnabled(false);
      ui_.moveMouse(&text1(), 5, 5);
      EXPECT_EQ(system_.calls, (std::vector<std::string>{"mouse_event(6,0,0,0,0)", c.throwOff}));
      EXPECT_TRUE(text1().hasFocus());
      EXPECT_TRUE(lock_.Timer3.enabled()) << "the throw-off counts as activity";
      endSession();
    });
  }
}

TEST_F(LockWindowTest, ConfinementTakesANewDpiAtTheNextTick) {
  whileLocked([&] {
    ui_.moveTo(lock_, 100, 50);
    ui_.advance(10);
    EXPECT_EQ(system_.callsStartingWith("ClipCursor").back(), "ClipCursor(120,98,372,246)");
    // At 144 dpi the window is laid out again: a 429 x 282 px client area, 10 twips a pixel.
    ui_.changeDpi(lock_, {144, 144});
    system_.calls.clear();
    ui_.advance(10);
    EXPECT_EQ(system_.callsStartingWith("ClipCursor"), std::vector<std::string>{"ClipCursor(120,98,515,340)"});
    lock_.Timer3.setEnabled(false);
    system_.calls.clear();
    ui_.moveMouse(&text1(), 5, 5);
    EXPECT_EQ(system_.callsStartingWith("SetCursorPos"), std::vector<std::string>{"SetCursorPos(122,100)"});
    endSession();
  });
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
  const std::vector<std::string> tail(system_.calls.end() - 5, system_.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"SystemParametersInfo(97,0,1,0)", "ReleaseKeyboard", "ShowCursor(TRUE)",
                                            "ClipCursor(NULL)", "SystemParametersInfo(17,1,0,0)"}));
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

TEST_F(LockWindowTest, AnUnreadableFileNeitherUnlocksNorLocksOutForGood) {
  whileLocked([&] {
    { std::ofstream(storePath(), std::ios::binary | std::ios::trunc) << "damaged beyond repair"; }
    typeAndEnter("wrong");
    EXPECT_TRUE(lock_.isLoaded());
    EXPECT_EQ(label5(), "无法读取设置文件");
    ui_.type("");
    text1().setText("");
    typeAndEnter("408317");  // the password read when the lock opened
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
  // No step is queued: a lock that opened would fail the test when its loop found none.
  lock_.showModal(owner_);
  EXPECT_FALSE(lock_.isLoaded());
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
  whileLocked([&] {
    ui_.moveTo(lock_, 100, 50);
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
    // No step is queued: a lock that opened would fail the test when its loop found none.
    menuItem(main_, "立即加锁(&L)").Click();
    EXPECT_EQ(locked(), nullptr);
    EXPECT_TRUE(system_.calls.empty()) << "nothing of a lock was set up: " << ::testing::PrintToString(system_.calls);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, "警告！");
    EXPECT_EQ(ui_.messages[0].text, "无法加锁，设置文件无法使用：\n" + storePath() + "\n" + c.reason);
    EXPECT_EQ(ui_.messages[0].owner, &main_);
    main_.close();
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
