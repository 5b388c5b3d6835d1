// The seam between the portable window toolkit and a backend (Win32 or the headless test one).
// A backend realises forms and controls and reports input back through Form's raise* calls.
#pragma once

#include <memory>
#include <string>

#include "ui/types.h"

namespace ui {

class Form;
class Control;
class Timer;

class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  virtual void setText(const std::string& text) = 0;
  virtual void setVisible(bool visible) = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual void setChecked(bool checked) = 0;
  virtual void setFocus() = 0;
  // Places the control in its window's client area.
  virtual void setRect(const PixelRect& rect) = 0;
  // The font, at a character height in pixels.
  virtual void setFont(const Font& font, int heightPixels) = 0;
  virtual void setImage(const Image& image) = 0;
};

class TimerPeer {
 public:
  virtual ~TimerPeer() = default;
  virtual void start(int intervalMs) = 0;
  virtual void stop() = 0;
};

class FormPeer {
 public:
  virtual ~FormPeer() = default;
  // Creates the control at the place and in the font the control gives in pixels.
  virtual std::unique_ptr<ControlPeer> createControl(Control& control) = 0;
  virtual std::unique_ptr<TimerPeer> createTimer(Timer& timer) = 0;
  virtual void setCaption(const std::string& caption) = 0;
  virtual void setWindowState(WindowState state) = 0;
  // The DPI of the monitor the window is on now.
  virtual Dpi dpi() const = 0;
  // Sizes the window in pixels: its outer size, or with `clientArea` that of its client area.
  // A maximised or minimised window keeps its size and takes this one when restored.
  virtual void resize(PixelSize size, bool clientArea) = 0;
  // Makes the window visible (placing it by its start-up rule the first time) and active.
  virtual void show() = 0;
  virtual void repaint() = 0;
  virtual void focusSelf() = 0;
  virtual Geometry geometry() const = 0;
  virtual NativeHandle handle() const = 0;
  // See Form::holdPlace, restorePlace, isEnabled and restoreEnabled.
  virtual void holdPlace(bool hold) = 0;
  virtual bool restorePlace() = 0;
  virtual bool isEnabled() const = 0;
  virtual bool restoreEnabled() = 0;
};

// A cover: a plain window of one colour over a rectangle of the screen, in pixels. It has no title,
// no task-bar button and no controls, never becomes active, and a click on it goes nowhere.
class CoverPeer {
 public:
  virtual ~CoverPeer() = default;
  // Puts the cover back where something moved, hid or destroyed it, and directly below `form`
  // (under the form's own windows) where another window came between them; otherwise it does
  // nothing, and paints nothing.
  virtual void keepBelow(const Form& form) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Creates the window hidden; controls and timers are added by the form afterwards.
  virtual std::unique_ptr<FormPeer> createForm(Form& form, Form* owner) = 0;
  // Runs a nested event loop until `form` has closed; the other windows take no input meanwhile.
  virtual void runModal(Form& form) = 0;
  // Runs the program's event loop until `main` has closed.
  virtual void run(Form& main) = 0;
  // A cover over `rect` (physical pixels on the virtual screen, whatever the DPI of the monitors
  // there) in `color`, shown at once directly below `form`.
  virtual std::unique_ptr<CoverPeer> createCover(const PixelRect& rect, Color color, const Form& form) = 0;
  // A message box with an OK button only and no icon.
  virtual void messageBox(Form* owner, const std::string& text, const std::string& title) = 0;
  // The DPI windows open at (the primary monitor's), and the primary screen's size in pixels.
  virtual Dpi systemDpi() const = 0;
  virtual PixelSize screenSize() const = 0;
  // Twips per pixel and the screen at the system DPI; a window's own are Form::metrics().
  Metrics metrics() const { return metricsAt(systemDpi(), screenSize()); }
};

// The backend the program runs on; set once at start-up (or by a test fixture).
Backend& backend();
void setBackend(Backend* b);

}  // namespace ui
