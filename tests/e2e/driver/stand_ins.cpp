#include "stand_ins.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "input.h"
#include "text.h"
#include "wait.h"

namespace vdrive {

namespace {

// Handles what comes to this thread for `ms`.
void pumpFor(DWORD ms) {
  waitFor(ms, [] { return false; });
}

// Low-level keyboard hooks run newest first, each handing the key on with CallNextHookEx; a hook
// that swallows a key hides it from every hook installed before it. Wine 8 keeps this order too,
// checked with two of these witnesses: the newer one swallowing F24 hid it from the older, the
// older one swallowing it did not hide it from the newer. So a witness installed before the lock
// sees exactly the keys the lock lets through.
DWORD swallowedKey = 0;  // --swallow, for such checks

LRESULT CALLBACK witnessHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
    const bool up = wp == WM_KEYUP || wp == WM_SYSKEYUP;
    wchar_t line[32];
    std::swprintf(line, 32, L"%ls 0x%02lx", up ? L"up" : L"down", key->vkCode);
    out(line);
    if (key->vkCode == swallowedKey) return 1;
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

std::wstring hexOf(const void* handle) {
  wchar_t buffer[32];
  std::swprintf(buffer, 32, L"0x%llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(handle)));
  return buffer;
}

bool isAbove(HWND upper, HWND lower) {
  for (HWND above = GetWindow(lower, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
    if (above == upper) return true;
  return false;
}

// Registers a window class of the stand-ins' own: `proc` and a background brush (or none).
HINSTANCE registerClass(const wchar_t* name, WNDPROC proc, HBRUSH background) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassW(&wc);
  return wc.hInstance;
}

}  // namespace

void witnessKeys(DWORD lifetimeMs, DWORD swallowed) {
  swallowedKey = swallowed;
  const HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, witnessHook, GetModuleHandleW(nullptr), 0);
  if (!hook) {
    fail(L"cannot install the keyboard hook");
    return;
  }
  out(L"ready");
  pumpFor(lifetimeMs);
  UnhookWindowsHookEx(hook);
}

bool coverWindow(HWND target, int rounds, DWORD timeoutMs, DWORD keepMs) {
  constexpr wchar_t kClass[] = L"vdrive.cover";
  const HINSTANCE instance = registerClass(kClass, DefWindowProcW, CreateSolidBrush(RGB(255, 214, 0)));
  RECT place{};
  GetWindowRect(target, &place);
  InflateRect(&place, 30, 30);
  const HWND popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClass, L"vdrive cover",
                                     WS_POPUP, place.left, place.top, place.right - place.left,
                                     place.bottom - place.top, nullptr, nullptr, instance, nullptr);
  if (!popup) {
    fail(L"cannot create the pop-up");
    return false;
  }
  ShowWindow(popup, SW_SHOWNA);
  bool held = true;
  for (int round = 1; round <= rounds && held; ++round) {
    // The target may take the top back between our move and our look: move again then.
    bool covered = false;
    for (int attempt = 0; attempt < 20 && !covered; ++attempt) {
      SetWindowPos(popup, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      covered = isAbove(popup, target);
    }
    field(L"covered", covered ? 1 : 0);
    held = waitFor(timeoutMs, [&] { return isAbove(target, popup); });
    field(L"raised", held ? 1 : 0);
  }
  if (held && keepMs) {
    out(L"done");
    pumpFor(keepMs);
  }
  DestroyWindow(popup);
  return held;
}

namespace {

LRESULT CALLBACK editorProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETFOCUS) {
    if (const HWND box = GetWindow(window, GW_CHILD)) SetFocus(box);
    return 0;
  }
  return DefWindowProcW(window, msg, wp, lp);
}

}  // namespace

bool runEditor(const std::wstring& title, DWORD lifetimeMs) {
  constexpr wchar_t kClass[] = L"vdrive.editor";
  const HINSTANCE instance = registerClass(kClass, editorProc, GetSysColorBrush(COLOR_BTNFACE));
  const HWND window = CreateWindowExW(0, kClass, title.c_str(), WS_OVERLAPPEDWINDOW, 40, 40, 420, 160, nullptr,
                                      nullptr, instance, nullptr);
  const HWND box = window ? CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                                            10, 10, 380, 26, window, nullptr, instance, nullptr)
                          : nullptr;
  if (!box) {
    fail(L"cannot create the editor window");
    return false;
  }
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(box);
  field(L"window", hexOf(window));
  field(L"box", hexOf(box));
  out(L"ready");
  pumpFor(lifetimeMs);
  DestroyWindow(window);
  return true;
}

namespace {

struct HotKey {
  int id;
  UINT modifiers;
  UINT vk;
  const wchar_t* name;
};
constexpr HotKey kHotKeys[] = {{1, MOD_CONTROL | MOD_ALT, 'K', L"ctrl+alt+k"}, {2, 0, VK_F9, L"f9"},
                               {3, 0, VK_CLEAR, L"clear"}};

LRESULT CALLBACK hotKeyProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_HOTKEY) return DefWindowProcW(window, msg, wp, lp);
  for (const HotKey& key : kHotKeys)
    if (static_cast<WPARAM>(key.id) == wp) out(std::wstring(L"hotkey ") + key.name);
  return 0;
}

}  // namespace

bool watchHotKeys(DWORD lifetimeMs) {
  constexpr wchar_t kClass[] = L"vdrive.hotkeys";
  const HINSTANCE instance = registerClass(kClass, hotKeyProc, nullptr);
  const HWND window = CreateWindowExW(0, kClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  bool registered = window != nullptr;
  for (const HotKey& key : kHotKeys) {
    if (!registered) break;
    registered = RegisterHotKey(window, key.id, key.modifiers, key.vk);
    if (!registered) fail(std::wstring(L"cannot register the hot key ") + key.name);
  }
  if (registered) {
    out(L"ready");
    pumpFor(lifetimeMs);
  }
  if (window) DestroyWindow(window);  // the hot keys go with it
  return registered;
}

namespace {

// The probe's own hook: whether it saw F9, and the marker, go down since the last probe.
bool probeSawHeldKey = false;
bool probeSawMarker = false;
HHOOK probeHook = nullptr;

LRESULT CALLBACK probeHookProc(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && (wp == WM_KEYDOWN || wp == WM_SYSKEYDOWN)) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
    if (key->vkCode == VK_F9) probeSawHeldKey = true;
    if (key->vkCode == VK_CLEAR) probeSawMarker = true;
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

bool installProbe() {
  const HHOOK fresh = SetWindowsHookExW(WH_KEYBOARD_LL, probeHookProc, GetModuleHandleW(nullptr), 0);
  if (!fresh) return false;
  if (probeHook) UnhookWindowsHookEx(probeHook);
  probeHook = fresh;
  return true;
}

enum class Newest { Probe, Program, NoAnswer };

// F9 then the marker: the marker always comes through, F9 only while the probe's hook is newest.
Newest newestHook() {
  probeSawHeldKey = probeSawMarker = false;
  INPUT keys[] = {keyEvent(VK_F9, false), keyEvent(VK_F9, true), keyEvent(VK_CLEAR, false), keyEvent(VK_CLEAR, true)};
  if (SendInput(4, keys, sizeof(INPUT)) != 4 || !waitFor(5000, [] { return probeSawMarker; })) return Newest::NoAnswer;
  return probeSawHeldKey ? Newest::Probe : Newest::Program;
}

ULONGLONG nowMs() { return GetTickCount64(); }

// Probes every 50 ms until the program's hook is newest; its moment, or 0 when that did not come
// by `deadline` or a probe went unanswered.
ULONGLONG whenProgramIsNewest(ULONGLONG deadline) {
  while (nowMs() < deadline) {
    switch (newestHook()) {
      case Newest::Program: return nowMs();
      case Newest::NoAnswer: fail(L"the marker key did not come through"); return 0;
      case Newest::Probe: pumpFor(50); break;
    }
  }
  return 0;
}

}  // namespace

bool renewsOnMessage(HWND window, UINT message, WPARAM wp, LPARAM lp, DWORD timeoutMs) {
  if (!installProbe()) {
    fail(L"cannot install the keyboard hook");
    return false;
  }
  bool renewed = false;
  for (int attempt = 1; attempt <= 3 && !renewed; ++attempt) {
    field(L"attempt", attempt);
    const ULONGLONG first = whenProgramIsNewest(nowMs() + timeoutMs);
    if (!first || !installProbe() || newestHook() != Newest::Probe) {
      fail(L"the program never installed its hook again");
      break;
    }
    const ULONGLONG second = whenProgramIsNewest(nowMs() + timeoutMs);
    if (!second || !installProbe() || newestHook() != Newest::Probe) {
      fail(L"the program installed its hook again only once");
      break;
    }
    const ULONGLONG period = second - first;
    field(L"period_ms", static_cast<long long>(period));
    PostMessageW(window, message, wp, lp);
    const ULONGLONG posted = nowMs();
    const ULONGLONG newest = whenProgramIsNewest(posted + period + period / 2);
    if (!newest) {
      fail(L"the program's hook did not come back, not even by its own renewal");
      break;
    }
    field(L"renewed_after_ms", static_cast<long long>(newest - posted));
    field(L"since_renewal_ms", static_cast<long long>(newest - second));
    renewed = newest - second < period / 2;
  }
  UnhookWindowsHookEx(probeHook);
  probeHook = nullptr;
  return renewed;
}

bool adoptWindow(HWND target, DWORD keepMs) {
  constexpr wchar_t kClass[] = L"vdrive.adopter";
  const HINSTANCE instance = registerClass(kClass, DefWindowProcW, CreateSolidBrush(RGB(0, 160, 220)));
  const HWND adopter = CreateWindowExW(WS_EX_NOACTIVATE, kClass, L"vdrive adopter", WS_POPUP | WS_VISIBLE, 0, 0,
                                       200, 150, nullptr, nullptr, instance, nullptr);
  if (!adopter) {
    fail(L"cannot create the adopting window");
    return false;
  }
  // No message of this thread is handled between the adoption and, without a keep, the
  // destruction: the target's own answer, if any, can only come in between on its own thread.
  const bool adopted = SetParent(target, adopter) != nullptr;
  if (adopted && keepMs) pumpFor(keepMs);
  const bool stillChild = GetAncestor(target, GA_PARENT) == adopter;
  DestroyWindow(adopter);
  field(L"parented", adopted ? 1 : 0);
  field(L"still_child", stillChild ? 1 : 0);
  return adopted;
}

long holdKey(const INPUT& down, const INPUT& up, DWORD durationMs, DWORD intervalMs) {
  INPUT once = down;
  long sent = 0;
  const ULONGLONG end = GetTickCount64() + durationMs;
  do {
    if (SendInput(1, &once, sizeof once) != 1) break;
    ++sent;
    Sleep(intervalMs);
  } while (GetTickCount64() < end);
  once = up;
  SendInput(1, &once, sizeof once);
  return sent;
}

bool setClipboardText(const std::wstring& text) {
  // The clipboard takes data only from a clipboard opened for a window; a message-only one
  // never shows.
  const HWND owner = CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool stored = false;
  if (memory && OpenClipboard(owner)) {
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    EmptyClipboard();
    stored = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
  }
  if (!stored && memory) GlobalFree(memory);
  if (owner) DestroyWindow(owner);
  return stored;
}

bool holdSqliteLock(const std::wstring& path, DWORD timeoutMs, DWORD lifetimeMs) {
  // Shared for reading and writing, as SQLite opens it: only the lock stands in the way.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    fail(L"cannot open " + path);
    return false;
  }
  // SQLite's lock bytes start at 1 GiB: the pending byte, the reserved byte, 510 shared bytes.
  // The program may hold a shared lock for a moment while it reads: try until it lets go.
  constexpr DWORD kPendingByte = 0x40000000, kLockBytes = 512;
  OVERLAPPED at{};
  at.Offset = kPendingByte;
  const bool locked = waitFor(timeoutMs, [&] {
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kLockBytes, 0, &at) != 0;
  });
  if (!locked) {
    fail(L"cannot lock " + path);
  } else {
    field(L"locked", 1);
    Sleep(lifetimeMs);
    UnlockFileEx(file, 0, kLockBytes, 0, &at);
  }
  CloseHandle(file);
  return locked;
}

}  // namespace vdrive
