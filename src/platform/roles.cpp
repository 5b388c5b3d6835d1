/*
 * Writes and reads the command lines of the launcher, guardian and take-over roles. RoleArguments
 * writes a role prefix, then three handle values in lowercase hexadecimal and the nonce, separated
 * by commas. LauncherArguments puts the launcher word with the starter's handle in front,
 * separated by one space. ParseInvocation accepts only those exact shapes and returns a default
 * Invocation, the program, for anything else.
 */
#include "platform/roles.h"

#include <charconv>
#include <vector>

namespace platform {

namespace {

// "/guardian:1a4,1a8,1ac,<nonce>": handle values in hexadecimal, as few digits as they need.
constexpr std::string_view kLauncher = "/launch:";
constexpr std::string_view kGuardian = "/guardian:";
constexpr std::string_view kTakeOver = "/takeover:";
constexpr std::size_t kNonceDigits = 32;

// std::to_chars in base 16 writes lowercase digits with no leading zeros, so 0x1a4 becomes "1a4".
// The most a value can need is two digits per byte, which is the buffer's size.
std::string hex(std::uintptr_t value) {
  char text[2 * sizeof value];
  const auto end = std::to_chars(text, text + sizeof text, value, 16).ptr;
  return {text, end};
}

// Rejects empty text, more digits than the type holds, trailing characters ("1a4x" stops before
// the x) and zero, since a zero handle refers to nothing.
std::optional<std::uintptr_t> handleValue(std::string_view text) {
  std::uintptr_t value = 0;
  if (text.empty() || text.size() > 2 * sizeof value) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc{} || end != text.data() + text.size() || value == 0) return std::nullopt;
  return value;
}

// Only lowercase hexadecimal passes, matching what RoleArguments writes.
bool isNonce(std::string_view text) {
  if (text.size() != kNonceDigits) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Empty parts are kept: "a,,b" gives three and "a," gives two, so a stray separator changes the
// count and fails the shape checks.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Is only called with Guardian or TakeOver; any other role gets the take-over prefix.
std::string_view prefixOf(Role role) { return role == Role::Guardian ? kGuardian : kTakeOver; }

// One role argument of a guardian or a process taking a lock over.
std::optional<std::pair<Role, RoleHandles>> parseRole(std::string_view argument) {
  for (Role role : {Role::Guardian, Role::TakeOver}) {
    if (!argument.starts_with(prefixOf(role))) continue;
    const auto parts = split(argument.substr(prefixOf(role).size()), ',');
    if (parts.size() != 4 || !isNonce(parts[3])) return std::nullopt;
    const auto peer = handleValue(parts[0]), record = handleValue(parts[1]), standDown = handleValue(parts[2]);
    if (!peer || !record || !standDown) return std::nullopt;
    return std::pair{role, RoleHandles{*peer, *record, *standDown, std::string(parts[3])}};
  }
  return std::nullopt;
}

}  // namespace

std::string RoleArguments(Role role, const RoleHandles& h) {
  return std::string(prefixOf(role)) + hex(h.peer) + "," + hex(h.record) + "," + hex(h.standDown) + "," + h.nonce;
}

std::string LauncherArguments(std::uintptr_t starter, Role starts, const RoleHandles& handles) {
  return std::string(kLauncher) + hex(starter) + " " + RoleArguments(starts, handles);
}

Invocation ParseInvocation(std::string_view arguments) {
  const auto words = split(arguments, ' ');
  // A doubled or trailing space yields an empty word, so the word count no longer matches.
  if (words.size() == 1) {
    if (const auto role = parseRole(words[0])) return {role->first, role->second};
  } else if (words.size() == 2 && words[0].starts_with(kLauncher)) {
    const auto starter = handleValue(words[0].substr(kLauncher.size()));
    if (const auto role = parseRole(words[1]); starter && role)
      return {Role::Launcher, role->second, role->first, *starter};
  }
  return {};
}

}  // namespace platform
