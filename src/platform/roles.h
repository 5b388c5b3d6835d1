// The roles Velmora.exe runs in, told by its first argument. Started without one (or with one that
// is not a role of these), it is the program. While a lock holds, the program starts itself in two
// more roles (lock/guardian.h): a guardian that watches it, and, when it ends without the password,
// a Velmora that takes the lock over; a short launcher starts each of them, so that neither is a
// descendant of the process that asked for it.
//
// A role's argument carries handles that only the process started for it inherits, and a random
// nonce that the lock's record holds as well: started by hand, a role refers to nothing and ends.
// Nothing secret is ever on a command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class Role { Program, Launcher, Guardian, TakeOver };

// Handle values as the started process finds them in its own table.
struct RoleHandles {
  std::uintptr_t peer = 0;       // the process that asked for this one (the locker or the guardian)
  std::uintptr_t record = 0;     // the lock's record, an unnamed section
  std::uintptr_t standDown = 0;  // the event that stands the guardian down
  std::string nonce;             // 32 hexadecimal digits, as the record holds them
  friend bool operator==(const RoleHandles&, const RoleHandles&) = default;
};

struct Invocation {
  Role role = Role::Program;
  RoleHandles handles;           // Guardian and TakeOver; for a Launcher, those of the role it starts
  Role starts = Role::Program;   // Launcher: the role it starts
  std::uintptr_t starter = 0;    // Launcher: the process that started it, to hand the new one back to
  friend bool operator==(const Invocation&, const Invocation&) = default;
};

// The arguments of a process in `role` (everything after the program's name).
std::string RoleArguments(Role role, const RoleHandles& handles);
std::string LauncherArguments(std::uintptr_t starter, Role starts, const RoleHandles& handles);

// What the arguments after the program's name ask for. Anything that is not exactly one of the
// forms above is the program: the program itself takes no command line.
Invocation ParseInvocation(std::string_view arguments);

}  // namespace platform
