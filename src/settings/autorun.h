// The autorun entries behind "系统启动时自动运行": the machine-wide value written on every Apply,
// and the current user's value where Windows refuses that one or the program is the user's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

namespace settings {

// Where and under which name the autorun entries are written, under HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER alike.
inline constexpr std::string_view kAutorunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kAutorunValue = "Velmora";
// Where Task Manager's start-up list keeps the user's on/off choice for the entries of the Run
// key of the same root. Velmora only reads it.
inline constexpr std::string_view kStartupApprovedKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// The machine-wide data: the program's folder joined with "\Velmora.exe" when autorun is on (as
// the folder is reported, so a drive root gives "C:\\Velmora.exe"), the bare file name when off.
std::string AutorunData(std::string_view folder, bool on);

// The current user's data: the program's full path in quotes.
std::string UserAutorunData(std::string_view folder);

// Whether `path` is `folder` or lies below it, letter case aside; false for an empty folder.
bool IsWithinFolder(std::string_view path, std::string_view folder);

// Whether a StartupApproved value says its entry is switched off: Windows marks an entry that is
// on with an even first byte (02, 06) and one the user switched off with an odd one (03).
bool IsSwitchedOff(const std::vector<std::uint8_t>& approved);

// What Apply tells about autorun, when there is something to tell.
struct AutorunNotice {
  std::string text;
  std::string title;
};

// Writes the entries for the box's state. `switchedOn`: the user has just turned autorun on.
// Nothing to tell when everything went as asked and the user knows where Velmora starts.
std::optional<AutorunNotice> WriteAutorun(platform::System& system, bool on, bool switchedOn);

}  // namespace settings
