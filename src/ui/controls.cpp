// The controls' state, kept in the control and passed on to its peer while the window is loaded.
#include "ui/controls.h"

#include <algorithm>

#include "text/utf8.h"

namespace ui {

// Registers the control with its form, so the form's load, layout, focus order and key handling
// find it in construction order. The text and state in effect start as copies of the design.
Control::Control(Form* parent, ControlKind kind, Rect rect, std::string text, Style style)
    : form_(parent),
      kind_(kind),
      designRect_(rect),
      rect_(rect),
      style_(std::move(style)),
      designText_(std::move(text)),
      text_(designText_),
      visible_(style_.visible),
      enabled_(style_.enabled) {
  form_->controls_.push_back(this);
}

// Takes every entry for this control out of the form's list, so the form never reaches a control
// that has been destroyed.
Control::~Control() {
  auto& list = form_->controls_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Control::realise(FormPeer& formPeer) { peer_ = formPeer.createControl(*this); }

void Control::layOut() {
  if (!peer_) return;
  peer_->setRect(pixelRect());
  peer_->setFont(font(), fontPixels());
}

// Form::load calls this before realise, so each load starts from the design; the style itself is
// kept as built.
void Control::resetToDesign() {
  rect_ = designRect_;
  text_ = designText_;
  visible_ = style_.visible;
  enabled_ = style_.enabled;
}

bool Control::canFocus() const {
  return (kind_ == ControlKind::TextBox || kind_ == ControlKind::Button || kind_ == ControlKind::CheckBox) &&
         visible_ && enabled_;
}

void Control::setVisible(bool visible) {
  visible_ = visible;
  if (peer_) peer_->setVisible(visible);
}

void Control::move(const Rect& rect) {
  rect_ = rect;
  if (peer_) peer_->setRect(pixelRect());
}

void Control::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (peer_) peer_->setEnabled(enabled);
}

void Control::setFocus() {
  // Without a peer (the window is not loaded), the call does nothing and the focus record stays as
  // it was.
  if (!peer_) return;
  peer_->setFocus();
  // Backends report focus changes through raiseFocus; make the record hold even when the
  // platform reports nothing (a window that is not active yet).
  form_->focused_ = this;
}

void Control::setTextValue(const std::string& text, bool raiseChange) {
  std::string value = text;
  // Example: with maxLength 3, the text "abcdef" is stored as "abc".
  if (auto* box = dynamic_cast<TextBox*>(this); box && box->maxLength() > 0) {
    // Cut at a character boundary: at most maxLength characters, however the text arrived.
    value.resize(utf8::PrefixLength(value, static_cast<std::size_t>(box->maxLength())));
  }
  // The comparison uses the cut text, so a new text whose first maxLength characters equal the
  // stored text raises no Change.
  const bool changed = value != text_;
  text_ = value;
  if (peer_) peer_->setText(value);
  // Only a text box has a Change handler. Labels pass false, and Form::raiseChange passes true.
  if (changed && raiseChange)
    if (auto* box = dynamic_cast<TextBox*>(this); box && box->Change) box->Change();
}

// The click handler runs on every call, also when the value stays the same and when the window is
// not loaded.
void CheckBox::setChecked(bool checked) {
  checked_ = checked;
  if (peer()) peer()->setChecked(checked);
  if (Click) Click();
}

void Picture::setImage(const Image& image) {
  image_ = image;
  if (peer()) peer()->setImage(image);
}

void Picture::resetToDesign() {
  Control::resetToDesign();
  image_ = designImage_;
}

// A check box always reopens unticked, because its design holds no checked state.
void CheckBox::resetToDesign() {
  Control::resetToDesign();
  checked_ = false;
}

Line::Line(Form* parent, int ax1, int ay1, int ax2, int ay2, std::optional<Color> c, int width)
    : x1(ax1), y1(ay1), x2(ax2), y2(ay2), color(c), widthPixels(width) {
  parent->lines_.push_back(this);
}

// The design's interval and enabled flag are kept apart from the current ones, because realise
// goes back to them on each load.
Timer::Timer(Form* parent, int intervalMs, bool enabled)
    : form_(parent), designInterval_(intervalMs), designEnabled_(enabled), interval_(intervalMs), enabled_(enabled) {
  form_->timers_.push_back(this);
}

Timer::~Timer() {
  auto& list = form_->timers_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// A timer with an interval of zero or less gets a peer but is never started.
void Timer::realise(FormPeer& formPeer) {
  interval_ = designInterval_;
  enabled_ = designEnabled_;
  peer_ = formPeer.createTimer(*this);
  if (enabled_ && interval_ > 0) peer_->start(interval_);
}

void Timer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!peer_) return;
  // Enabling with an interval of zero or less stops the peer instead of starting it.
  if (enabled && interval_ > 0)
    peer_->start(interval_);
  else
    peer_->stop();
}

void Timer::setInterval(int intervalMs) {
  interval_ = intervalMs;
  // While the timer is disabled, only the value changes and the next enable uses it. While the
  // window is not loaded, the next load replaces it with the design interval.
  if (!peer_ || !enabled_) return;
  if (interval_ > 0)
    peer_->start(interval_);
  else
    peer_->stop();
}

namespace {
// One counter serves every menu item of every form, so each command id is unique in the process
// and raiseMenu can match by id alone.
int g_nextCommand = 1000;
}

Menu::Menu(Form* parent, std::string caption) : caption_(std::move(caption)) { parent->menus_.push_back(this); }

MenuItem::MenuItem(Menu* menu, std::string caption, Shortcut shortcut)
    : caption_(std::move(caption)), shortcut_(shortcut), commandId_(g_nextCommand++) {
  menu->items_.push_back(this);
}

}  // namespace ui
