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
    EXPECT_EQ(system_.calls, (std::vector<std::string>{"SetWindowPos(-1,0,0,0,0,1)", "SystemParametersInfo(17,0,0,0)",
                                                       "SystemParametersInfo(97,-1,1,0)", "HoldSystemKeys(on)"}));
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
      EXPECT_EQ(system_.calls[1], "SystemParametersInfo(17,1,0,0)");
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
  const std::vector<std::string> tail(system_.calls.end() - 5, system_.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"SystemParametersInfo(97,0,1,0)", "HoldSystemKeys(off)", "ShowCursor(TRUE)",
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
    EXPECT_EQ(system_.callsStartingWith("HoldSystemKeys(off)").size(), 1u);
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
