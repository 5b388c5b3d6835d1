// Decoding the JPEG pictures compiled into the program (RCDATA resources).
#pragma once

#include <windows.h>

namespace ui::win32 {

// A device-independent bitmap of the JPEG resource `id`, or nullptr when it cannot be decoded.
HBITMAP loadJpegResource(HINSTANCE instance, int id);

}  // namespace ui::win32
