#include "inside.h"

#include <memory>
#include <string>

#include "peek.h"
#include "text.h"

namespace vdrive {
namespace {

// Sends `message` (with vdrive's process id as lParam, for the answer block) while
// vdrive-peek.dll hooks the window's thread. The library is found beside vdrive.exe.
bool askInside(HWND window, const wchar_t* message, WPARAM wParam, DWORD timeoutMs) {
  const HMODULE library = LoadLibraryW(L"vdrive-peek.dll");
  const auto hookProc = library ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(
                                      GetProcAddress(library, peek::kHookExport)))
                                : nullptr;
  const HHOOK hook =
      hookProc ? SetWindowsHookExW(WH_CALLWNDPROC, hookProc, library, GetWindowThreadProcessId(window, nullptr))
               : nullptr;
  if (!hook) {
    fail(L"cannot hook the window's thread with vdrive-peek.dll");
    return false;
  }
  DWORD_PTR ignored = 0;
  const bool answered = SendMessageTimeoutW(window, RegisterWindowMessageW(message), wParam,
                                            static_cast<LPARAM>(GetCurrentProcessId()), SMTO_ABORTIFHUNG,
                                            timeoutMs, &ignored) != 0;
  UnhookWindowsHookEx(hook);
  if (!answered) fail(L"the window's thread did not answer");
  return answered;
}

std::wstring size(int width, int height) { return std::to_wstring(width) + L"," + std::to_wstring(height); }

}  // namespace

bool fitTexts(HWND window, DWORD timeoutMs) {
  wchar_t name[64];
  peek::blockName(name, GetCurrentProcessId());
  const HANDLE mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(peek::FitBlock), name);
  if (!mapping) return false;
  const std::unique_ptr<void, decltype(&CloseHandle)> closeMapping{mapping, &CloseHandle};
  const std::unique_ptr<peek::FitBlock, decltype(&UnmapViewOfFile)> block{
      static_cast<peek::FitBlock*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(peek::FitBlock))),
      &UnmapViewOfFile};
  if (!block || !askInside(window, peek::kFitMessage, 0, timeoutMs)) return false;
  if (!block->done) {
    fail(L"the window's thread did not measure");
    return false;
  }
  bool allFit = true;
  for (int i = 0; i < block->count; ++i) {
    const peek::FitEntry& e = block->entries[i];
    const std::wstring line = std::wstring{e.className} + L"\t" + size(e.neededWidth, e.neededHeight) + L"\t" +
                              size(e.roomWidth, e.roomHeight) + L"\t" + escaped(e.text);
    out(line);
    if (e.neededWidth > e.roomWidth || e.neededHeight > e.roomHeight) {
      fail(L"does not fit: " + line);
      allFit = false;
    }
  }
  return allFit;
}

bool changeDpi(HWND window, int dpi, DWORD timeoutMs) {
  return askInside(window, peek::kDpiMessage, static_cast<WPARAM>(dpi), timeoutMs);
}

bool destroyInside(HWND window, DWORD timeoutMs) { return askInside(window, peek::kDestroyMessage, 0, timeoutMs); }

}  // namespace vdrive
