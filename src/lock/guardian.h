// The guardian. No user program can stop Ctrl+Alt+Del, and from its screen anyone at a locked
// machine can end Velmora in Task Manager; a crash or a hang would open the desktop as well. So
// while the machine is locked a small Velmora.exe in a role of its own (platform/roles.h) watches
// the locker, the Velmora holding the lock. When the locker ends for any reason but the password or
// the end of the session, or stops answering, the guardian starts Velmora again straight into the
// lock (handed the lock's password and settings, lock/handover.h), then asks Windows to lock the
// session: on an account without a Windows password, Windows' lock opens with a click, and the
// lock started again is the only guard. It gives up only when the locker stands it down (the
// password, the session's end, or a lock that could not be taken over) or the session ends: a
// limit on relaunches would be a way past the lock, so they only back off.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/guardian_host.h"

namespace lock {

// The guardian's decisions: events in, actions out, time in milliseconds of a steady clock.
class Guardian {
 public:
  enum class Event {
    Time,           // wakeAtMs() has come
    LockerEnded,    // the locker's process has ended (killed, crashed, or ended by us for a hang)
    Answered,       // the lock window answered a ping
    NoAnswer,       // ... did not
    NoWindow,       // the locker has no lock window (yet)
    Relaunched,     // a Velmora taking the lock over has started and is the locker now
    RelaunchFailed, // ... could not be started
    StoodDown,
    SessionEnding,
    SessionEndCancelled,
    SessionEnded,
  };
  enum class Action { Ping, TerminateLocker, Relaunch, LockSession, End };

  static constexpr std::int64_t kPingEveryMs = 1000;
  // A lock window that answers nothing for this long is hung: its locker counts as dead.
  static constexpr std::int64_t kHungAfterMs = 10'000;
  // A locker that has shown no lock window for this long (one taking the lock over is slow to
  // start on a busy machine) counts as dead as well.
  static constexpr std::int64_t kNoWindowAfterMs = 30'000;
  // A locker that held the lock this long before it ended starts the back-off afresh.
  static constexpr std::int64_t kSettledAfterMs = 60'000;
  // A locker ended for a hang that is still there after this is left behind.
  static constexpr std::int64_t kTerminatedAfterMs = 5'000;
  // A session that said it would end and has not ended after this goes on: any program can send
  // the question, and a guardian waiting for an end that never comes would bring nothing back.
  static constexpr std::int64_t kSessionEndWaitMs = 20'000;

  // The delay before relaunch number `step` in a row (from 0): at once, then 1 s doubling to 30 s.
  static std::int64_t BackOffMs(int step);

  // `relaunchStep` comes from the lock's record: a guardian started again goes on from there.
  Guardian(int relaunchStep, std::int64_t nowMs);

  std::vector<Action> on(Event event, std::int64_t nowMs);
  // When the next Time event is due.
  std::int64_t wakeAtMs() const;
  int relaunchStep() const { return step_; }

 private:
  std::vector<Action> due(std::int64_t now);
  void settle(std::int64_t now);
  void lockerEnded(std::int64_t now);
  void sessionGoesOn(std::int64_t now);
  std::int64_t hungAt() const { return lastSign_ + (windowSeen_ ? kHungAfterMs : kNoWindowAfterMs); }

  int step_;
  bool lockerAlive_ = true;
  std::int64_t watchedSince_;
  std::int64_t lastSign_;  // the last answer, or the start of the watch
  bool windowSeen_ = false;
  std::int64_t nextPing_;
  std::optional<std::int64_t> terminatedAt_;
  std::int64_t relaunchAt_ = 0;
  bool relaunching_ = false;
  bool sessionEnding_ = false;
  std::int64_t sessionEndingSince_ = 0;
  bool ended_ = false;
};

// Runs a guardian on `host` until it ends: the host's wakes are its events, its actions go to the
// host, and what it decides goes to the host's log.
void RunGuardian(platform::GuardianHost& host);

}  // namespace lock
