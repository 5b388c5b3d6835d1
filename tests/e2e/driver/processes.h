// What Task Manager and a crash do to a process, from vdrive's: the processes of one program by
// role, ending one as "End task" does, a fault in one, and the debug output of every process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vdrive {

struct ProcessEntry {
  DWORD pid = 0;
  DWORD parent = 0;
  std::wstring commandLine;  // empty when it cannot be read
};

// Every process whose executable has this name (case aside).
std::vector<ProcessEntry> processesNamed(const std::wstring& exe);

// The role a process of a program runs in, from its first argument as Velmora writes its roles
// ("/guardian:..." is "guardian"); "program" without arguments.
std::wstring roleOf(const std::wstring& commandLine);

// TerminateProcess with exit code 1, as Task Manager's "End task" does.
bool endProcess(DWORD pid);

// A thread of the process started at address 0: an access violation there, a real crash.
bool crashProcess(DWORD pid);

// Prints what every process on the desktop writes with OutputDebugString, "PID<TAB>text" a line,
// after a first line "ready", for `lifetimeMs`; as a debug-output viewer does, through the system's
// DBWIN buffer. False when another viewer holds it.
bool followDebugOutput(DWORD lifetimeMs);

}  // namespace vdrive
