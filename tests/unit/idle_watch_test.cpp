// The idle watch: timelines of the lock window's 500 ms timers on the virtual clock.
#include <gtest/gtest.h>

#include "lock/lock_window.h"
#include "window_test_fixture.h"

namespace {

using Owner = test::OwnerForm;

// Each test runs the lock window on the fixture's virtual clock; the owner form is shown first so
// the lock has a window to open over, and the store is connected in SetUp so the settings a test
// stores are the ones the lock reads.
class IdleWatchTest : public test::WindowTest {
 protected:
  IdleWatchTest() { owner_.show(); }
  void SetUp() override { store_.Connect(folder_.string()); }

  // The steps are queued before the lock opens, so they run inside it; every test's steps end with
  // endSession so that the lock returns.
  void whileLocked(std::function<void()> steps) {
    ui_.then(std::move(steps));
    lock_.lock(owner_);
  }
  void endSession() { ui_.requestClose(lock_, ui::CloseReason::SessionEnd); }
  // True whenever another window, the screensaver, is active instead of the lock window.
  bool screensaverShown() const { return ui_.active() != &lock_; }
  // Counts the logged SendMessage calls whose message and both parameters match exactly; the fake
  // logs them joined by commas.
  std::size_t monitorRequests() const { return system_.callsStartingWith("SendMessage(274,61808,1)").size(); }
  // Seconds since the lock opened, as the lock window's clock sees them.
  std::int64_t elapsed() { return system_.now() - system_.timeOrigin - system_.clockOffset; }

  Owner owner_;
  lock::Form1 lock_{system_, store_};
};

TEST_F(IdleWatchTest, ThresholdsCountFromTheLastInputEachOnItsOwn) {
  setStored({{"屏保", true}, {"屏保时间", 5.0}, {"关闭显示", true}, {"关闭显示时间", 10.0}, {"win屏保", false}});
  whileLocked([&] {
    // Queued ahead of the advances below, this step runs only when the screensaver opens at the
    // 300 s tick.
    ui_.then([&] {
      // Inside the screensaver, opened by the Timer2 tick at 300 s.
      EXPECT_EQ(elapsed(), 300);
      EXPECT_FALSE(lock_.Timer2.enabled());
      EXPECT_TRUE(lock_.Timer3.enabled()) << "the clicks go on under the screensaver";
      ui_.advance(299'500);
      EXPECT_EQ(monitorRequests(), 0u);
      ui_.advance(500);
      EXPECT_EQ(elapsed(), 600);
      EXPECT_EQ(monitorRequests(), 1u) << "sent while the screensaver is shown";
      EXPECT_FALSE(lock_.Timer3.enabled()) << "the clicks stop only now";
      EXPECT_FALSE(lock_.Timer5.enabled());
      ui_.type("a");  // input closes the screensaver
      EXPECT_FALSE(screensaverShown());
      EXPECT_TRUE(lock_.Timer2.enabled() && lock_.Timer3.enabled() && lock_.Timer5.enabled());
      EXPECT_EQ(lock_.LastActivityTime(), system_.now());
    });
    // One millisecond short of the tick at 300 000 ms, so nothing has opened yet.
    ui_.advance(299'999);
    EXPECT_FALSE(screensaverShown());
    ui_.advance(1);  // the screensaver opens and the steps above run inside it
    // The screensaver has already closed again, because the queued step typed into it before it
    // returned.
    EXPECT_FALSE(screensaverShown());
    EXPECT_EQ(ui_.pendingSteps(), 0u);
    endSession();
  });
}

// Each threshold acts only when its own flag allows it, whatever the minutes say.
TEST_F(IdleWatchTest, AThresholdActsOnlyWhenItsFlagIsOn) {
  const struct {
    bool screensaver, monitorOff;
    bool saverOpens, monitorRequest;
  } cases[] = {
      {false, false, false, false},
      {true, false, true, false},
      {false, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "屏保 " << c.screensaver << ", 关闭显示 " << c.monitorOff);
    setStored({{"屏保", c.screensaver}, {"屏保时间", 1.0}, {"关闭显示", c.monitorOff}, {"关闭显示时间", 1.0},
               {"win屏保", false}});
    // Cleared per case so monitorRequests counts only this case's requests.
    system_.calls.clear();
    bool saverOpened = false;
    whileLocked([&] {
      // A screensaver that opens with no step queued for it fails the test.
      if (c.saverOpens)
        ui_.then([&] {
          saverOpened = true;
          ui_.type("a");
        });
      // 90 s is past both one-minute thresholds, so each flag alone decides what happens.
      ui_.advance(90'000);
      EXPECT_EQ(monitorRequests(), c.monitorRequest ? 1u : 0u);
      EXPECT_EQ(lock_.Timer3.enabled(), !c.monitorRequest) << "the clicks stop only with the monitor request";
      endSession();
    });
    EXPECT_EQ(saverOpened, c.saverOpens);
  }
}

TEST_F(IdleWatchTest, OneMinuteOpensAtTheFirstTickWithSixtyWholeSeconds) {
  setStored({{"屏保", true}, {"屏保时间", 1.0}});
  whileLocked([&] {
    ui_.then([&] {
      EXPECT_EQ(ui_.nowMs(), 60'000);
      ui_.type("a");
    });
    ui_.advance(59'999);
    // The tick at 59 500 ms sees 59 whole seconds, which is below the 60 s threshold.
    EXPECT_EQ(ui_.pendingSteps(), 1u) << "59 whole seconds at the tick before";
    ui_.advance(1);
    EXPECT_EQ(ui_.pendingSteps(), 0u);
    endSession();
  });
}

TEST_F(IdleWatchTest, ClicksStopAfterThreeIdleSecondsOnlyWhenTheSystemScreensaverIsAllowed) {
  for (bool allowed : {true, false}) {
    setStored({{"win屏保", allowed}});
    whileLocked([&] {
      // At 3500 ms the tick sees 3 idle seconds; the tick at 4000 ms sees 4, which is more than 3.
      ui_.advance(3500);
      EXPECT_TRUE(lock_.Timer3.enabled()) << "3 idle seconds are not more than 3";
      ui_.advance(500);
      EXPECT_EQ(lock_.Timer3.enabled(), !allowed);
      ui_.type("a");
      EXPECT_TRUE(lock_.Timer3.enabled());
      ui_.advance(4500);
      EXPECT_EQ(lock_.Timer3.enabled(), !allowed) << "and again after the next input";
      endSession();
    });
  }
}

TEST_F(IdleWatchTest, OneMonitorRequestPerIdlePeriod) {
  setStored({{"关闭显示", true}, {"关闭显示时间", 1.0}});
  whileLocked([&] {
    ui_.advance(120'000);
    EXPECT_EQ(monitorRequests(), 1u);
    // Still idle since the first request, so no second request is sent.
    ui_.advance(120'000);
    EXPECT_EQ(monitorRequests(), 1u);
    ui_.type("a");
    // The typing starts a new idle period, and its own minute brings the second request.
    ui_.advance(60'500);
    EXPECT_EQ(monitorRequests(), 2u);
    endSession();
  });
}

TEST_F(IdleWatchTest, AClockSetBackHoldsTheThresholdsOff) {
  setStored({{"关闭显示", true}, {"关闭显示时间", 1.0}});
  whileLocked([&] {
    // The lock's clock now reads 100 s earlier, so after 120 s the idle time is 20 s; 40 s later
    // it is 60 s and the request goes out.
    system_.clockOffset = -100;
    ui_.advance(120'000);
    EXPECT_EQ(monitorRequests(), 0u) << "idle is 20 s";
    ui_.advance(40'000);
    EXPECT_EQ(monitorRequests(), 1u);
    endSession();
  });
}

TEST_F(IdleWatchTest, LimitsAtAndBeyondTheSixteenBitRange) {
  const struct {
    double minutes;
    std::int64_t firesAtSeconds;  // from the lock's opening
  } cases[] = {{0, 0}, {-5, 0}, {-600, 0}, {546, 32'760}, {547, 32'820}, {99999, 5'999'940}};
  for (const auto& c : cases) {
    setStored({{"关闭显示", true}, {"关闭显示时间", c.minutes}});
    // Reset so that each case starts from the undisturbed clock.
    system_.clockOffset = 0;
    whileLocked([&] {
      // Jump the clock rather than tick through hours: the next tick sees `idle` seconds.
      const auto idleAtNextTick = [&](std::int64_t idle) {
        // Rounds up to the next 500 ms tick, e.g. 1200 ms gives (2 + 1) × 500 = 1500 ms.
        const std::int64_t nextTickMs = (ui_.nowMs() / 500 + 1) * 500;
        // Chosen so that at that tick now() minus LastActivityTime() equals `idle` exactly.
        system_.clockOffset = idle - (system_.timeOrigin + nextTickMs / 1000 - lock_.LastActivityTime());
      };
      if (c.firesAtSeconds > 0) {
        idleAtNextTick(c.firesAtSeconds - 1);
        ui_.advance(500);
        EXPECT_EQ(monitorRequests(), 0u) << c.minutes;
        idleAtNextTick(c.firesAtSeconds);
      }
      ui_.advance(500);
      EXPECT_EQ(monitorRequests(), 1u) << c.minutes;
      endSession();
    });
    // Cleared after the case, so the next case's count starts at zero.
    system_.calls.clear();
  }
}

}  // namespace
