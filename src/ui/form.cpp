// ui::Form: loading and closing a window, and delivering the backend's events to its handlers.
#include "ui/form.h"

#include <algorithm>
#include <cctype>

#include "ui/controls.h"

namespace ui {

namespace {
Backend* g_backend = nullptr;
}

Backend& backend() { return *g_backend; }
void setBackend(Backend* b) { g_backend = b; }

void messageBox(Form* owner, const std::string& text, const std::string& title) {
  backend().messageBox(owner, text, title);
}

Form::Form(FormDesign design) : design_(std::move(design)), caption_(design_.caption) {}

Form::~Form() = default;

void Form::load(Form* owner) {
  owner_ = owner;
  caption_ = design_.caption;
  state_ = WindowState::Normal;
  visible_ = false;
  closing_ = false;
  focused_ = nullptr;
  focusOnDeactivate_ = nullptr;
  activated_ = false;
  peer_ = backend().createForm(*this, owner);
  dpi_ = peer_->dpi();
  sizeToDesign();
  for (Control* c : controls_) {
    c->resetToDesign();
    c->realise(*peer_);
  }
  for (Timer* t : timers_) t->realise(*peer_);
  onCreated();
  onLoad();
}

void Form::show() {
  if (!isLoaded()) {
    load(owner_);
    if (!isLoaded()) return;  // the load step closed the window
  }
  if (visible_) return;
  visible_ = true;
  peer_->show();
  // The first control that can take the focus gets it, as in any dialog.
  if (!focused_) {
    auto first = std::find_if(controls_.begin(), controls_.end(), [](Control* c) { return c->canFocus(); });
    if (first != controls_.end()) (*first)->setFocus();
  }
}

void Form::showModal(Form& owner) {
  modal_ = true;
  load(&owner);
  if (isLoaded()) {
    show();
    if (isLoaded()) backend().runModal(*this);
  }
  modal_ = false;
}

void Form::close() {
  if (!isLoaded() || closing_) return;
  closing_ = true;
  onUnload();
  destroyPeer();
}

void Form::destroyPeer() {
  for (Timer* t : timers_) t->unrealise();
  for (Control* c : controls_) c->unrealise();
  focused_ = nullptr;
  focusOnDeactivate_ = nullptr;
  visible_ = false;
  peer_.reset();
  closing_ = false;
}

void Form::raiseDestroyed() {
  // The native window went away without our close (the system destroyed it): run the
  // unload step all the same so that nothing it undoes stays behind.
  close();
}

void Form::setCaption(const std::string& caption) {
  caption_ = caption;
  if (peer_) peer_->setCaption(caption);
}

void Form::setWindowState(WindowState state) {
  state_ = state;
  if (peer_) peer_->setWindowState(state);
}

void Form::refresh() {
  if (peer_) peer_->repaint();
}

void Form::setFocus() {
  focused_ = nullptr;
  if (peer_) peer_->focusSelf();
}

NativeHandle Form::handle() const { return peer_ ? peer_->handle() : 0; }

Geometry Form::geometry() const { return peer_ ? peer_->geometry() : Geometry{}; }

Dpi Form::dpi() const { return peer_ ? dpi_ : backend().systemDpi(); }

Metrics Form::metrics() const { return metricsAt(dpi(), backend().screenSize()); }

void Form::holdPlace(bool hold) {
  if (peer_) peer_->holdPlace(hold);
}

bool Form::restorePlace() { return peer_ && peer_->restorePlace(); }

bool Form::isEnabled() const { return peer_ && peer_->isEnabled(); }

bool Form::restoreEnabled() { return peer_ && peer_->restoreEnabled(); }

void Form::sizeToDesign() {
  peer_->resize({toPixels(design_.width, dpi_.x), toPixels(design_.height, dpi_.y)}, design_.clientSize);
}

void Form::raiseDpiChanged(Dpi dpi) {
  if (!peer_) return;
  dpi_ = dpi;
  sizeToDesign();
  for (Control* c : controls_) c->layOut();
  peer_->repaint();
}

void Form::raiseResumed() {
  if (peer_) onResume();
}

void Form::moveFocus(bool forward) {
  std::vector<Control*> order;
  std::copy_if(controls_.begin(), controls_.end(), std::back_inserter(order),
               [](Control* c) { return c->canFocus(); });
  if (order.empty()) return;
  auto at = std::find(order.begin(), order.end(), focused_);
  std::size_t i = at == order.end() ? 0 : static_cast<std::size_t>(at - order.begin());
  std::size_t n = order.size();
  std::size_t next = at == order.end() ? (forward ? 0 : n - 1) : (forward ? (i + 1) % n : (i + n - 1) % n);
  order[next]->setFocus();
}

bool Form::raiseKeyDown(Control* target, int keyCode, Shift shift) {
  // The form sees the key first when it previews keys, and alone when it has the focus itself.
  if (design_.keyPreview || !target) {
    onKeyDown(keyCode, shift);
    if (!isLoaded()) return true;
  }
  if (auto* box = dynamic_cast<TextBox*>(target); box && box->KeyDown) {
    box->KeyDown(keyCode, shift);
    if (!isLoaded()) return true;
  }
  // The keyboard interface of a dialog: Tab moves the focus, Enter presses the focused or the
  // default button, Esc the cancel button.
  if (keyCode == key::Tab && !shift.ctrl && !shift.alt) {
    moveFocus(!shift.shift);
    return true;
  }
  auto pressable = [](Control* c) { return c && c->kind() == ControlKind::Button && c->visible() && c->enabled(); };
  if (keyCode == key::Return) {
    if (pressable(target)) {
      raiseClick(*target);
      return true;
    }
    for (Control* c : controls_)
      if (pressable(c) && static_cast<Button*>(c)->isDefault()) {
        raiseClick(*c);
        return true;
      }
  }
  if (keyCode == key::Escape) {
    for (Control* c : controls_)
      if (pressable(c) && static_cast<Button*>(c)->isCancel()) {
        raiseClick(*c);
        return true;
      }
  }
  return false;
}

bool Form::raiseKeyPress(Control* target, char32_t& ch) {
  if (design_.keyPreview || !target) {
    onKeyPress(ch);
    if (!isLoaded() || ch == 0) return true;
  }
  if (auto* box = dynamic_cast<TextBox*>(target); box && box->KeyPress) {
    box->KeyPress(ch);
    if (!isLoaded() || ch == 0) return true;
  }
  return false;
}

bool Form::raiseSysChar(char32_t ch) {
  // Alt + an access key presses the button (or ticks the box) whose caption marks it with "&".
  if (ch >= 128) return false;
  const char wanted = static_cast<char>(std::tolower(static_cast<int>(ch)));
  for (Control* c : controls_) {
    if (c->kind() != ControlKind::Button && c->kind() != ControlKind::CheckBox) continue;
    if (!c->visible() || !c->enabled()) continue;
    const std::string& t = c->text();
    auto amp = t.find('&');
    if (amp == std::string::npos || amp + 1 >= t.size()) continue;
    if (std::tolower(static_cast<unsigned char>(t[amp + 1])) != wanted) continue;
    c->setFocus();
    if (auto* box = dynamic_cast<CheckBox*>(c))
      box->setChecked(!box->checked());
    else
      raiseClick(*c);
    return true;
  }
  return false;
}

void Form::raiseMouseMove(Control* target, float x, float y) {
  if (target) {
    if (target->MouseMove) target->MouseMove(x, y);
  } else {
    onMouseMove(x, y);
  }
}

void Form::raiseClick(Control& control) {
  if (control.Click) control.Click();
}

void Form::raiseChange(Control& control, const std::string& nativeText) {
  control.setTextValue(nativeText, true);
}

void Form::raiseChecked(Control& control, bool checked) {
  if (auto* box = dynamic_cast<CheckBox*>(&control)) box->setChecked(checked);
}

void Form::raiseActivate(Activation from) {
  if (!peer_) return;
  // The focus goes back to the control that had it when the window was deactivated, as in any
  // dialog; without one the window takes it itself.
  Control* back = focusOnDeactivate_ ? focusOnDeactivate_ : focused_;
  focusOnDeactivate_ = nullptr;
  if (back && back->canFocus())
    back->setFocus();
  else
    setFocus();
  // Coming back from its own message box or from another program is no activate event.
  const bool first = !activated_;
  activated_ = true;
  if (first || from == Activation::FromForm) onActivate();
}

void Form::raiseDeactivate() { focusOnDeactivate_ = focused_; }

void Form::raiseFocus(Control* target, bool gained) {
  if (!target) {
    if (gained) {
      focused_ = nullptr;
      onGotFocus();
    } else {
      onLostFocus();
    }
    return;
  }
  if (gained) focused_ = target;
  else if (focused_ == target) focused_ = nullptr;
  if (auto* box = dynamic_cast<TextBox*>(target)) {
    auto& handler = gained ? box->GotFocus : box->LostFocus;
    if (handler) handler();
  }
}

void Form::raiseCloseRequest(CloseReason reason) {
  if (!isLoaded()) return;
  // The window hears of every request; the end of the session it cannot refuse.
  if (!onQueryUnload(reason) && reason != CloseReason::SessionEnd) return;
  close();
}

void Form::raiseTimer(Timer& timer) {
  if (timer.enabled() && timer.Tick) timer.Tick();
}

void Form::raiseMenu(int commandId) {
  for (Menu* m : menus_)
    for (MenuItem* item : m->items())
      if (item->commandId() == commandId && item->Click) {
        item->Click();
        return;
      }
}

}  // namespace ui
