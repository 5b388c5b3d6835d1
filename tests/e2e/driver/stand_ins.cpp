#include "stand_ins.h"

#include <cstring>
#include <cwchar>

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

bool isAbove(HWND upper, HWND lower) {
  for (HWND above = GetWindow(lower, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
    if (above == upper) return true;
  return false;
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
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = CreateSolidBrush(RGB(255, 214, 0));
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);
  RECT place{};
  GetWindowRect(target, &place);
  InflateRect(&place, 30, 30);
  const HWND popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClass, L"vdrive cover",
                                     WS_POPUP, place.left, place.top, place.right - place.left,
                                     place.bottom - place.top, nullptr, nullptr, wc.hInstance, nullptr);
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

bool adoptWindow(HWND target, DWORD keepMs) {
  constexpr wchar_t kClass[] = L"vdrive.adopter";
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = CreateSolidBrush(RGB(0, 160, 220));
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);
  const HWND adopter = CreateWindowExW(WS_EX_NOACTIVATE, kClass, L"vdrive adopter", WS_POPUP | WS_VISIBLE, 0, 0,
                                       200, 150, nullptr, nullptr, wc.hInstance, nullptr);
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
