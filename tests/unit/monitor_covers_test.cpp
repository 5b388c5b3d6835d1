// A full-screen lock covers every monitor: the maximised main window fills one, plain covers of
// its colour fill the others, directly below the lock window, for as long as the machine is locked.
#include "lock/monitor_covers.h"

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "window_test_fixture.h"

namespace {

using ui::headless::Monitor;

constexpr ui::Color kPink = ui::rgb(255, 192, 192);  // the main window's background

Monitor monitor(int left, int top, int width, int height, int dpi = 96) {
  const ui::PixelRect all{left, top, width, height};
  return {all, {left, top, width, height - 40}, {dpi, dpi}};  // a task bar at the bottom
}

const Monitor kPrimary = monitor(0, 0, 1920, 1080);
const Monitor kRight = monitor(1920, 0, 1280, 1024);
const Monitor kLeftAt150 = monitor(-2880, -300, 2880, 1620, 144);  // a 4K-class panel at 150 %

class MonitorCoversTest : public test::WindowTest {
 protected:
  MonitorCoversTest() { setStored({{"全屏", true}, {"直接锁定", false}}); }

  // Starts the main window (maximised by 全屏) and locks it with Ctrl+L's menu item; `steps` run
  // while locked and must unlock or end the session.
  void whileLocked(std::function<void()> steps) {
    main_.show();
    ui_.then(std::move(steps));
    menuItem(main_, "立即加锁(&L)").Click();
  }
  ui::Form& lock() { return *ui_.active(); }
  void unlock() {
    ui_.type("408317");
    ui_.pressKey(ui::key::Return);
  }
  std::vector<ui::PixelRect> coverRects() const {
    std::vector<ui::PixelRect> rects;
    for (const auto& c : ui_.covers()) rects.push_back(c.rect);
    return rects;
  }
  std::size_t enumerations() const { return system_.callsStartingWith("EnumDisplayMonitors").size(); }

  app::Form2 main_{system_, store_};
};

TEST_F(MonitorCoversTest, EveryMonitorButTheMainWindowsIsCoveredWhileLocked) {
  const struct {
    const char* what;
    std::vector<Monitor> monitors;
    std::vector<ui::PixelRect> covered;
  } cases[] = {
      {"one monitor", {kPrimary}, {}},
      {"two", {kPrimary, kRight}, {kRight.area}},
      // In pixels, whatever the monitor's DPI: the whole monitor, task bar and all.
      {"three, one at 150 %", {kPrimary, kRight, kLeftAt150}, {kRight.area, kLeftAt150.area}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui_.setMonitors(c.monitors);
    whileLocked([&] {
      EXPECT_EQ(coverRects(), c.covered);
      for (const auto& cover : ui_.covers()) {
        EXPECT_EQ(cover.color, kPink);
        EXPECT_EQ(cover.below, &lock()) << "directly below the lock window";
        EXPECT_TRUE(cover.shown);
      }
      ui_.advance(50);
      EXPECT_EQ(ui_.foreground(), &lock()) << "no cover takes the activation";
      unlock();
    });
    EXPECT_TRUE(ui_.covers().empty()) << "unlocked, every monitor is usable again";
    main_.close();
  }
}

// 全屏 applied by the run-parameters dialog counts as at start-up; cleared, nothing is covered.
TEST_F(MonitorCoversTest, TheRunParametersDialogDecidesForTheNextLock) {
  ui_.setMonitors({kPrimary, kRight});
  for (bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen ? "全屏 applied" : "全屏 cleared");
    main_.show();
    ui_.then([&] {
      ui::Form& dialog = *ui_.active();
      auto& box = control<ui::CheckBox>(dialog, "Check3");
      if (box.checked() != fullScreen) ui_.click(box);
      ui_.click(control(dialog, "Command1"));
      ui_.click(control(dialog, "Command2"));
    });
    menuItem(main_, "运行参数(&P)").Click();
    ASSERT_EQ(main_.windowState(), fullScreen ? ui::WindowState::Maximized : ui::WindowState::Normal);
    system_.calls.clear();
    ui_.then([&] {
      ui_.advance(2000);
      EXPECT_EQ(coverRects(), fullScreen ? std::vector<ui::PixelRect>{kRight.area} : std::vector<ui::PixelRect>{});
      if (!fullScreen) {
        EXPECT_EQ(enumerations(), 0u) << "no monitor is looked at for a lock that is not full screen";
      }
      unlock();
    });
    menuItem(main_, "立即加锁(&L)").Click();
    main_.close();
  }
}

// A monitor plugged in or taken away changes the count or the virtual screen: covered within a
// tenth of a second. A monitor resized or moved may change neither: covered within the second. Only what
// changed is drawn again, and the monitors are enumerated about once a second, not on every tick.
TEST_F(MonitorCoversTest, MonitorsChangingWhileLockedAreCoveredWithinASecond) {
  ui_.setMonitors({kPrimary, kRight});
  whileLocked([&] {
    ui_.advance(10);
    const std::size_t atStart = enumerations();
    ui_.advance(3000);
    EXPECT_LE(enumerations() - atStart, 4u) << "once a second while nothing changes";
    ASSERT_EQ(ui_.covers().size(), 1u);
    EXPECT_EQ(ui_.covers()[0].paints, 1) << "painted once, not on every tick";

    ui_.setMonitors({kPrimary, kRight, kLeftAt150});  // a projector plugged in
    ui_.advance(100);
    EXPECT_EQ(coverRects(), (std::vector<ui::PixelRect>{kRight.area, kLeftAt150.area}));
    EXPECT_EQ(ui_.covers()[0].paints, 1) << "the cover of a monitor that stayed is left alone";

    // Another resolution on the right one: neither the count nor the virtual screen changes.
    const Monitor lower = monitor(1920, 0, 1280, 800);
    ui_.setMonitors({kPrimary, lower, kLeftAt150});
    ui_.advance(1000);
    EXPECT_EQ(coverRects(), (std::vector<ui::PixelRect>{kLeftAt150.area, lower.area}));

    ui_.setMonitors({kPrimary, kLeftAt150});  // the right one taken away
    ui_.advance(100);
    EXPECT_EQ(coverRects(), std::vector<ui::PixelRect>{kLeftAt150.area});
    unlock();
  });
  EXPECT_TRUE(ui_.covers().empty());
}

// The lock window's own monitor goes: it comes back wholly onto a monitor that exists, the
// pointer's band with it, and the monitor that went is no longer covered.
TEST_F(MonitorCoversTest, TheLockComesBackOntoAMonitorWhenItsOwnGoes) {
  ui_.setMonitors({kPrimary, kRight});
  whileLocked([&] {
    ui_.moveTo(lock(), 2500, 400);  // as if it had opened on the right monitor
    lock().holdPlace(true);
    ui_.advance(10);
    EXPECT_EQ(lock().geometry().left, 2500 * 15);

    ui_.setMonitors({kPrimary});
    system_.calls.clear();
    ui_.advance(10);
    // Into the work area of the nearest monitor, the primary one: at its right edge.
    EXPECT_EQ(lock().geometry().left, (1920 - 292) * 15);
    EXPECT_EQ(lock().geometry().top, 400 * 15);
    EXPECT_EQ(system_.callsStartingWith("ClipCursor"), std::vector<std::string>{"ClipCursor(1648,448,1900,596)"});
    ui_.advance(100);
    EXPECT_TRUE(ui_.covers().empty());
    unlock();
  });
}

// A lock window taken down by another program opens again at once: the covers stay up, below
// the new window, and are not made anew.
TEST_F(MonitorCoversTest, ALockWindowThatOpensAgainKeepsTheCovers) {
  ui_.setMonitors({kPrimary, kRight});
  main_.show();
  ui_.then([&] { ui_.destroy(lock()); });
  ui_.then([&] {
    ASSERT_EQ(ui_.covers().size(), 1u);
    EXPECT_EQ(ui_.covers()[0].paints, 1);
    EXPECT_EQ(ui_.covers()[0].below, &lock());
    unlock();
  });
  menuItem(main_, "立即加锁(&L)").Click();
  EXPECT_TRUE(ui_.covers().empty());
}

// The keep-on-top check: the covers lie below the lock, so they never make it raise itself. A
// window of another program that comes above everything is undone at once: the lock goes on top
// and the covers directly below it again. A cover hidden by another program shows again within
// the second.
TEST_F(MonitorCoversTest, TheCoversStayDirectlyBelowTheLock) {
  ui_.setMonitors({kPrimary, kRight});
  whileLocked([&] {
    system_.calls.clear();
    ui_.advance(500);
    EXPECT_TRUE(system_.callsStartingWith("SetWindowPos").empty()) << "no churn: nothing covers the lock";
    EXPECT_EQ(ui_.covers()[0].restacks, 0);

    system_.covered = true;
    ui_.comeAboveCovers();
    ui_.advance(10);
    EXPECT_EQ(system_.callsStartingWith("SetWindowPos"), std::vector<std::string>{"SetWindowPos(-1,0,0,0,0,19)"});
    EXPECT_EQ(ui_.covers()[0].restacks, 1) << "below the lock again";

    ui_.hideCover(0);
    ui_.advance(1000);
    EXPECT_TRUE(ui_.covers()[0].shown);
    EXPECT_EQ(ui_.covers()[0].paints, 2);
    unlock();
  });
}

// Which monitors the main window leaves to the covers: all but the one holding most of it.
TEST(MonitorsToCover, AllButTheOneHoldingMostOfTheMainWindow) {
  const std::vector<platform::Monitor> monitors{{{0, 0, 1920, 1080}, {}, 96}, {{1920, 0, 3200, 1024}, {}, 96}};
  const struct {
    platform::Rect owner;
    std::vector<platform::Rect> covered;
  } cases[] = {
      {{-8, -8, 1928, 1048}, {{1920, 0, 3200, 1024}}},       // maximised on the primary, frame and all
      {{1800, 100, 2300, 400}, {{0, 0, 1920, 1080}}},        // mostly on the right one
      {{5000, 5000, 5300, 5200}, {monitors[0].rect, monitors[1].rect}},  // on none: nothing is left uncovered
  };
  for (const auto& c : cases) EXPECT_EQ(lock::MonitorsToCover(monitors, c.owner), c.covered);
}

}  // namespace
