// Writing the autorun entries, and what the user is told when Windows refuses or switches them off.
#include "settings/autorun.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace settings {

namespace {

using platform::RegRoot;

constexpr const char* kWarning = "警告！";
constexpr const char* kNotice = "提示！";

std::string keyPath(RegRoot root) {
  return (root == RegRoot::LocalMachine ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") + std::string(kAutorunKey);
}

std::string reason(RegRoot root, long code) {
  if (code != platform::kErrorAccessDenied) return "系统错误代码 " + std::to_string(code) + "。";
  return root == RegRoot::LocalMachine ? "没有写入权限，请以管理员身份运行本程序后再应用。" : "没有写入权限。";
}

AutorunNotice failure(const char* what, RegRoot root, long code) {
  return {std::string(what) + "\n" + keyPath(root) + "\n" + reason(root, code) + "\n其余设置已经保存。", kWarning};
}

// Sets value "Velmora" under the root's Run key, which it creates when missing.
long setValue(platform::System& system, RegRoot root, const std::string& data) {
  std::vector<std::uint8_t> bytes(data.begin(), data.end());
  bytes.push_back(0);  // a REG_SZ counts its terminating zero
  platform::RegKey key = 0;
  long result = system.regCreateKey(root, std::string(kAutorunKey), &key);
  if (result == 0) {
    result = system.regSetValueEx(key, std::string(kAutorunValue), platform::kRegSz, bytes);
    system.regCloseKey(key);
  }
  return result;
}

// The text of value "Velmora" under the root's Run key; nothing when there is no such text.
std::optional<std::string> readValue(platform::System& system, RegRoot root) {
  platform::RegKey key = 0;
  if (system.regOpenKeyEx(root, std::string(kAutorunKey), platform::kKeyQueryValue, &key) != 0) return std::nullopt;
  std::string text;
  const long result = system.regQueryText(key, std::string(kAutorunValue), &text);
  system.regCloseKey(key);
  if (result != 0) return std::nullopt;
  return text;
}

long deleteUserValue(platform::System& system) {
  platform::RegKey key = 0;
  long result = system.regOpenKeyEx(RegRoot::CurrentUser, std::string(kAutorunKey), platform::kKeySetValue, &key);
  if (result == 0) {
    result = system.regDeleteValue(key, std::string(kAutorunValue));
    system.regCloseKey(key);
  }
  return result == platform::kErrorFileNotFound ? 0 : result;
}

// Whether the user switched the root's entry off in Task Manager's start-up list.
bool switchedOffAtStartup(platform::System& system, RegRoot root) {
  platform::RegKey key = 0;
  if (system.regOpenKeyEx(root, std::string(kStartupApprovedKey), platform::kKeyQueryValue, &key) != 0) return false;
  std::uint32_t type = 0, size = 64;
  std::vector<std::uint8_t> data(size);
  const long result = system.regQueryValueEx(key, std::string(kAutorunValue), &type, data, &size);
  system.regCloseKey(key);
  if (result != 0 || type != platform::kRegBinary) return false;
  data.resize(std::min<std::size_t>(size, data.size()));
  return IsSwitchedOff(data);
}

AutorunNotice switchedOff() {
  return {"Velmora 的自动运行已在任务管理器的“启动”页中被禁用，登录 Windows 时不会启动。\n"
          "如需自动运行，请在那里启用“Velmora”。",
          kNotice};
}

AutorunNotice thisUserOnly(bool ownInstall) {
  return {std::string("Velmora 将只在当前用户登录 Windows 时自动运行。\n") +
              (ownInstall ? "它安装在当前用户自己的文件夹中，不为其他用户运行。"
                          : "为所有用户设置自动运行需要以管理员身份运行本程序。"),
          kNotice};
}

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string AutorunData(std::string_view folder, bool on) {
  return on ? std::string(folder) + "\\Velmora.exe" : "Velmora.exe";
}

std::string UserAutorunData(std::string_view folder) { return "\"" + AutorunData(folder, true) + "\""; }

bool IsWithinFolder(std::string_view path, std::string_view folder) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.remove_suffix(1);
  if (folder.empty() || path.size() < folder.size()) return false;
  for (std::size_t i = 0; i < folder.size(); ++i)
    if (foldAscii(path[i]) != foldAscii(folder[i])) return false;
  return path.size() == folder.size() || path[folder.size()] == '\\' || path[folder.size()] == '/';
}

bool IsSwitchedOff(const std::vector<std::uint8_t>& approved) { return !approved.empty() && (approved[0] & 1) != 0; }

std::optional<AutorunNotice> WriteAutorun(platform::System& system, bool on, bool switchedOn) {
  const std::string folder = system.executableFolder();
  // A program in the user's own profile is a file that user may replace: it never becomes an
  // entry that runs for everyone who signs in. Its entry is the current user's.
  const bool ownInstall = IsWithinFolder(folder, system.userProfileFolder());
  // On every Apply, as ever; it names this program only when it is everyone's to run.
  const long machine = setValue(system, RegRoot::LocalMachine, AutorunData(folder, on && !ownInstall));
  const std::string ours = UserAutorunData(folder);
  const bool userValueIsOurs = readValue(system, RegRoot::CurrentUser) == ours;

  // Off, or on for everyone: a value of ours for the current user would start Velmora (twice).
  if (userValueIsOurs && (!on || (machine == 0 && !ownInstall)))
    if (const long result = deleteUserValue(system))
      return failure("自动运行项未能从注册表删除：", RegRoot::CurrentUser, result);

  if (!on) {
    // Nothing the user asked for failed, unless the machine-wide value still starts this program.
    if (machine != 0 && readValue(system, RegRoot::LocalMachine) == AutorunData(folder, true))
      return failure("自动运行未能关闭，Velmora 仍会在每个用户登录时启动：", RegRoot::LocalMachine, machine);
    return std::nullopt;
  }
  if (!ownInstall) {
    if (machine == 0) {
      if (switchedOn && switchedOffAtStartup(system, RegRoot::LocalMachine)) return switchedOff();
      return std::nullopt;
    }
    if (machine != platform::kErrorAccessDenied)
      return failure("自动运行项未能写入注册表：", RegRoot::LocalMachine, machine);
  }

  // The current user's entry: told the first time it is written or changes, or when the user
  // has just switched autorun on, not on every Apply.
  if (!userValueIsOurs)
    if (const long result = setValue(system, RegRoot::CurrentUser, ours))
      return failure("自动运行项未能写入注册表：", RegRoot::CurrentUser, result);
  if (userValueIsOurs && !switchedOn) return std::nullopt;
  if (switchedOffAtStartup(system, RegRoot::CurrentUser)) return switchedOff();
  return thisUserOnly(ownInstall);
}

}  // namespace settings
