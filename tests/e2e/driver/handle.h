// A kernel handle that vdrive owns: closed when it goes out of scope.
#pragma once

#include <windows.h>

namespace vdrive {

struct Handle {
  HANDLE value;
  explicit Handle(HANDLE h) : value(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (value && value != INVALID_HANDLE_VALUE) CloseHandle(value);
  }
};

}  // namespace vdrive
