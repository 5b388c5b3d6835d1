/*
 * Watches the locker through a state machine that reads no clock of its own: Guardian::on takes
 * each event with the time, updates what it knows of the locker (alive, being relaunched, ended
 * for a hang, session ending) and returns the actions to take. wakeAtMs tells when the next Time
 * event is due. RunGuardian is the loop around it. It waits on the host until that time, turns the
 * wake into an event and carries out each action on the host. It queues the events that actions
 * produce, a ping's answer or a relaunch's result, ahead of the next wait, and writes the relaunch
 * step back to the host whenever it changes.
 */
#include "lock/guardian.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <limits>
#include <string>

namespace lock {

namespace {

// As a wake time this means no Time event is due; RunGuardian hands it to host.wait unchanged.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

}  // namespace

// Worked values: step 1 waits 1000 ms, 2 waits 2000, 3 waits 4000, 4 waits 8000, 5 waits 16000,
// and 6 or more waits 30000; zero or a negative step waits nothing.
std::int64_t Guardian::BackOffMs(int step) {
  if (step <= 0) return 0;
  return step >= 6 ? 30'000 : std::int64_t{1000} << (step - 1);
}

// A negative step from the record counts as 0; the locker is taken as alive, and its first ping is
// one period away.
Guardian::Guardian(int relaunchStep, std::int64_t nowMs)
    : step_(std::max(relaunchStep, 0)), watchedSince_(nowMs), lastSign_(nowMs), nextPing_(nowMs + kPingEveryMs) {}

// Once ended, every event is ignored and yields nothing. The cases that return early skip due, so
// anything due then waits for the next event.
std::vector<Guardian::Action> Guardian::on(Event event, std::int64_t now) {
  if (ended_) return {};
  switch (event) {
    case Event::Time: break;
    case Event::LockerEnded: lockerEnded(now); break;
    // An answer resets the hang clock and also switches hungAt to the shorter kHungAfterMs limit.
    case Event::Answered:
      lastSign_ = now;
      windowSeen_ = true;
      break;
    case Event::NoAnswer: windowSeen_ = true; break;
    case Event::NoWindow: windowSeen_ = false; break;
    // The new locker gets a fresh watch under the longer no-window limit; step_ is kept, so one
    // that dies quickly backs off further.
    case Event::Relaunched:
      relaunching_ = false;
      lockerAlive_ = true;
      watchedSince_ = lastSign_ = now;
      windowSeen_ = false;
      nextPing_ = now + kPingEveryMs;
      return {Action::LockSession};  // the relaunch first: Windows' lock may open with a click
    // lockerAlive_ stays false, so due tries again after the back-off for the step already
    // counted: with step_ 2, 2000 ms later.
    case Event::RelaunchFailed:
      relaunching_ = false;
      relaunchAt_ = now + BackOffMs(step_);
      return {Action::LockSession};
    case Event::SessionEnding:
      sessionEnding_ = true;
      sessionEndingSince_ = now;
      break;
    case Event::SessionEndCancelled: sessionGoesOn(now); break;
    case Event::StoodDown:
    case Event::SessionEnded:
      ended_ = true;
      return {Action::End};
  }
  return due(now);
}

// A locker that has held the lock a while starts the back-off afresh: kept in the record at once,
// so that a guardian started again meanwhile knows it too.
void Guardian::settle(std::int64_t now) {
  // Example: a locker watched since 0 resets the step from 60000 on, and only while it is alive.
  if (lockerAlive_ && now - watchedSince_ >= kSettledAfterMs) step_ = 0;
}

// Settled first, so a locker that held the lock long enough is relaunched at once (step 0);
// terminatedAt_ is cleared because the hang wait is over.
void Guardian::lockerEnded(std::int64_t now) {
  settle(now);
  lockerAlive_ = false;
  terminatedAt_.reset();
  relaunchAt_ = now + BackOffMs(step_);
}

// The lock window was not pinged while the session was ending: its silence then is no hang.
void Guardian::sessionGoesOn(std::int64_t now) {
  sessionEnding_ = false;
  lastSign_ = now;
  // A ping is due at once, so a lock window hung meanwhile is caught without waiting a full
  // period.
  nextPing_ = now;
}

std::vector<Guardian::Action> Guardian::due(std::int64_t now) {
  settle(now);
  if (sessionEnding_ && now - sessionEndingSince_ >= kSessionEndWaitMs) sessionGoesOn(now);
  if (!lockerAlive_) {
    // While the session ends, the system itself ends the locker: nothing to bring back.
    if (sessionEnding_ || relaunching_ || now < relaunchAt_) return {};
    relaunching_ = true;
    // Counted before the result, so a failed relaunch backs off by the new step, and RunGuardian
    // records it before the relaunch runs.
    ++step_;
    return {Action::Relaunch};
  }
  if (terminatedAt_) {
    if (now - *terminatedAt_ < kTerminatedAfterMs) return {};
    lockerEnded(now);  // it does not end: the lock comes back all the same
    // lockerEnded has cleared terminatedAt_ and marked the locker dead, so this second call takes
    // the relaunch branch and recurses no further.
    return due(now);
  }
  if (sessionEnding_) return {};
  // Example: last answer at 5000 ms with a window seen gives hung at 15000; with no window seen
  // yet, 35000.
  if (now >= hungAt()) {
    terminatedAt_ = now;
    return {Action::TerminateLocker};
  }
  if (now < nextPing_) return {};
  nextPing_ = now + kPingEveryMs;
  return {Action::Ping};
}

// Checks the same states as due and in a matching order, so the wait ends exactly when due would
// first act.
std::int64_t Guardian::wakeAtMs() const {
  if (ended_ || relaunching_) return kNever;
  if (terminatedAt_) return *terminatedAt_ + kTerminatedAfterMs;  // only while the locker is alive
  if (sessionEnding_) return sessionEndingSince_ + kSessionEndWaitMs;
  if (!lockerAlive_) return relaunchAt_;
  return std::min(nextPing_, hungAt());
}

namespace {

// Example: 255 gives "0xFF".
std::string hex(std::uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(code));
  return text;
}

// Every wake but a timeout is logged; an unknown kind counts as a Time event.
Guardian::Event eventOf(const platform::GuardianWake& wake, platform::GuardianHost& host) {
  using Wake = platform::GuardianWake;
  switch (wake.kind) {
    case Wake::TimedOut: return Guardian::Event::Time;
    case Wake::StoodDown: host.log("stood down"); return Guardian::Event::StoodDown;
    case Wake::LockerEnded:
      host.log("the locker ended, exit code " + hex(wake.exitCode));
      return Guardian::Event::LockerEnded;
    case Wake::SessionEnding: host.log("the session is ending"); return Guardian::Event::SessionEnding;
    case Wake::SessionEndCancelled: host.log("the session goes on"); return Guardian::Event::SessionEndCancelled;
    case Wake::SessionEnded: host.log("the session has ended"); return Guardian::Event::SessionEnded;
  }
  return Guardian::Event::Time;
}

// An unknown answer counts as no answer, so it moves toward the hang limit.
Guardian::Event pingResult(platform::Answer answer) {
  switch (answer) {
    case platform::Answer::Answered: return Guardian::Event::Answered;
    case platform::Answer::NoAnswer: return Guardian::Event::NoAnswer;
    case platform::Answer::NoWindow: return Guardian::Event::NoWindow;
  }
  return Guardian::Event::NoAnswer;
}

}  // namespace

void RunGuardian(platform::GuardianHost& host) {
  Guardian guardian(host.relaunchStep(), host.tickMs());
  // The step last written to the host, so the record is written only when it changes.
  int step = guardian.relaunchStep();
  host.log("watching the lock");
  std::deque<Guardian::Event> events;  // the results of actions, before the next wait
  for (;;) {
    // The host is waited on only when no action results are queued; those are handled first.
    if (events.empty()) {
      const std::int64_t wakeAt = guardian.wakeAtMs();
      // The absolute wake time becomes a delay from the host's clock, 0 when it is already past.
      events.push_back(eventOf(host.wait(wakeAt == kNever ? kNever : std::max<std::int64_t>(0, wakeAt - host.tickMs())), host));
    }
    const Guardian::Event event = events.front();
    events.pop_front();
    const std::vector<Guardian::Action> actions = guardian.on(event, host.tickMs());
    // Written after each event and before its actions run, so a reset by settle or a relaunch's
    // increment is in the record before the relaunch starts.
    if (guardian.relaunchStep() != step) host.setRelaunchStep(step = guardian.relaunchStep());
    for (Guardian::Action action : actions) {
      switch (action) {
        case Guardian::Action::Ping: events.push_back(pingResult(host.pingLockWindow())); break;
        case Guardian::Action::TerminateLocker:
          host.log("the lock window has not answered for too long: ending the locker");
          host.terminateLocker();
          break;
        case Guardian::Action::Relaunch: {
          const bool started = host.relaunchLocker();
          host.log(started ? "started Velmora again into the lock" : "could not start Velmora again");
          events.push_back(started ? Guardian::Event::Relaunched : Guardian::Event::RelaunchFailed);
          break;
        }
        case Guardian::Action::LockSession: host.lockWorkStation(); break;
        // Returns at once; on returns End only alone, so no action is dropped.
        case Guardian::Action::End: return;
      }
    }
  }
}

}  // namespace lock
