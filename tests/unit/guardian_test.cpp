#include "lock/guardian.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Wake = platform::GuardianWake;
using platform::Answer;

// The guardian's system on a virtual clock: wakes at given times, a lock window that answers as
// the test says (no answer takes the ping's second), relaunches that start or not. Records what
// the guardian asks for, with the time.
class FakeHost : public platform::GuardianHost {
 public:
  std::int64_t now = 0;
  std::int64_t horizon = 600'000;  // a guardian still running then is left there
  std::multimap<std::int64_t, Wake> wakes;
  std::function<Answer(std::int64_t)> answer = [](std::int64_t) { return Answer::Answered; };
  std::deque<bool> relaunchResults;        // then true
  std::function<void()> onRelaunch;        // the new locker's fate
  bool terminateEnds = true;
  int step = 0;
  std::vector<std::string> calls;          // "5000 Relaunch", ... (pings are only counted)
  int pings = 0;

  void at(std::int64_t time, Wake::Kind kind, std::uint32_t exitCode = 0) { wakes.insert({time, {kind, exitCode}}); }
  // The locker dies `afterMs` after each relaunch.
  void lockersDie(std::int64_t afterMs) { onRelaunch = [this, afterMs] { at(now + afterMs, Wake::LockerEnded, 1); }; }

  // True when the guardian ended by itself before the horizon.
  bool run() {
    try {
      lock::RunGuardian(*this);
      return true;
    } catch (const Horizon&) {
      return false;
    }
  }
  std::vector<std::int64_t> timesOf(const std::string& call) const {
    std::vector<std::int64_t> times;
    for (const auto& c : calls)
      if (c.substr(c.find(' ') + 1) == call) times.push_back(std::stoll(c));
    return times;
  }

  std::int64_t tickMs() override { return now; }
  Wake wait(std::int64_t timeoutMs) override {
    const bool forever = timeoutMs >= horizon;
    if (!wakes.empty() && (forever || wakes.begin()->first <= now + timeoutMs)) {
      now = std::max(now, wakes.begin()->first);
      const Wake wake = wakes.begin()->second;
      wakes.erase(wakes.begin());
      return wake;
    }
    if (forever || now + timeoutMs > horizon) throw Horizon{};
    now += timeoutMs;
    return {Wake::TimedOut};
  }
  Answer pingLockWindow() override {
    ++pings;
    const Answer a = answer(now);
    if (a == Answer::NoAnswer) now += 1000;  // the ping's own wait
    return a;
  }
  bool terminateLocker() override {
    record("Terminate");
    if (terminateEnds) at(now, Wake::LockerEnded, 1);
    return true;
  }
  bool relaunchLocker() override {
    record("Relaunch");
    const bool started = relaunchResults.empty() || relaunchResults.front();
    if (!relaunchResults.empty()) relaunchResults.pop_front();
    if (started && onRelaunch) onRelaunch();
    return started;
  }
  bool lockWorkStation() override {
    record("LockWorkStation");
    return false;  // as under Wine
  }
  int relaunchStep() override { return step; }
  void setRelaunchStep(int s) override { step = s; }
  void log(const std::string&) override {}

 private:
  struct Horizon {};
  void record(const std::string& what) { calls.push_back(std::to_string(now) + " " + what); }
};

using Calls = std::vector<std::string>;

TEST(GuardianTest, ALockerEndedIsStartedAgainAtOnceAndThenWindowsLocksTheSession) {
  FakeHost host;
  host.at(5000, Wake::LockerEnded, 1);
  host.at(20'000, Wake::StoodDown);
  EXPECT_TRUE(host.run()) << "stood down, it ends";
  EXPECT_EQ(host.calls, (Calls{"5000 Relaunch", "5000 LockWorkStation"}));
  EXPECT_GE(host.pings, 18) << "the new locker's window is checked every second";
}

TEST(GuardianTest, AGuardianStoodDownOrAtTheSessionsEndNeverBringsTheLockBack) {
  const struct {
    const char* what;
    std::vector<std::pair<std::int64_t, Wake::Kind>> wakes;
    bool ends;
    Calls calls;
  } cases[] = {
      {"stood down", {{1000, Wake::StoodDown}, {2000, Wake::LockerEnded}}, true, {}},
      {"the locker ended by the sign-out", {{1000, Wake::SessionEnding}, {2000, Wake::LockerEnded}, {3000, Wake::SessionEnded}},
       true, {}},
      {"a sign-out cancelled", {{1000, Wake::SessionEnding}, {2000, Wake::LockerEnded}, {9000, Wake::SessionEndCancelled}},
       false, {"9000 Relaunch", "9000 LockWorkStation"}},
      // Any program can ask whether the session may end: an end that does not follow is none.
      {"only asked", {{1000, Wake::SessionEnding}, {2000, Wake::LockerEnded}}, false,
       {"21000 Relaunch", "21000 LockWorkStation"}},
      // The lock window is not pinged while the session ends: that silence is no hang.
      {"a sign-out cancelled late, the locker alive", {{5000, Wake::SessionEnding}, {20'000, Wake::SessionEndCancelled}},
       false, {}},
      {"only asked, the locker alive", {{5000, Wake::SessionEnding}}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    host.horizon = 100'000;
    for (const auto& [time, kind] : c.wakes) host.at(time, kind, 1);
    EXPECT_EQ(host.run(), c.ends);
    EXPECT_EQ(host.calls, c.calls);
  }
}

// Killing the lock again and again must not wear the guardian out: it backs off, never gives up.
TEST(GuardianTest, RelaunchesBackOffFromOneSecondToThirtyAndNeverStop) {
  FakeHost host;
  host.at(1000, Wake::LockerEnded, 1);
  host.lockersDie(100);
  host.horizon = 400'000;
  EXPECT_FALSE(host.run());
  const std::vector<std::int64_t> relaunches = host.timesOf("Relaunch");
  ASSERT_GE(relaunches.size(), 12u);
  std::vector<std::int64_t> delays{relaunches[0] - 1000};
  for (std::size_t i = 1; i < 9; ++i) delays.push_back(relaunches[i] - (relaunches[i - 1] + 100));
  EXPECT_EQ(delays, (std::vector<std::int64_t>{0, 1000, 2000, 4000, 8000, 16'000, 30'000, 30'000, 30'000}));
  EXPECT_EQ(host.timesOf("LockWorkStation"), relaunches) << "each relaunch, then Windows' lock";
}

TEST(GuardianTest, ALockerThatHeldTheLockAMinuteStartsTheBackOffAfresh) {
  FakeHost host;
  host.at(1000, Wake::LockerEnded, 1);
  host.onRelaunch = [&] {
    if (host.timesOf("Relaunch").size() < 3) host.at(host.now + 100, Wake::LockerEnded, 1);
    else host.at(host.now + 61'000, Wake::LockerEnded, 1);
  };
  host.horizon = 70'000;
  EXPECT_FALSE(host.run());
  // 1000 at once, 1100 + 1 s, 2200 + 2 s; that one holds 61 s: at once again.
  EXPECT_EQ(host.timesOf("Relaunch"), (std::vector<std::int64_t>{1000, 2100, 4200, 65'200}));
  EXPECT_EQ(host.step, 1) << "kept in the record";
}

// A guardian ended from outside and started again by the locker goes on from the record's step.
TEST(GuardianTest, AGuardianStartedAgainGoesOnFromTheRecordsStep) {
  FakeHost host;
  host.step = 3;
  host.at(1000, Wake::LockerEnded, 1);
  host.horizon = 30'000;
  EXPECT_FALSE(host.run());
  EXPECT_EQ(host.timesOf("Relaunch"), (std::vector<std::int64_t>{5000}));
  EXPECT_EQ(host.step, 4);
}

TEST(GuardianTest, AHungLockWindowIsEndedAfterTenSecondsAndTheLockComesBack) {
  FakeHost host;
  // The lock started again answers.
  host.answer = [&](std::int64_t t) {
    return t < 20'000 || !host.timesOf("Relaunch").empty() ? Answer::Answered : Answer::NoAnswer;
  };
  host.horizon = 45'000;
  EXPECT_FALSE(host.run());
  // The last answer came at 20 s less a ping: ten seconds later it counts as dead.
  ASSERT_EQ(host.timesOf("Terminate").size(), 1u);
  EXPECT_GE(host.timesOf("Terminate")[0], 29'000);
  EXPECT_LE(host.timesOf("Terminate")[0], 30'000);
  EXPECT_EQ(host.timesOf("Relaunch"), host.timesOf("Terminate"));
}

TEST(GuardianTest, ASlowButAnsweringLockWindowIsLeftAlone) {
  FakeHost host;
  // Busy now and then (a screensaver starting, a disk), answering at least every nine seconds.
  host.answer = [](std::int64_t t) { return t % 9000 < 1000 ? Answer::Answered : Answer::NoAnswer; };
  host.horizon = 120'000;
  EXPECT_FALSE(host.run());
  EXPECT_EQ(host.calls, Calls{});
}

TEST(GuardianTest, ALockerWithoutALockWindowForThirtySecondsCountsAsDead) {
  FakeHost host;
  host.answer = [](std::int64_t) { return Answer::NoWindow; };
  host.horizon = 31'000;
  EXPECT_FALSE(host.run());
  EXPECT_EQ(host.timesOf("Terminate"), (std::vector<std::int64_t>{30'000}));
}

TEST(GuardianTest, AHungLockerThatDoesNotEndIsLeftBehindAndTheLockComesBack) {
  FakeHost host;
  host.answer = [&](std::int64_t) { return host.timesOf("Relaunch").empty() ? Answer::NoAnswer : Answer::Answered; };
  host.terminateEnds = false;
  host.horizon = 20'000;
  EXPECT_FALSE(host.run());
  ASSERT_EQ(host.timesOf("Terminate").size(), 1u);
  EXPECT_EQ(host.timesOf("Relaunch"), (std::vector<std::int64_t>{host.timesOf("Terminate")[0] + 5000}));
}

TEST(GuardianTest, ARelaunchThatCannotStartIsTriedAgainAndWindowsLocksMeanwhile) {
  FakeHost host;
  host.relaunchResults = {false, false, true};
  host.at(1000, Wake::LockerEnded, 1);
  host.horizon = 30'000;
  EXPECT_FALSE(host.run());
  EXPECT_EQ(host.calls, (Calls{"1000 Relaunch", "1000 LockWorkStation", "2000 Relaunch", "2000 LockWorkStation",
                               "4000 Relaunch", "4000 LockWorkStation"}));
}

}  // namespace
