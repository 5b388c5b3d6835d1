// The pictures, icons and hand pointer compiled into the program, and the fonts its controls use:
// each made on first use and kept until the program ends. And the drawing of a picture control.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "ui/types.h"
#include "ui/win32/wide.h"

namespace ui::win32 {

// The windows' cache of GDI objects, one per program (Win32Backend::resources()).
class Resources {
 public:
  // `handCursorId` names the program's own hand pointer among its resources.
  Resources(HINSTANCE instance, int handCursorId) : instance_(instance), handCursorId_(handCursorId) {}
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  // The picture `image` as a bitmap (a JPEG decoded), or nullptr when it cannot be loaded.
  HBITMAP bitmap(const Image& image);
  // The icon `id` at `size` pixels square, loaded from its nearest picture.
  HICON icon(int id, int size);
  HCURSOR cursor(Cursor c);
  HFONT font(const Font& f, int heightPixels);

 private:
  HINSTANCE instance_;
  int handCursorId_;
  HCURSOR hand_ = nullptr;
  std::map<int, ::win32::GdiObject<HBITMAP>> bitmaps_;
  std::map<std::pair<int, int>, HICON> icons_;
  std::map<std::tuple<std::string, int, bool, bool>, ::win32::GdiObject<HFONT>> fonts_;
};

// Draws `image` into the owner-drawn picture control's rectangle `r` on `dc`, over `background`.
void drawPicture(Resources& resources, const Image& image, HDC dc, const RECT& r, HBRUSH background);

}  // namespace ui::win32
