#include "text.h"

#include <windows.h>

namespace vdrive {

std::string toUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, result.data(), bytes, nullptr, nullptr);
  return result;
}

std::wstring escaped(std::wstring_view text) {
  std::wstring result;
  result.reserve(text.size());
  for (wchar_t c : text) {
    switch (c) {
      case L'\\': result += L"\\\\"; break;
      case L'\t': result += L"\\t"; break;
      case L'\r': result += L"\\r"; break;
      case L'\n': result += L"\\n"; break;
      default: result += c;
    }
  }
  return result;
}

namespace {

// A console gets UTF-16 directly; a pipe or file gets UTF-8 bytes, whatever the code page is.
void write(DWORD which, std::wstring_view line) {
  const HANDLE handle = GetStdHandle(which);
  std::wstring text{line};
  text += L'\n';
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(handle, &mode)) {
    WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const std::string bytes = toUtf8(text);
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void out(std::wstring_view line) { write(STD_OUTPUT_HANDLE, line); }
void fail(std::wstring_view line) { write(STD_ERROR_HANDLE, L"vdrive: " + std::wstring{line}); }

void field(std::wstring_view key, std::wstring_view value) {
  out(std::wstring{key} + L"=" + escaped(value));
}

void field(std::wstring_view key, long long value) { field(key, std::to_wstring(value)); }

}  // namespace vdrive
