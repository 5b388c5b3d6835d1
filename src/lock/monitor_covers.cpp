// The covers of a full-screen lock: which monitors, and keeping them below the lock.
#include "lock/monitor_covers.h"

#include <algorithm>

namespace lock {

namespace {

long long overlap(const platform::Rect& a, const platform::Rect& b) {
  const long w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? static_cast<long long>(w) * h : 0;
}

// A window's outer rectangle in pixels on the virtual screen.
platform::Rect pixelsOf(const ui::Form& form) {
  const ui::Metrics m = form.metrics();
  const ui::Geometry g = form.geometry();
  const long left = ui::roundHalfEven(g.left / m.twipsPerPixelX), top = ui::roundHalfEven(g.top / m.twipsPerPixelY);
  return {left, top, left + ui::roundHalfEven(g.width / m.twipsPerPixelX),
          top + ui::roundHalfEven(g.height / m.twipsPerPixelY)};
}

}  // namespace

std::vector<platform::Rect> MonitorsToCover(const std::vector<platform::Monitor>& monitors, const platform::Rect& owner) {
  const platform::Monitor* filled = nullptr;
  long long most = 0;
  for (const platform::Monitor& m : monitors)
    if (const long long part = overlap(m.rect, owner); part > most) {
      most = part;
      filled = &m;
    }
  std::vector<platform::Rect> wanted;
  for (const platform::Monitor& m : monitors)
    if (&m != filled) wanted.push_back(m.rect);
  return wanted;
}

void MonitorCovers::open(const ui::Form& owner, const ui::Form& lock) {
  if (isOpen()) {
    keepBelow(lock);
    return;
  }
  owner_ = &owner;
  // The main window's colour, so that every monitor shows what the one it fills shows.
  color_ = owner.design().backColor.value_or(lock.design().backColor.value_or(ui::Color{}));
  enumerate(lock);
}

void MonitorCovers::check(const ui::Form& lock) {
  if (!isOpen()) return;
  if (system_.monitorCount() != count_ || system_.virtualScreen() != virtualScreen_ ||
      system_.now() != enumeratedAt_) {
    enumerate(lock);
  }
}

void MonitorCovers::enumerate(const ui::Form& lock) {
  count_ = system_.monitorCount();
  virtualScreen_ = system_.virtualScreen();
  enumeratedAt_ = system_.now();
  std::vector<platform::Monitor> now = system_.monitors();
  if (now != monitors_) {
    monitors_ = std::move(now);
    cover(lock, MonitorsToCover(monitors_, pixelsOf(*owner_)));
  }
  keepBelow(lock);
}

// Only what changed is made again: a cover whose monitor stayed as it was is not painted anew.
void MonitorCovers::cover(const ui::Form& lock, const std::vector<platform::Rect>& wanted) {
  std::erase_if(covers_, [&](const Cover& c) { return std::find(wanted.begin(), wanted.end(), c.rect) == wanted.end(); });
  for (const platform::Rect& r : wanted) {
    if (std::any_of(covers_.begin(), covers_.end(), [&](const Cover& c) { return c.rect == r; })) continue;
    const ui::PixelRect pixels{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                               static_cast<int>(r.bottom - r.top)};
    covers_.push_back({r, ui::backend().createCover(pixels, color_, lock)});
  }
}

void MonitorCovers::keepBelow(const ui::Form& lock) {
  for (Cover& c : covers_) c.peer->keepBelow(lock);
}

void MonitorCovers::close() {
  covers_.clear();
  monitors_.clear();
  owner_ = nullptr;
}

}  // namespace lock
