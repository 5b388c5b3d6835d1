// Win32Backend: the window classes, the program's resources, and the windows it makes.
#include "ui/win32/win32_backend.h"

#include <stdexcept>

#include "ui/win32/debug_output.h"
#include "ui/win32/win32_cover.h"
#include "ui/win32/win32_form.h"

namespace ui::win32 {

Win32Backend::Win32Backend(HINSTANCE instance, int handCursorId)
    : instance_(instance), resources_(instance, handCursorId) {
  // One WNDCLASSEXW serves both registrations: only style, procedure and name change. The cover
  // class therefore shares the arrow cursor and instance but gets no CS_DBLCLKS.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = Win32Form::windowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kFormClass;
  const bool forms = RegisterClassExW(&wc) != 0;
  wc.style = 0;
  wc.lpfnWndProc = Win32Cover::windowProc;
  wc.lpszClassName = kCoverClass;
  const bool covers = RegisterClassExW(&wc) != 0;
  if (!forms || !covers) {
    // The message names the first class that failed. If the form class registered but the cover
    // class did not, it names VelmoraCover; if both failed, it names VelmoraForm.
    const std::string failure = std::string("the window class ") + (forms ? "VelmoraCover" : "VelmoraForm") +
                                " could not be registered (error " + std::to_string(GetLastError()) + ")";
    ::win32::debugLine(failure);
    throw std::runtime_error(failure);
  }
  HDC screen = GetDC(nullptr);
  // This is the screen's DPI, for example 96 at 100% scaling or 144 at 150%.
  systemDpi_ = {GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY)};
  ReleaseDC(nullptr, screen);
}

Win32Backend::~Win32Backend() = default;

std::unique_ptr<FormPeer> Win32Backend::createForm(Form& form, Form* owner) {
  return std::make_unique<Win32Form>(*this, form, owner);
}

// The cover keeps the backend by reference, so the backend must outlive it.
std::unique_ptr<CoverPeer> Win32Backend::createCover(const PixelRect& rect, Color color, const Form& form) {
  return std::make_unique<Win32Cover>(*this, rect, color, form);
}

// These are the primary monitor's dimensions in pixels, not the whole virtual desktop.
PixelSize Win32Backend::screenSize() const { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

}  // namespace ui::win32
