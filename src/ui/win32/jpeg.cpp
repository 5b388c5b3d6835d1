#include "ui/win32/jpeg.h"

namespace ui::win32 {

HBITMAP loadJpegResource(HINSTANCE, int) { return nullptr; }

}  // namespace ui::win32
