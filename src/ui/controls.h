// The controls a window is built from. Each is a member of its form, declared with the place
// and size of the design in twips; handlers are plain callables the form binds to its members.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/backend.h"
#include "ui/form.h"
#include "ui/types.h"

namespace ui {

enum class ControlKind { Label, TextBox, CheckBox, Button, Picture };

// Appearance and initial state shared by all controls.
struct Style {
  std::optional<Color> color;  // text colour; nullopt: the system's
  std::optional<Font> font;    // nullopt: the form's font
  Cursor cursor = Cursor::Default;
  bool visible = true;
  bool enabled = true;
  std::string name;  // the design's name; pictures carry it as their window text
  std::string tooltip;
  bool border = false;  // a sunken 3D edge inside the control's place, as a picture box has
};

// The base of the controls: place, text, style and state, kept while the window is closed; a peer
// shows it while the window is loaded.
class Control {
 public:
  Control(Form* parent, ControlKind kind, Rect rect, std::string text, Style style);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind kind() const { return kind_; }
  const Rect& rect() const { return rect_; }
  const Style& style() const { return style_; }
  Form& form() const { return *form_; }
  Font font() const { return style_.font.value_or(form_->design().font); }
  // The place and the font's character height in pixels, at the form's DPI.
  PixelRect pixelRect() const { return toPixels(rect_, form_->dpi()); }
  int fontPixels() const { return ui::fontPixels(font().points, form_->dpi().y); }

  const std::string& text() const { return text_; }
  bool visible() const { return visible_; }
  void setVisible(bool visible);
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  void setFocus();
  // Moves and sizes the control (twips).
  void move(const Rect& rect);
  bool hasFocus() const { return form_->focused() == this; }
  bool canFocus() const;

  std::function<void()> Click;
  std::function<void(float x, float y)> MouseMove;

 protected:
  void setTextValue(const std::string& text, bool raiseChange);
  ControlPeer* peer() const { return peer_.get(); }
  // Back to the designed state, as each showing of the window starts.
  virtual void resetToDesign();

 private:
  friend class Form;
  void realise(FormPeer& formPeer);
  void unrealise() { peer_.reset(); }
  // Places the control and sets its font again, at the form's DPI now.
  void layOut();

  Form* form_;
  ControlKind kind_;
  Rect designRect_;
  Rect rect_;
  Style style_;
  std::string designText_;
  std::string text_;
  bool visible_;
  bool enabled_;
  std::unique_ptr<ControlPeer> peer_;
};

// A caption the user cannot edit.
class Label : public Control {
 public:
  Label(Form* parent, Rect rect, std::string text, Style style = {})
      : Control(parent, ControlKind::Label, rect, std::move(text), std::move(style)) {}
  void setText(const std::string& text) { setTextValue(text, false); }
};

// A text box that shows one "*" for each character and takes at most `maxLength` of them.
struct Password {
  int maxLength = 0;
};

// A single-line edit box.
class TextBox : public Control {
 public:
  TextBox(Form* parent, Rect rect, Style style = {})
      : Control(parent, ControlKind::TextBox, rect, {}, std::move(style)) {}
  TextBox(Form* parent, Rect rect, Password password, Style style = {})
      : Control(parent, ControlKind::TextBox, rect, {}, std::move(style)),
        maxLength_(password.maxLength),
        password_(true) {}

  int maxLength() const { return maxLength_; }
  bool isPassword() const { return password_; }
  // Runs the change handler, as a change by the user would.
  void setText(const std::string& text) { setTextValue(text, true); }

  std::function<void()> Change;
  std::function<void(int keyCode, Shift shift)> KeyDown;
  std::function<void(char32_t& ch)> KeyPress;
  std::function<void()> GotFocus;
  std::function<void()> LostFocus;

 private:
  int maxLength_ = 0;
  bool password_ = false;
};

// A box the user ticks and clears.
class CheckBox : public Control {
 public:
  CheckBox(Form* parent, Rect rect, std::string caption, Style style = {})
      : Control(parent, ControlKind::CheckBox, rect, std::move(caption), std::move(style)) {}
  bool checked() const { return checked_; }
  // A change by code runs the click handler, as a click by the user would.
  void setChecked(bool checked);

 private:
  friend class Form;
  void resetToDesign() override;
  bool checked_ = false;
};

// Default: pressed by Enter; Cancel: pressed by Esc.
enum class ButtonRole { Normal, Default, Cancel, DefaultAndCancel };

// A push button.
class Button : public Control {
 public:
  Button(Form* parent, Rect rect, std::string caption, ButtonRole role = ButtonRole::Normal,
         Style style = {})
      : Control(parent, ControlKind::Button, rect, std::move(caption), std::move(style)), role_(role) {}
  ButtonRole role() const { return role_; }
  bool isDefault() const { return role_ == ButtonRole::Default || role_ == ButtonRole::DefaultAndCancel; }
  bool isCancel() const { return role_ == ButtonRole::Cancel || role_ == ButtonRole::DefaultAndCancel; }

 private:
  ButtonRole role_;
};

// A picture stretched to the control's rectangle.
class Picture : public Control {
 public:
  Picture(Form* parent, Rect rect, Image image, Style style = {})
      : Control(parent, ControlKind::Picture, rect, {}, std::move(style)), designImage_(image), image_(image) {}
  const Image& image() const { return image_; }
  void setImage(const Image& image);

 private:
  void resetToDesign() override;
  Image designImage_;
  Image image_;
};

// A straight line drawn on the form's background; it is part of the background.
class Line {
 public:
  Line(Form* parent, int x1, int y1, int x2, int y2, std::optional<Color> color, int widthPixels = 1);
  int x1, y1, x2, y2;  // twips
  std::optional<Color> color;  // nullopt: the system's window-text colour
  int widthPixels;
};

// A timer of the form: its Tick runs every interval while it is enabled and the form is loaded.
class Timer {
 public:
  Timer(Form* parent, int intervalMs, bool enabled);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  bool enabled() const { return enabled_; }
  // Switching on a running timer keeps its period; off and on again starts a fresh one.
  void setEnabled(bool enabled);
  int interval() const { return interval_; }
  // A new interval restarts a running timer.
  void setInterval(int intervalMs);

  std::function<void()> Tick;

 private:
  friend class Form;
  void realise(FormPeer& formPeer);
  void unrealise() { peer_.reset(); }

  Form* form_;
  int designInterval_;
  bool designEnabled_;
  int interval_;
  bool enabled_;
  std::unique_ptr<TimerPeer> peer_;
};

// A menu item's keyboard shortcut.
struct Shortcut {
  bool ctrl = false;
  int keyCode = 0;  // 0: none
};

class MenuItem;

// A menu-bar entry and its items, declared in menu order as members of the form.
class Menu {
 public:
  Menu(Form* parent, std::string caption);
  const std::string& caption() const { return caption_; }
  const std::vector<MenuItem*>& items() const { return items_; }

 private:
  friend class MenuItem;
  std::string caption_;
  std::vector<MenuItem*> items_;
};

// An item of a menu, or a separator.
class MenuItem {
 public:
  // A caption of "-" makes a separator.
  MenuItem(Menu* menu, std::string caption, Shortcut shortcut = {});
  const std::string& caption() const { return caption_; }
  bool isSeparator() const { return caption_ == "-"; }
  const Shortcut& shortcut() const { return shortcut_; }
  int commandId() const { return commandId_; }

  std::function<void()> Click;

 private:
  std::string caption_;
  Shortcut shortcut_;
  int commandId_;
};

}  // namespace ui
