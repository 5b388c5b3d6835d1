// UTF-8 <-> UTF-16 at the Win32 boundary. Everything inside the program is UTF-8.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace win32 {

// Sizes the result in two passes: the first call, with no buffer, returns the number of UTF-16
// units, and the second fills exactly that many. For example, "é" is two UTF-8 bytes and gives n =
// 1. The length is passed explicitly, so no terminator is counted or stored, and empty input
// returns before either call.
inline std::wstring widen(std::string_view s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

// This is the mirror of widen and uses the same two passes. For example, a one-unit "é" gives n =
// 2 bytes.
inline std::string narrow(std::wstring_view s) {
  if (s.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Text in the system's ANSI code page, as the "A" functions take it.
inline std::string toAnsi(std::string_view utf8) {
  // There is no direct UTF-8 to ANSI call, so the text goes through UTF-16. Characters that the
  // ANSI code page lacks become the system's default character.
  std::wstring w = widen(utf8);
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The text goes the other way through UTF-16: ANSI is widened, then narrowed to UTF-8 by narrow.
inline std::string fromAnsi(std::string_view ansi) {
  if (ansi.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), w.data(), n);
  return narrow(w);
}

// The length can overstate the text, so the buffer gets one extra unit for the terminator
// GetWindowTextW writes. It is then cut to the count actually copied, which is empty on failure.
inline std::wstring windowText(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
  n = GetWindowTextW(hwnd, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return s;
}

// Owns one GDI object (font, brush, pen, bitmap) and deletes it.
template <typename H>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(H h) : h_(h) {}
  ~GdiObject() { reset(); }
  // A move leaves the source null, so exactly one owner deletes the object.
  GdiObject(GdiObject&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  GdiObject& operator=(GdiObject&& o) noexcept {
    // This guard stops a self-move from deleting the handle it is about to keep.
    if (this != &o) {
      reset();
      h_ = o.h_;
      o.h_ = nullptr;
    }
    return *this;
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  H get() const { return h_; }
  // A null handle is never passed to DeleteObject, and after reset the object owns nothing.
  void reset() {
    if (h_) DeleteObject(h_);
    h_ = nullptr;
  }

 private:
  H h_ = nullptr;
};

}  // namespace win32
