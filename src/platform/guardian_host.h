// What the guardian (lock/guardian.h) asks of the system: a process of the lock's to wait on, its
// lock window to ping, a Velmora to start outside the guardian's process tree, and Windows' own lock.
// The Win32 implementation waits on handles and messages; the test fake plays a script.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct GuardianWake {
  enum Kind {
    TimedOut,
    StoodDown,            // the locker told the guardian to end: the password or the session's end
    LockerEnded,          // the process holding the lock has ended, with `exitCode`
    SessionEnding,        // the session asks whether it may end
    SessionEndCancelled,  // ... and then did not
    SessionEnded,
  };
  Kind kind = TimedOut;
  std::uint32_t exitCode = 0;
};

enum class Answer { Answered, NoAnswer, NoWindow };

class GuardianHost {
 public:
  virtual ~GuardianHost() = default;

  // Milliseconds of a steady clock.
  virtual std::int64_t tickMs() = 0;
  // Waits, without using the processor, for the first of the wakes above, at most `timeoutMs`.
  virtual GuardianWake wait(std::int64_t timeoutMs) = 0;
  // A message to the locker's lock window, answered within about a second or not; NoWindow when
  // the locker has no lock window (yet).
  virtual Answer pingLockWindow() = 0;
  // Ends the locker as Task Manager does; its end comes as a wake.
  virtual bool terminateLocker() = 0;
  // Starts Velmora taking the lock over, outside the guardian's process tree, and watches it as the
  // locker from then on. False when it could not be started.
  virtual bool relaunchLocker() = 0;
  // LockWorkStation: Windows' own lock, over everything.
  virtual bool lockWorkStation() = 0;
  // How many relaunches in a row the lock has seen, kept in the lock's record.
  virtual int relaunchStep() = 0;
  virtual void setRelaunchStep(int step) = 0;
  // A line for whoever follows the program's debug output.
  virtual void log(const std::string& line) = 0;
};

}  // namespace platform
