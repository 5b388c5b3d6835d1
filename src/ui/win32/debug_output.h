// Failures that nobody can be shown (a window that could not be made, an exception that escaped an
// event handler): one line of debug output each, which a debugger, DebugView or Wine's debug
// channel shows. Never a message box: while the machine is locked the lock shows nothing but its
// label.
#pragma once

#include <windows.h>

#include <exception>
#include <string>
#include <string_view>

#include "ui/win32/wide.h"

namespace win32 {

inline void debugLine(std::string_view line) {
  OutputDebugStringW(widen("Velmora: " + std::string(line) + "\n").c_str());
}

// What the exception being handled is, for its line of debug output. Only inside a catch.
inline std::string caughtException() {
  try {
    throw;
  } catch (const std::exception& e) {
    return std::string("an exception: ") + e.what();
  } catch (...) {
    return "an exception of no standard type";
  }
}

}  // namespace win32
