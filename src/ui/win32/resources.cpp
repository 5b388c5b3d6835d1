// The program's pictures, icons, pointer and fonts, made on first use; the drawing of a picture.
#include "ui/win32/resources.h"

#include <cwchar>

#include "ui/win32/debug_output.h"
#include "ui/win32/jpeg.h"

namespace ui::win32 {

using ::win32::GdiObject;
using ::win32::widen;

Resources::~Resources() {
  for (auto& [key, icon] : icons_) DestroyIcon(icon);
}

HBITMAP Resources::bitmap(const Image& image) {
  auto it = bitmaps_.find(image.id);
  if (it == bitmaps_.end()) {
    // Bitmaps need no decoder; a JPEG loads the system's image decoder on first use only.
    HBITMAP bmp = image.kind == Image::Kind::Jpeg
                      ? loadJpegResource(instance_, image.id)
                      : static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(image.id), IMAGE_BITMAP, 0, 0,
                                                        LR_CREATEDIBSECTION));
    it = bitmaps_.emplace(image.id, GdiObject<HBITMAP>(bmp)).first;
  }
  return it->second.get();
}

HICON Resources::icon(int id, int size) {
  auto& slot = icons_[{id, size}];
  if (!slot) slot = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
  return slot;
}

HCURSOR Resources::cursor(Cursor c) {
  if (c != Cursor::Hand) return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  if (!hand_) hand_ = static_cast<HCURSOR>(LoadImageW(instance_, MAKEINTRESOURCEW(handCursorId_), IMAGE_CURSOR, 32, 32, 0));
  return hand_;
}

HFONT Resources::font(const Font& f, int heightPixels) {
  auto key = std::make_tuple(f.face, heightPixels, f.gb2312, f.bold);
  auto it = fonts_.find(key);
  if (it == fonts_.end()) {
    LOGFONTW lf{};
    lf.lfHeight = -heightPixels;  // the character height, without the internal leading
    lf.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = f.gb2312 ? GB2312_CHARSET : DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    std::wstring face = widen(f.face);
    wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    HFONT made = CreateFontIndirectW(&lf);
    if (!made) ::win32::debugLine("the font " + f.face + " could not be made; its controls keep the system's");
    it = fonts_.emplace(key, GdiObject<HFONT>(made)).first;
  }
  return it->second.get();
}

void drawPicture(Resources& resources, const Image& image, HDC dc, const RECT& r, HBRUSH background) {
  if (image.kind == Image::Kind::Icon) {
    FillRect(dc, &r, background);
    // Loaded at the size it is drawn, from the icon's nearest picture.
    DrawIconEx(dc, r.left, r.top, resources.icon(image.id, r.right - r.left), r.right - r.left, r.bottom - r.top, 0,
               nullptr, DI_NORMAL);
  } else if (HBITMAP bmp = resources.bitmap(image)) {
    BITMAP info{};
    GetObjectW(bmp, sizeof info, &info);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bmp);
    // Pictures are drawn for 96 dpi and stretched to their control: filtered, no pixel repeated or dropped.
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);  // as HALFTONE asks
    StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  } else {
    FillRect(dc, &r, background);  // no picture (yet): the background, not stale pixels
  }
}

}  // namespace ui::win32
