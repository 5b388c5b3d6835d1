// The covers of a full-screen lock. The maximised main window hides one monitor; every other
// monitor is hidden behind a plain window of the main window's background colour, directly below
// the lock window, for as long as the machine is locked.
#pragma once

#include <memory>
#include <vector>

#include "platform/system.h"
#include "ui/backend.h"
#include "ui/form.h"

namespace lock {

// The covers of one lock, opened with its first window and closed at its end.
class MonitorCovers {
 public:
  explicit MonitorCovers(platform::System& system) : system_(system) {}
  MonitorCovers(const MonitorCovers&) = delete;
  MonitorCovers& operator=(const MonitorCovers&) = delete;

  // Covers every monitor but the one `owner` fills, below `lock`. With the covers up already (a
  // lock window that opened again), they go below the new window.
  void open(const ui::Form& owner, const ui::Form& lock);
  // On every tick of the lock. The monitors are enumerated again when their number or the virtual
  // screen changed, and once a second all the same (a monitor moved or resized may change
  // neither, and the system's message about it may come late or never); the covers follow.
  void check(const ui::Form& lock);
  // The lock came on top again, past a window of another program: the covers go below it again.
  void keepBelow(const ui::Form& lock);
  void close();
  bool isOpen() const { return owner_ != nullptr; }

 private:
  void enumerate(const ui::Form& lock);
  void cover(const ui::Form& lock, const std::vector<platform::Rect>& wanted);

  struct Cover {
    platform::Rect rect;
    std::unique_ptr<ui::CoverPeer> peer;
  };

  platform::System& system_;
  const ui::Form* owner_ = nullptr;  // while open
  ui::Color color_;
  int count_ = 0;                    // as last seen
  platform::Rect virtualScreen_;
  platform::LocalTime enumeratedAt_ = 0;
  std::vector<platform::Monitor> monitors_;  // as last enumerated
  std::vector<Cover> covers_;
};

// The monitors to cover: all but the one holding the largest part of `owner` (pixels on the
// virtual screen); all of them when it lies on none.
std::vector<platform::Rect> MonitorsToCover(const std::vector<platform::Monitor>& monitors, const platform::Rect& owner);

}  // namespace lock
