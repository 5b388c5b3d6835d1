// Win32Cover: a cover of a full-screen lock, a window of the class kCoverClass over one monitor.
#pragma once

#include <windows.h>

#include "ui/backend.h"
#include "ui/win32/wide.h"

namespace ui::win32 {

class Win32Backend;

// A plain topmost pop-up of one colour, without a task-bar button (a tool window that nobody
// owns), never activated, painted when it is made or shown again.
class Win32Cover final : public CoverPeer {
 public:
  Win32Cover(Win32Backend& backend, const PixelRect& rect, Color color, const Form& form);
  ~Win32Cover() override;
  Win32Cover(const Win32Cover&) = delete;
  Win32Cover& operator=(const Win32Cover&) = delete;

  void keepBelow(const Form& form) override;

  static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

 private:
  LRESULT dispatch(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT onNcDestroy(WPARAM wp, LPARAM lp);
  LRESULT onPaint();
  LRESULT onWindowPosChanging(WPARAM wp, LPARAM lp);
  void create();
  // Only its own kind, or hidden windows, between it and `window`.
  bool isDirectlyBelow(HWND window) const;
  static bool isCover(HWND window);

  Win32Backend& backend_;
  PixelRect rect_;
  ::win32::GdiObject<HBRUSH> brush_;
  HWND hwnd_ = nullptr;
  int ownMoves_ = 0;
};

}  // namespace ui::win32
