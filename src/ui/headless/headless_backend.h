// An in-memory backend for tests: forms and controls keep their state here, a virtual clock
// fires due timers in order, and a script of steps feeds the modal loops.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/backend.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace ui::headless {

class HeadlessForm;
class HeadlessControl;
class HeadlessTimer;
class HeadlessCover;

// A monitor of the test's: pixels on the virtual screen, its work area and its DPI.
struct Monitor {
  PixelRect area;
  PixelRect work;
  Dpi dpi;
};

// A cover as the backend holds it.
struct ShownCover {
  PixelRect rect;
  Color color;
  const Form* below = nullptr;  // the window it lies directly below
  bool shown = true;
  int paints = 0;    // times it was drawn: when made, and when shown again
  int restacks = 0;  // times it went below its window again after another window came between
};

// A message box as it was shown.
struct ShownMessage {
  std::string text;
  std::string title;
  Form* owner = nullptr;
};

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend();
  ~HeadlessBackend() override;

  // --- Backend
  std::unique_ptr<FormPeer> createForm(Form& form, Form* owner) override;
  void runModal(Form& form) override;
  void run(Form& main) override;
  std::unique_ptr<CoverPeer> createCover(const PixelRect& rect, Color color, const Form& form) override;
  void messageBox(Form* owner, const std::string& text, const std::string& title) override;
  Dpi systemDpi() const override { return systemDpi_; }
  // The primary monitor's: the first one's.
  PixelSize screenSize() const override { return {monitors_.front().area.width, monitors_.front().area.height}; }

  // --- What a test sets up and reads
  // The DPI windows open at from now on.
  void setSystemDpi(Dpi dpi) { systemDpi_ = dpi; }
  // One monitor at the origin, all of it work area, at the system DPI (1024 x 768 unless set).
  void setScreenSize(PixelSize screen);
  // The monitors, the primary one first; they may change while windows are open, as when a
  // monitor is plugged in or taken away.
  void setMonitors(std::vector<Monitor> monitors) { monitors_ = std::move(monitors); }
  const std::vector<Monitor>& monitors() const { return monitors_; }
  // The covers up now, in the order they were made.
  std::vector<ShownCover> covers() const;
  // Another program's window comes on top of every window, the covers' places among them, or
  // hides a cover.
  void comeAboveCovers();
  void hideCover(std::size_t index);
  // A loaded window goes to a monitor of another DPI, as the platform reports it.
  void changeDpi(Form& form, Dpi dpi);
  // What the backend was last given, in pixels: a window's client area, a control's place in
  // it and the character height of its font.
  PixelSize clientSize(const Form& form) const;
  PixelRect placeOf(const Control& control) const;
  int fontHeightOf(const Control& control) const;
  std::int64_t nowMs() const { return nowMs_; }
  // Advances the virtual clock, firing every due timer in order of its due time.
  void advance(std::int64_t ms);
  // Queues a step for the next modal loop; a modal window still open when the steps run out
  // fails the test with an exception.
  void then(std::function<void()> step);
  std::size_t pendingSteps() const { return script_.size(); }

  std::vector<ShownMessage> messages;
  std::function<void(const ShownMessage&)> onMessageBox;

  // The window that takes input: the innermost open modal window, else the last one shown.
  Form* active() const;
  bool isShown(const Form& form) const;
  int repaints(const Form& form) const;
  // Where a window opens the next time it is shown, whatever its start-up rule (outer left and
  // top, in pixels).
  void openAt(const Form& form, int leftPx, int topPx) { openAt_[&form] = {leftPx, topPx}; }
  // Places a loaded window (outer left and top, in pixels), as the user or another program
  // would: one whose place is held goes back at its next restorePlace.
  void moveTo(Form& form, int leftPx, int topPx);
  // What another program may do to any window: disable it, or destroy it (taking it down with a
  // parent or an owner of its own).
  void disable(Form& form);
  void destroy(Form& form);

  // The window the system holds active: the activation moves as the platform's does. Showing a
  // window activates it; a message box takes the activation from the active window and gives it
  // back to its owner when dismissed; a closed window hands it to its owner. The focused
  // control loses the focus with the activation.
  Form* foreground() const;
  // Another program comes to the foreground, and the user comes back from it again.
  void switchToOtherProgram();
  void switchBack();

  // --- Input, delivered as the platform would to the active window
  void pressKey(int keyCode, Shift shift = {});
  void type(std::string_view typed);  // UTF-8, one character at a time
  void moveMouse(Control* over, float x, float y);
  void moveMouse(float x, float y) { moveMouse(nullptr, x, y); }
  void click(Control& control);
  void requestClose(Form& form, CloseReason reason = CloseReason::User);
  // The machine wakes from sleep (or the session comes back): every loaded window hears of it.
  void resume();

 private:
  friend class HeadlessForm;
  friend class HeadlessControl;
  friend class HeadlessTimer;
  friend class HeadlessCover;
  void deliverChar(Form& form, char32_t ch);
  void activate(HeadlessForm* next, Activation from);
  void deactivate();
  void forget(HeadlessForm* gone);
  bool exists(const HeadlessForm* form) const;
  HeadlessForm* peerOf(const Form& form) const;
  const HeadlessControl& peerOf(const Control& control) const;

  Dpi systemDpi_;
  std::vector<Monitor> monitors_{{{0, 0, 1024, 768}, {0, 0, 1024, 768}, {}}};
  std::vector<HeadlessCover*> covers_;
  std::map<const Form*, std::pair<int, int>> openAt_;
  int openMessageBoxes_ = 0;
  std::int64_t nowMs_ = 0;
  std::uint64_t timerSeq_ = 0;
  std::deque<std::function<void()>> script_;
  std::vector<HeadlessForm*> forms_;  // in order of showing
  HeadlessForm* foreground_ = nullptr;
  HeadlessForm* awayFrom_ = nullptr;  // active when another program took the foreground
  std::map<const Control*, HeadlessControl*> controls_;
  std::vector<Form*> modal_;
  std::vector<HeadlessTimer*> timers_;
};

}  // namespace ui::headless
