/*
 * Turns key descriptions and screen points into synthesized input events and hands them to
 * SendInput. parseKeys accepts either "text:" followed by characters, each sent as a Unicode
 * down/up pair, or a chord of key names joined by "+". keyCode resolves each name, and keyEvent
 * adds the scan code and the extended flag. The chord's keys go down in order and come up in
 * reverse, with Shift put in front when a character needs it. movePointer and clickPointer place
 * the cursor and send absolute mouse events scaled to the primary screen.
 */
#include "input.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>

namespace vdrive {

namespace {

struct NamedKey {
  std::wstring_view name;
  WORD vk;
};

// Several names map to one key (enter/return, esc/escape, del/delete); they are compared after
// lowercasing, so "Enter" matches too.
constexpr NamedKey kNamedKeys[] = {
    {L"enter", VK_RETURN}, {L"return", VK_RETURN}, {L"tab", VK_TAB},      {L"esc", VK_ESCAPE},
    {L"escape", VK_ESCAPE}, {L"space", VK_SPACE},  {L"back", VK_BACK},    {L"backspace", VK_BACK},
    {L"delete", VK_DELETE}, {L"del", VK_DELETE},   {L"insert", VK_INSERT}, {L"home", VK_HOME},
    {L"end", VK_END},       {L"pgup", VK_PRIOR},   {L"pgdn", VK_NEXT},    {L"up", VK_UP},
    {L"down", VK_DOWN},     {L"left", VK_LEFT},    {L"right", VK_RIGHT},  {L"ctrl", VK_CONTROL},
    {L"alt", VK_MENU},      {L"shift", VK_SHIFT},  {L"win", VK_LWIN},     {L"rwin", VK_RWIN},
    {L"apps", VK_APPS},     {L"ralt", VK_RMENU},   {L"rctrl", VK_RCONTROL},
};

// Keys whose scan code has the E0 prefix on a real keyboard.
bool isExtended(WORD vk) {
  switch (vk) {
    case VK_DELETE: case VK_INSERT: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT: case VK_LWIN: case VK_RWIN: case VK_APPS:
    case VK_RMENU: case VK_RCONTROL:
      return true;
    default:
      return false;
  }
}


// The UTF-16 unit goes in wScan with wVk left zero; a character outside the basic plane arrives as
// two units, each sent as its own down/up pair.
INPUT unicodeEvent(wchar_t unit, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wScan = unit;
  input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
  return input;
}

std::wstring lower(std::wstring_view text) {
  std::wstring result{text};
  for (auto& c : result) c = static_cast<wchar_t>(std::towlower(c));
  return result;
}

// One key name: a named key, f1..f24, vk:0xNN, or a single character (its shift state is added).
std::optional<WORD> keyCode(std::wstring_view name, bool& shift) {
  const std::wstring key = lower(name);
  for (const auto& named : kNamedKeys)
    if (key == named.name) return named.vk;
  // "f5" gives VK_F1 + 4; "f0" or "f25" matches none of the later cases and ends as nullopt.
  if (key.size() >= 2 && key[0] == L'f' && std::iswdigit(key[1])) {
    const long n = std::wcstol(key.c_str() + 1, nullptr, 10);
    if (n >= 1 && n <= 24) return static_cast<WORD>(VK_F1 + n - 1);
  }
  if (key.starts_with(L"vk:")) {
    // Base 0 reads "0x41" as hex and "65" as decimal; 0 and values of 256 or more are rejected.
    const unsigned long vk = std::wcstoul(key.c_str() + 3, nullptr, 0);
    if (vk > 0 && vk < 256) return static_cast<WORD>(vk);
    return std::nullopt;
  }
  // The name as given, not lowercased, keeps its case: for "A", bit 0 of VkKeyScanW's high byte
  // (Shift) is set, so shift turns on and the A key is returned.
  if (name.size() == 1) {
    const SHORT scan = VkKeyScanW(name[0]);
    if (scan == -1) return std::nullopt;
    shift = shift || (HIBYTE(scan) & 1);
    return LOBYTE(scan);
  }
  return std::nullopt;
}

}  // namespace

INPUT keyEvent(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (isExtended(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}

std::optional<std::vector<INPUT>> parseKeys(std::wstring_view keys) {
  std::vector<INPUT> inputs;
  if (keys.starts_with(L"text:")) {
    for (wchar_t unit : keys.substr(5)) {
      inputs.push_back(unicodeEvent(unit, false));
      inputs.push_back(unicodeEvent(unit, true));
    }
    return inputs;
  }
  // "ctrl+shift+x": the keys go down in order and come up in reverse; a lone "+" is the plus key.
  std::vector<WORD> chord;
  bool shift = false;
  size_t start = 0;
  while (start <= keys.size()) {
    // Searching from start + 1 lets a part begin with "+": "ctrl++" splits into "ctrl" and "+". An
    // empty string or a trailing "+" yields an empty part, which keyCode rejects.
    size_t plus = keys.find(L'+', start + 1);
    if (plus == std::wstring_view::npos) plus = keys.size();
    const auto part = keys.substr(start, plus - start);
    const auto vk = keyCode(part, shift);
    if (!vk) return std::nullopt;
    chord.push_back(*vk);
    start = plus + 1;
  }
  // "ctrl+A" presses Shift, Ctrl, A, then releases A, Ctrl, Shift; a Shift already named is not
  // added twice.
  if (shift && std::ranges::find(chord, VK_SHIFT) == chord.end()) chord.insert(chord.begin(), VK_SHIFT);
  for (WORD vk : chord) inputs.push_back(keyEvent(vk, false));
  for (auto it = chord.rbegin(); it != chord.rend(); ++it) inputs.push_back(keyEvent(*it, true));
  return inputs;
}

bool send(std::vector<INPUT> inputs) {
  if (inputs.empty()) return true;
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  // A count of inserted events below the number sent is reported as failure.
  return sent == inputs.size();
}

namespace {

// Absolute pointer coordinates run from 0 to 65535 over the primary screen; this rounds up so the
// system's rounding down lands on the very pixel.
INPUT pointerEvent(POINT at, DWORD flags) {
  const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  // With a screen 1920 pixels wide, x = 960 gives (62914560 + 1919) / 1920 = 32768.
  input.mi.dx = (at.x * 65536 + width - 1) / width;
  input.mi.dy = (at.y * 65536 + height - 1) / height;
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  return input;
}

}  // namespace

bool movePointer(POINT to) {
  SetCursorPos(to.x, to.y);
  return send({pointerEvent(to, 0)});
}

bool clickPointer(POINT at, bool right) {
  const DWORD down = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  const DWORD up = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  SetCursorPos(at.x, at.y);
  // The move, the press and the release go in one call, all at the same point.
  return send({pointerEvent(at, 0), pointerEvent(at, down), pointerEvent(at, up)});
}

}  // namespace vdrive
