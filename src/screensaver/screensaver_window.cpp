// Form6's events: load, the fireworks animation, and the input that closes it.
#include "screensaver/screensaver_window.h"

#include <algorithm>
#include <cmath>

namespace screensaver {

namespace {

ui::FormDesign screensaverDesign() {
  return {
      .caption = "Form6",
      // The design size only matters until load maximises the window over the screen.
      .width = 1024 * 15,
      .height = 768 * 15,
      .border = ui::Border::None,
      .controlBox = false,
      .showInTaskbar = false,
      .backColor = ui::rgb(0, 0, 0),
  };
}

int twips(double v) { return static_cast<int>(ui::roundHalfEven(v)); }

// The band step: the factor of the rocket that has just burst places the next one across the
// screen. Only factors inside 0.3-0.7 are kept, so rockets start in the middle of the screen,
// never at its edge; the 10 of the first rocket after every opening becomes 0.5, which puts
// the next rocket in the middle instead of ten screen widths off to the right.
double bandStep(double factor) { return factor < 0.3 || factor > 0.7 ? 0.5 : factor; }

}  // namespace

Form6::Form6(platform::System& system) : ui::TopmostForm(screensaverDesign(), system) {
  Timer1.Tick = [this] { Timer1_Timer(); };
  RestTimer.Tick = [this] { RestTimer_Timer(); };
}

void Form6::showOver(ui::Form& owner, std::function<void()> whenClosed) {
  whenClosed_ = std::move(whenClosed);
  showModal(owner);
}

// --- Load and unload

void Form6::onLoad() {
  setWindowState(ui::WindowState::Maximized);
  StartPointerPosition = {};
  Factor = 10;
  RiseTicks = 1;
  Phase = 1;
  PicIndex = 0;
  PicTop = 9000;
  Timer1.setInterval(kTickMs);
  for (int i = 0; i < 3; ++i) system_.showCursor(false);
}

void Form6::onUnload() {
  for (int i = 0; i < 3; ++i) system_.showCursor(true);
  if (whenClosed_) whenClosed_();
}

// --- The animation

void Form6::Timer1_Timer() {
  PicIndex = std::min(static_cast<int>(system_.random() * 16), 15);
  ImgCuYh.setImage(ImgYh[static_cast<std::size_t>(PicIndex)]);
  ImgCuYh.move({twips(PicLeft), twips(PicTop), twips(PicWidth), twips(PicHeight)});

  if (Phase == 1) {
    ++RiseTicks;
    PicTop = static_cast<float>(PicTop - 5000 * Factor);
    if (RiseTicks == 2) Phase = 2;
    return;
  }
  if (PicTop < 0) PicTop = 0;
  PicLeft -= 2000 * Factor;
  PicWidth += 6000 * Factor;
  PicHeight += 6000 * Factor;
  if (PicWidth > 9000 * Factor) relaunch();
}

void Form6::relaunch() {
  PicWidth = 200;
  PicHeight = 200;
  PicTop = 9000;
  Factor = bandStep(Factor);
  PicLeft = Factor * geometry().clientWidth;
  system_.randomize();
  Factor = system_.random();
  RiseTicks = 0;
  Phase = 1;
  // The burst just placed stays on screen through the rest; the next rocket shows one tick after it.
  Timer1.setEnabled(false);
  RestTimer.setEnabled(true);
}

void Form6::RestTimer_Timer() {
  RestTimer.setEnabled(false);
  Timer1.setEnabled(true);
}

// --- Input

void Form6::onKeyPress(char32_t& ch) {
  ch = 0;  // the character is the screensaver's: it never reaches the window below
  close();
}

void Form6::onMouseMove(float x, float y) {
  const auto wholeY = static_cast<std::int32_t>(std::nearbyint(y));
  if (StartPointerPosition.X == 0 && StartPointerPosition.Y == 0) {
    StartPointerPosition = {x, wholeY};
    return;
  }
  // y is compared as it was stored, to the nearest twip: at a scale whose pixels are a
  // fractional number of twips, a repeat of the stored place must not count as a movement.
  if (x != StartPointerPosition.X || wholeY != StartPointerPosition.Y) close();
}

}  // namespace screensaver
