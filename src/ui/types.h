// Plain value types shared by the window toolkit, its backends and the windows.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace ui {

// Places and sizes are in twips (1/1440 inch), as the windows are designed.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(Color, Color) = default;
};
constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b}; }

// A colour that follows the system scheme (button face, window text, ...).
enum class SystemColor { None, ButtonFace, WindowText };

struct Font {
  std::string face = "宋体";
  double points = 9;
  bool gb2312 = true;  // GB2312 character set; false asks for the default one
  bool bold = false;
};

// Conversions of fractional values to whole numbers: nearest, halves to even.
inline long roundHalfEven(double v) { return std::lround(std::nearbyint(v)); }

// Dots per inch of the monitor a window is on.
struct Dpi {
  int x = 96;
  int y = 96;
  friend bool operator==(Dpi, Dpi) = default;
};

// A place and size in whole pixels: a control's in its window's client area.
struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct PixelSize {
  int width = 0;
  int height = 0;
};

// Twips to whole pixels at `dpi` dots per inch, 1440 twips an inch: nearest, halves to even.
inline int toPixels(double twips, int dpi) { return static_cast<int>(roundHalfEven(twips * dpi / 1440.0)); }

// The other way: how many twips one pixel is at `dpi`.
inline double twipsPerPixel(int dpi) { return 1440.0 / dpi; }

// Each of the four numbers on its own, as the windows were designed.
inline PixelRect toPixels(const Rect& r, Dpi dpi) {
  return {toPixels(r.left, dpi.x), toPixels(r.top, dpi.y), toPixels(r.width, dpi.x), toPixels(r.height, dpi.y)};
}

// A font's character height in pixels: a point is 1/72 inch.
inline int fontPixels(double points, int dpi) { return static_cast<int>(roundHalfEven(points * dpi / 72.0)); }

// Key codes are the virtual-key numbers every Windows program knows.
namespace key {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27,
              Space = 32, F4 = 115;
}

struct Shift {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

enum class WindowState { Normal, Minimized, Maximized };
enum class Border { None, FixedSingle, FixedDialog };
enum class StartPosition { Manual, CenterOwner, CenterScreen };
enum class Cursor { Default, Arrow, Hand };

// Why a window is asked to close; a form may refuse some of them.
enum class CloseReason { User, Code, SessionEnd };

// Where a window's activation came from: another window of the program, or anything else (its
// own message box, another program).
enum class Activation { FromForm, FromElsewhere };

// Identifies a picture compiled into the program (a resource number).
struct Image {
  int id = 0;
  enum class Kind { Bitmap, Jpeg, Icon } kind = Kind::Bitmap;
};

// Opaque native window handle for the platform layer; 0 means none.
using NativeHandle = std::uintptr_t;

// Where a window is, in twips: outer left, top, width and height, and the client area.
struct Geometry {
  double left = 0, top = 0, width = 0, height = 0;
  double clientWidth = 0, clientHeight = 0;
};

struct Metrics {
  double twipsPerPixelX = 15;
  double twipsPerPixelY = 15;
  double screenWidth = 1024 * 15;  // twips
  double screenHeight = 768 * 15;
};

// The screen measured in twips at a DPI.
inline Metrics metricsAt(Dpi dpi, PixelSize screen) {
  const double tx = twipsPerPixel(dpi.x), ty = twipsPerPixel(dpi.y);
  return {tx, ty, screen.width * tx, screen.height * ty};
}

}  // namespace ui
