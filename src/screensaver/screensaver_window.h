// Form6, the program's own screensaver: a black full-screen window with a small fireworks
// animation. It closes on the first typed character or the first real pointer movement, and
// then tells its opener through the callback it was given.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/system.h"
#include "resources/resource_ids.h"
#include "ui/controls.h"
#include "ui/topmost_form.h"

namespace screensaver {

class Form6 : public ui::TopmostForm {
 public:
  explicit Form6(platform::System& system);

  // Shows the screensaver modally, owned by `owner`; `whenClosed` runs in its unload step after the
  // three ShowCursor(TRUE) calls (the opener passes: its Timer2 on, then its NoteActivity).
  void showOver(ui::Form& owner, std::function<void()> whenClosed);

  // Animation timing, in milliseconds. After each burst the animation rests instead of spinning
  // the thread, so the opener's timers and the input keep running.
  static constexpr int kTickMs = 200;
  static constexpr int kRestMs = 400;

 private:
  void onLoad() override;
  void onUnload() override;
  void onKeyPress(char32_t& ch) override;
  void onMouseMove(float x, float y) override;

  void Timer1_Timer();
  void RestTimer_Timer();
  void relaunch();

  std::function<void()> whenClosed_;

  // The animation state. Load sets all of it but PicLeft, PicWidth and PicHeight, which carry
  // the previous showing's last rectangle into the next one (all 0 when the program starts).
  double PicLeft = 0;
  float PicTop = 9000;
  double PicWidth = 0;
  double PicHeight = 0;
  int PicIndex = 0;
  double Factor = 10;
  int Phase = 1;
  std::int16_t RiseTicks = 1;
  struct StartPosition {
    double X = 0;
    std::int32_t Y = 0;
  } StartPointerPosition;

  ui::Picture ImgCuYh{this, {5880, 3480, 495, 375}, {}, {.name = "ImgCuYh"}};
  // The store of pictures, one JPEG resource each.
  static constexpr std::array<ui::Image, 16> ImgYh = [] {
    std::array<ui::Image, 16> images{};
    for (int i = 0; i < 16; ++i) images[static_cast<std::size_t>(i)] = {IDJ_FIREWORK_FIRST + i, ui::Image::Kind::Jpeg};
    return images;
  }();

  ui::Timer Timer1{this, 0, true};  // no interval until load sets it
  ui::Timer RestTimer{this, kRestMs, false};
};

}  // namespace screensaver
