// ui::Form: the base of every window. A window derives from it, declares its controls as
// members and overrides the events it handles. Closing a window destroys its on-screen part;
// the object and its fields live on, and the next show creates the controls afresh.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/types.h"

namespace ui {

class Control;
class Timer;
class Menu;
class Line;

// What a window looks like and how it opens; every load builds the window afresh from it.
struct FormDesign {
  std::string caption;
  int width = 0;  // twips
  int height = 0;
  bool clientSize = false;  // the size is the client area's, not the outer one
  Border border = Border::FixedSingle;
  bool controlBox = true;  // system menu with the close box
  bool minButton = false;
  bool maxButton = false;
  bool showInTaskbar = true;
  bool keyPreview = false;
  // Application commands (browser, media and launch keys, the pointer's side buttons) end at the
  // window instead of going on to the shell.
  bool takesAppCommands = false;
  StartPosition startPosition = StartPosition::Manual;
  std::optional<Color> backColor;  // nullopt: the system's button face
  std::optional<Image> icon;
  Font font{};
};

class Form {
 public:
  explicit Form(FormDesign design);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Shows the window without blocking (loading it first if needed).
  void show();
  // Loads and shows the window owned by `owner`; returns once it has closed.
  void showModal(Form& owner);
  // Closes the window from code; its unload step runs.
  void close();
  bool isLoaded() const { return peer_ != nullptr; }
  bool isVisible() const { return visible_; }

  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& caption);
  WindowState windowState() const { return state_; }
  void setWindowState(WindowState state);
  void refresh();
  void setFocus();
  NativeHandle handle() const;
  Geometry geometry() const;
  // The DPI of the monitor the window is on (where it opens, when it is not loaded): the
  // design's twips become pixels at it.
  Dpi dpi() const;
  // Twips per pixel and the screen's size at the window's DPI.
  Metrics metrics() const;
  // While its place is held, a shown window stays where it is: the system's move and size
  // commands are refused, and moves and sizes by other programs are held back. Only its own layout
  // (at a new DPI) moves it then.
  void holdPlace(bool hold);
  // Puts a window whose place is held back where it belongs when something got past the hold:
  // at its place, a top-level window of its owner again (another program may re-parent it), and
  // onto a monitor when that place no longer lies wholly on one; true when it had to.
  bool restorePlace();
  // Whether the window takes input.
  bool isEnabled() const;
  // Enables the window again when something other than a modal window of the program over it
  // (a dialog, a message box) disabled it; true when it had to.
  bool restoreEnabled();
  Form* owner() const { return owner_; }
  const FormDesign& design() const { return design_; }
  Control* focused() const { return focused_; }
  bool isModal() const { return modal_; }

  const std::vector<Control*>& controls() const { return controls_; }
  const std::vector<Line*>& lines() const { return lines_; }
  const std::vector<Menu*>& menus() const { return menus_; }

  // --- Called by backends to deliver events. Each returns true when the event was consumed
  // (a key that the keyboard interface used, a character a handler cancelled).
  bool raiseKeyDown(Control* target, int keyCode, Shift shift);
  bool raiseKeyPress(Control* target, char32_t& ch);
  bool raiseSysChar(char32_t ch);
  void raiseMouseMove(Control* target, float x, float y);
  void raiseClick(Control& control);
  void raiseChange(Control& control, const std::string& nativeText);
  void raiseChecked(Control& control, bool checked);
  // The window became the active one; the activate event runs when it is first shown or comes
  // from another window of the program.
  void raiseActivate(Activation from);
  // The window is no longer the active one: it remembers its focused control.
  void raiseDeactivate();
  void raiseFocus(Control* target, bool gained);
  void raiseCloseRequest(CloseReason reason);
  void raiseTimer(Timer& timer);
  void raiseMenu(int commandId);
  void raiseDestroyed();
  // The window went to a monitor of another DPI: it is laid out again from its twips.
  void raiseDpiChanged(Dpi dpi);
  // The machine woke from sleep, or the user's session came back to the screen.
  void raiseResumed();

 protected:
  // Once the window and its controls exist, just before the load event: what every window of a
  // kind does first (TopmostForm).
  virtual void onCreated() {}
  virtual void onLoad() {}
  virtual void onUnload() {}
  // When the window is first shown, and when it becomes the active window coming from another
  // window of the program; not when its own message box closes or the user comes back from
  // another program (the focus goes back where it was then, see raiseActivate).
  virtual void onActivate() {}
  virtual void onGotFocus() {}
  virtual void onLostFocus() {}
  virtual void onKeyDown(int /*keyCode*/, Shift /*shift*/) {}
  virtual void onKeyPress(char32_t& /*ch*/) {}
  virtual void onMouseMove(float /*x*/, float /*y*/) {}
  // After sleep or a switch of sessions: what the system may have dropped meanwhile (a pointer
  // clip, a keyboard hook, a place on top) is for the window to take again.
  virtual void onResume() {}
  // Return false to refuse a close request; a session's end is told here too, and closes all the same.
  virtual bool onQueryUnload(CloseReason /*reason*/) { return true; }

 private:
  friend class Control;
  friend class Timer;
  friend class Line;
  friend class Menu;
  void load(Form* owner);
  void destroyPeer();
  void moveFocus(bool forward);
  void sizeToDesign();

  FormDesign design_;
  std::string caption_;
  WindowState state_ = WindowState::Normal;
  bool visible_ = false;
  bool modal_ = false;
  bool closing_ = false;
  Form* owner_ = nullptr;
  Control* focused_ = nullptr;
  Control* focusOnDeactivate_ = nullptr;  // given back when the window is activated again
  bool activated_ = false;                // since the last load
  Dpi dpi_;
  std::vector<Control*> controls_;
  std::vector<Timer*> timers_;
  std::vector<Line*> lines_;
  std::vector<Menu*> menus_;
  std::unique_ptr<FormPeer> peer_;
};

// Shows a message box owned by `owner` (OK button only, no icon) and waits until it is dismissed.
void messageBox(Form* owner, const std::string& text, const std::string& title);

}  // namespace ui
