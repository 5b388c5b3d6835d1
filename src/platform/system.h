// The system operations the windows call, with the arguments they pass. The Win32
// implementation makes exactly these calls; the test fake records them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/types.h"

namespace platform {

using WindowHandle = ui::NativeHandle;

struct Rect {
  long left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A monitor as the system reports it, in physical pixels on the virtual screen: its whole
// rectangle, its work area (less the task bar) and its DPI.
struct Monitor {
  Rect rect;
  Rect work;
  int dpi = 96;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// SetWindowPos arguments used by the windows.
constexpr std::intptr_t kHwndTopmost = -1;
constexpr unsigned kSwpNoSize = 1;
constexpr unsigned kSwpNoMove = 2;
constexpr unsigned kSwpNoActivate = 0x10;

// ShowWindow commands used by the windows.
constexpr int kSwRestore = 9;

// SystemParametersInfo actions used by the lock window.
constexpr unsigned kSpiSetScreenSaveActive = 17;
constexpr unsigned kSpiSetScreenSaverRunning = 97;

// mouse_event flags.
constexpr unsigned kMouseLeftDown = 2;
constexpr unsigned kMouseLeftUp = 4;

// Window messages sent to the program's own windows.
constexpr unsigned kWmSysCommand = 0x0112;
constexpr std::uintptr_t kScMonitorPower = 0xF170;

// Registry roots and value types, with their Windows numbers.
enum class RegRoot : std::uint32_t { ClassesRoot = 0x80000000, CurrentUser = 0x80000001, LocalMachine = 0x80000002 };
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
using RegKey = std::uintptr_t;
// Key access rights asked for, and the error codes the windows tell apart.
constexpr std::uint32_t kKeyQueryValue = 0x0001;
constexpr std::uint32_t kKeySetValue = 0x0002;
constexpr long kErrorFileNotFound = 2;
constexpr long kErrorAccessDenied = 5;

// The accessibility features whose hot keys open prompts and settings pages (five Shift presses,
// a long right Shift or Num Lock, Left Alt + Left Shift + Num Lock or Print Screen). Each keeps
// its flags (dwFlags) with these two bits at the same place.
enum class AccessibilityFeature { StickyKeys, FilterKeys, ToggleKeys, MouseKeys, HighContrast };
constexpr std::size_t kAccessibilityFeatures = 5;
constexpr std::uint32_t kFeatureOn = 0x1;
constexpr std::uint32_t kFeatureHotKeyActive = 0x4;

// Local date and time, to the second, as seconds from midnight (local) at the start of 1 January
// 1601: a difference is a duration, and the value modulo 86400 the time of day.
using LocalTime = std::int64_t;

class System {
 public:
  virtual ~System() = default;

  // user32
  virtual bool setWindowPos(WindowHandle window, std::intptr_t insertAfter, int x, int y, int cx, int cy,
                            unsigned flags) = 0;
  // nullptr frees the pointer.
  virtual bool clipCursor(const Rect* rect) = 0;
  virtual bool setCursorPos(int x, int y) = 0;
  virtual void mouseEvent(unsigned flags, int dx, int dy, unsigned data, std::uintptr_t extra) = 0;
  virtual int systemParametersInfo(unsigned action, unsigned uiParam, std::uintptr_t pvParam, unsigned winIni) = 0;
  virtual int showCursor(bool show) = 0;
  virtual std::intptr_t sendMessage(WindowHandle window, unsigned message, std::uintptr_t wParam,
                                    std::intptr_t lParam) = 0;
  // Whether a visible top-level window of another program lies above `window` in the z-order: the
  // program's own windows (those `window` owns, the covers of a full-screen lock) do not count.
  virtual bool isCovered(WindowHandle window) = 0;
  // Any program may minimise or hide any window: whether it is either.
  virtual bool isOutOfSight(WindowHandle window) = 0;
  virtual bool showWindow(WindowHandle window, int command) = 0;
  // The monitors. Their number and the virtual screen's rectangle are cheap to ask, on every tick;
  // the list itself is worth enumerating only when those changed, or now and then.
  virtual int monitorCount() = 0;
  virtual Rect virtualScreen() = 0;
  virtual std::vector<Monitor> monitors() = 0;
  // SetForegroundWindow on the window, or on the window of its own above it that takes the input
  // (a message box, the screensaver).
  virtual bool setForegroundWindow(WindowHandle window) = 0;

  // The keyboard while locked. A low-level keyboard hook, on a thread that does nothing else,
  // decides every key of the session by KeyGuard (key_guard.h); each time it swallows a key going
  // to another program's window it calls `takeForeground` on this, the user-interface, thread.
  // While held it is installed again every few seconds (Windows removes a hook that answers too
  // slowly, without notice). False when it cannot be installed.
  virtual bool holdKeyboard(std::function<void()> takeForeground) = 0;
  virtual void releaseKeyboard() = 0;
  // Installs the hook again at once, the new one before the old one goes.
  virtual void renewKeyboardHold() = 0;
  // SystemParametersInfo SPI_GET... of the feature: its flags, or nothing when they cannot be read.
  virtual std::optional<std::uint32_t> accessibilityFlags(AccessibilityFeature feature) = 0;
  // SPI_SET... of the feature with these flags and its other settings as they are, fWinIni 0.
  virtual bool setAccessibilityFlags(AccessibilityFeature feature, std::uint32_t flags) = 0;

  // The guardian of a lock (lock/guardian.h), from the locker's side. The lock's record holds
  // `state` (lock/handover.h) for the guardian and for a Velmora that takes the lock over; false
  // when it cannot be made. A Velmora that took a lock over holds the record it was handed.
  virtual bool openLockRecord(const std::vector<std::uint8_t>& state) = 0;
  // The window the guardian pings to tell a hung locker.
  virtual void recordLockWindow(WindowHandle window) = 0;
  // Starts a guardian outside this process's tree; it is running from then on until it ends.
  virtual bool startGuardian() = 0;
  virtual bool guardianRunning() = 0;
  // Tells the guardian to stand down and waits until it has ended; the record goes with it.
  virtual void standDownGuardian() = 0;

  // advapi32 registry; names and REG_SZ data in UTF-8 (data with its terminating zero). Key and
  // value names are converted to the ANSI code page at the call; REG_SZ data is written with the
  // wide-character call, so that any folder name survives.
  // Results are the Windows error codes (0 is success).
  virtual long regCreateKey(RegRoot root, const std::string& subKey, RegKey* key) = 0;
  virtual long regSetValueEx(RegKey key, const std::string& valueName, std::uint32_t type,
                             const std::vector<std::uint8_t>& data) = 0;
  virtual long regOpenKeyEx(RegRoot root, const std::string& subKey, std::uint32_t access, RegKey* key) = 0;
  // `size` is the buffer size in bytes on entry and the data size on return.
  virtual long regQueryValueEx(RegKey key, const std::string& valueName, std::uint32_t* type,
                               std::vector<std::uint8_t>& data, std::uint32_t* size) = 0;
  virtual long regCloseKey(RegKey key) = 0;
  virtual long regDeleteValue(RegKey key, const std::string& valueName) = 0;
  // A REG_SZ value as text, through the wide-character call; a value of another type is
  // ERROR_UNSUPPORTED_TYPE (1630).
  virtual long regQueryText(RegKey key, const std::string& valueName, std::string* text) = 0;
  // Text from bytes in the system's ANSI code page, as the "A" calls hand it back.
  virtual std::string fromAnsi(const std::vector<std::uint8_t>& bytes) = 0;

  // shell
  virtual bool fileExists(const std::string& path) = 0;
  // The name of a normal file (not hidden, system or a directory) at `path`, or empty.
  virtual std::string findNormalFile(const std::string& path) = 0;
  virtual bool openDocument(const std::string& target) = 0;  // a web address or a mailto: link
  virtual bool startProgram(const std::string& path) = 0;
  // The folder of the running executable, ending in a separator only at a drive's root.
  virtual std::string executableFolder() = 0;
  // The current user's profile folder (C:\Users\name), empty when it is not known.
  virtual std::string userProfileFolder() = 0;

  // clock and random numbers
  virtual LocalTime now() = 0;
  virtual double random() = 0;  // in [0, 1)
  virtual void randomize() = 0;  // reseed from the clock
};

}  // namespace platform
