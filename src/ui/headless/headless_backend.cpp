// The headless backend: windows, controls, timers and input in memory, for the unit tests.
#include "ui/headless/headless_backend.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "text/utf8.h"

namespace ui::headless {

namespace {

// The frame the headless windows pretend to have, in pixels.
constexpr int kFrame = 3;
// With a border, the frame adds 2 × 3 = 6 pixels to the width and 2 × 3 + 22 = 28 to the height.
constexpr int kCaption = 22;

}  // namespace

// Each peer puts itself in the backend's map, keyed by its control, so placeOf and fontHeightOf
// can read it. It leaves the map when unloaded, and from then on those lookups throw.
class HeadlessControl : public ControlPeer {
 public:
  HeadlessControl(HeadlessBackend& b, Control& c)
      : backend_(b), control_(c), rect_(c.pixelRect()), fontHeight_(c.fontPixels()) {
    backend_.controls_[&control_] = this;
  }
  ~HeadlessControl() override { backend_.controls_.erase(&control_); }
  void setText(const std::string&) override {}
  void setVisible(bool) override {}
  void setEnabled(bool) override {}
  void setChecked(bool) override {}
  void setRect(const PixelRect& rect) override { rect_ = rect; }
  void setFont(const Font&, int heightPixels) override { fontHeight_ = heightPixels; }
  void setImage(const Image&) override {}
  // Reports the loss to the control that had the focus, then the gain to this one, as platform
  // focus messages would. The gain is skipped when this control already holds the focus.
  void setFocus() override {
    Form& form = control_.form();
    if (Control* before = form.focused(); before && before != &control_) form.raiseFocus(before, false);
    if (form.focused() != &control_) form.raiseFocus(&control_, true);
  }

  HeadlessBackend& backend_;
  Control& control_;
  PixelRect rect_;
  int fontHeight_;
};

// Keeps its schedule on the backend's virtual clock. seq_ records the order of starts, and advance
// uses it to break ties between timers due at the same moment.
class HeadlessTimer : public TimerPeer {
 public:
  HeadlessTimer(HeadlessBackend& b, Form& f, Timer& t) : backend_(b), form_(f), timer_(t) {
    backend_.timers_.push_back(this);
  }
  ~HeadlessTimer() override {
    auto& list = backend_.timers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  // Each start, including a restart by setInterval, sets the next due time one full interval from
  // the current virtual time.
  void start(int intervalMs) override {
    interval_ = intervalMs;
    due_ = backend_.nowMs_ + intervalMs;
    seq_ = backend_.timerSeq_++;
    running_ = true;
  }
  void stop() override { running_ = false; }

  HeadlessBackend& backend_;
  Form& form_;
  Timer& timer_;
  int interval_ = 0;
  std::int64_t due_ = 0;
  std::uint64_t seq_ = 0;
  bool running_ = false;
};

class HeadlessForm : public FormPeer {
 public:
  HeadlessForm(HeadlessBackend& b, Form& f, Form* owner)
      : backend_(b), form_(f), owner_(owner), dpi_(b.systemDpi_) {
    // A borderless window has no frame, so its client and outer sizes are equal.
    if (f.design().border != Border::None) frame_ = {2 * kFrame, 2 * kFrame + kCaption};
    backend_.forms_.push_back(this);
  }
  ~HeadlessForm() override { backend_.forget(this); }

  std::unique_ptr<ControlPeer> createControl(Control& control) override {
    return std::make_unique<HeadlessControl>(backend_, control);
  }
  std::unique_ptr<TimerPeer> createTimer(Timer& timer) override {
    return std::make_unique<HeadlessTimer>(backend_, form_, timer);
  }
  void setCaption(const std::string&) override {}
  void setWindowState(WindowState) override {}
  Dpi dpi() const override { return dpi_; }
  void resize(PixelSize size, bool clientArea) override {
    // Example: an outer size of 400 × 300 with a border leaves a client area of 394 × 272.
    client_ = clientArea ? size : PixelSize{size.width - frame_.width, size.height - frame_.height};
  }
  void show() override {
    // The place is chosen only on the first show or after moveTo. openAt_ takes precedence, then
    // centring on a shown owner; otherwise the window stays at (0, 0).
    if (!placed_) {
      placed_ = true;
      HeadlessForm* o = owner_ ? backend_.peerOf(*owner_) : nullptr;
      if (auto at = backend_.openAt_.find(&form_); at != backend_.openAt_.end()) {
        std::tie(left_, top_) = at->second;
      } else if (form_.design().startPosition == StartPosition::CenterOwner && o) {
        // Example: an owner at left 100 and 501 pixels wide, with this window 300 wide, gives 100
        // + 201 / 2.0 = 200.5.
        left_ = o->left_ + (o->outerW() - outerW()) / 2.0;
        top_ = o->top_ + (o->outerH() - outerH()) / 2.0;
      }
    }
    shown_ = true;
    // A hold asked for before the window was shown recorded no place; the first show records it
    // now.
    if (held_ && !heldKnown_) holdPlace(true);
    // The newest window shown becomes the active one.
    auto& list = backend_.forms_;
    // Moving the peer to the end keeps forms_ in order of showing, which active and forget rely
    // on.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
    backend_.activate(this, Activation::FromForm);
  }
  void repaint() override { ++repaints_; }
  void focusSelf() override {
    // The form itself takes the focus: the control's loss is reported, then a gain with no target,
    // which clears the form's focused control.
    if (Control* before = form_.focused()) form_.raiseFocus(before, false);
    form_.raiseFocus(nullptr, true);
  }
  Geometry geometry() const override {
    const double tx = twipsPerPixel(dpi_.x), ty = twipsPerPixel(dpi_.y);
    return {left_ * tx, top_ * ty, outerW() * tx, outerH() * ty, client_.width * tx, client_.height * ty};
  }
  // The peer's address serves as the handle, distinct for every window that is loaded at the same
  // time.
  NativeHandle handle() const override { return reinterpret_cast<NativeHandle>(this); }
  void holdPlace(bool hold) override {
    held_ = hold;
    heldKnown_ = hold && shown_;
    if (heldKnown_) heldLeft_ = left_, heldTop_ = top_;
  }
  bool restorePlace() override {
    // keepOnScreen may first move the held place into a work area; the window then goes back to
    // that held place.
    if (!heldKnown_) return false;
    bool restored = keepOnScreen();
    if (left_ != heldLeft_ || top_ != heldTop_) {
      left_ = heldLeft_;
      top_ = heldTop_;
      restored = true;
    }
    return restored;
  }
  bool isEnabled() const override { return enabled_ && !modalOver(); }
  bool restoreEnabled() override {
    if (enabled_ || modalOver()) return false;
    enabled_ = true;
    return true;
  }

  // A modal window of the program is up over this one: a message box, or a modal window opened after it.
  bool modalOver() const {
    // While a message box is open, every window counts as covered.
    if (backend_.openMessageBoxes_ > 0) return true;
    const auto& modal = backend_.modal_;
    auto mine = std::find(modal.begin(), modal.end(), &form_);
    // Example: with modal_ = [A, B], A is covered and B is not. A window outside the list is
    // covered whenever the list is not empty.
    return mine == modal.end() ? !modal.empty() : mine + 1 != modal.end();
  }
  // A held place that does not lie wholly on one monitor moves into the work area of the one that
  // holds most of it (or the nearest one), as the system picks it.
  bool keepOnScreen() {
    const double right = heldLeft_ + outerW(), bottom = heldTop_ + outerH();
    const Monitor* nearest = nullptr;
    double best = -1e300;
    for (const Monitor& m : backend_.monitors_) {
      const PixelRect& a = m.area;
      const double w = std::min<double>(right, a.left + a.width) - std::max<double>(heldLeft_, a.left);
      const double h = std::min<double>(bottom, a.top + a.height) - std::max<double>(heldTop_, a.top);
      // A held place that lies wholly on one monitor stays where it is.
      if (w == outerW() && h == outerH()) return false;
      // Overlap counts first; off every monitor, the smaller gap wins.
      const double score = w > 0 && h > 0 ? w * h : std::min(w, 0.0) + std::min(h, 0.0) - 1;
      if (score > best) best = score, nearest = &m;
    }
    if (!nearest) return false;
    const PixelRect& work = nearest->work;
    // The place is clamped into the work area. When the window is wider than the area, the outer
    // max wins and its left edge meets the area's left edge.
    const double left = std::max<double>(work.left, std::min<double>(heldLeft_, work.left + work.width - outerW()));
    const double top = std::max<double>(work.top, std::min<double>(heldTop_, work.top + work.height - outerH()));
    if (left == heldLeft_ && top == heldTop_) return false;
    heldLeft_ = left;
    heldTop_ = top;
    return true;
  }

  int outerW() const { return client_.width + frame_.width; }
  int outerH() const { return client_.height + frame_.height; }

  HeadlessBackend& backend_;
  Form& form_;
  Form* owner_;
  Dpi dpi_;
  PixelSize frame_;   // what the frame adds to the client area
  PixelSize client_;
  double left_ = 0, top_ = 0;  // pixels; centring may leave half a one
  bool placed_ = false;
  bool shown_ = false;
  bool enabled_ = true;  // false once another program disabled it
  bool held_ = false;
  bool heldKnown_ = false;  // held and shown: the place below is the held one
  double heldLeft_ = 0, heldTop_ = 0;
  int repaints_ = 0;
};

class HeadlessCover : public CoverPeer {
 public:
  HeadlessCover(HeadlessBackend& b, const PixelRect& rect, Color color, const Form& form) : backend_(b) {
    state_ = {rect, color, &form, true, 1, 0};
    backend_.covers_.push_back(this);
  }
  ~HeadlessCover() override { std::erase(backend_.covers_, this); }
  // A cover hidden by hideCover counts one more paint when it is shown again. It counts a restack
  // when another window came between it and its window, or when it must go below a different
  // window.
  void keepBelow(const Form& form) override {
    if (!state_.shown) {
      state_.shown = true;
      ++state_.paints;
    }
    if (displaced_ || state_.below != &form) {
      displaced_ = false;
      state_.below = &form;
      ++state_.restacks;
    }
  }

  HeadlessBackend& backend_;
  ShownCover state_;
  bool displaced_ = false;  // another window came between it and its window
};

HeadlessBackend::HeadlessBackend() = default;
HeadlessBackend::~HeadlessBackend() = default;

std::unique_ptr<FormPeer> HeadlessBackend::createForm(Form& form, Form* owner) {
  return std::make_unique<HeadlessForm>(*this, form, owner);
}

// Runs script steps until the window unloads. A step may open another modal window, which pushes
// onto modal_ inside this loop. modal_ is popped before the throw, so the stack stays balanced for
// the test that catches it.
void HeadlessBackend::runModal(Form& form) {
  modal_.push_back(&form);
  while (form.isLoaded()) {
    if (script_.empty()) {
      modal_.pop_back();
      throw std::runtime_error("the test script ran out while \"" + form.caption() + "\" was still open");
    }
    auto step = std::move(script_.front());
    script_.pop_front();
    step();
  }
  modal_.pop_back();
}

// Unlike runModal, this simply returns when the script runs out.
void HeadlessBackend::run(Form& main) {
  while (main.isLoaded() && !script_.empty()) {
    auto step = std::move(script_.front());
    script_.pop_front();
    step();
  }
}

std::unique_ptr<CoverPeer> HeadlessBackend::createCover(const PixelRect& rect, Color color, const Form& form) {
  return std::make_unique<HeadlessCover>(*this, rect, color, form);
}

// Replaces all monitors with one whose area and work area are both the whole screen.
void HeadlessBackend::setScreenSize(PixelSize screen) {
  const PixelRect all{0, 0, screen.width, screen.height};
  monitors_ = {{all, all, systemDpi_}};
}

std::vector<ShownCover> HeadlessBackend::covers() const {
  std::vector<ShownCover> shown;
  for (const HeadlessCover* c : covers_) shown.push_back(c->state_);
  return shown;
}

void HeadlessBackend::comeAboveCovers() {
  for (HeadlessCover* c : covers_) c->displaced_ = true;
}

void HeadlessBackend::hideCover(std::size_t index) { covers_.at(index)->state_.shown = false; }

void HeadlessBackend::messageBox(Form* owner, const std::string& text, const std::string& title) {
  // The box is owned by the window named, else by the active one, and it is active itself while
  // it is up; its owner is activated again when it is dismissed (a hidden owner cannot be).
  HeadlessForm* back = owner ? peerOf(*owner) : foreground_;
  // A hidden or absent owner falls back to the active window.
  if (!back || !back->shown_) back = foreground_;
  deactivate();
  messages.push_back({text, title, owner});
  // The counter makes every window's modalOver true while the test's handler answers the box.
  ++openMessageBoxes_;
  if (onMessageBox) onMessageBox(messages.back());
  --openMessageBoxes_;
  // The handler may have closed the window, so it is reactivated only if it still exists.
  // FromElsewhere keeps its activate event from running again.
  if (exists(back)) activate(back, Activation::FromElsewhere);
}

void HeadlessBackend::activate(HeadlessForm* next, Activation from) {
  // Activating the window that is already in front does nothing, so onActivate cannot run twice in
  // a row.
  if (next == foreground_) return;
  deactivate();
  foreground_ = next;
  if (next) next->form_.raiseActivate(from);
}

void HeadlessBackend::deactivate() {
  HeadlessForm* was = std::exchange(foreground_, nullptr);
  if (!was) return;
  Form& form = was->form_;
  // raiseDeactivate runs first, so it records the focused control before the reported loss clears
  // the form's focus record.
  form.raiseDeactivate();
  if (Control* c = form.focused()) form.raiseFocus(c, false);
}

void HeadlessBackend::forget(HeadlessForm* gone) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), gone), forms_.end());
  if (awayFrom_ == gone) awayFrom_ = nullptr;
  // Only the loss of the active window picks a new one.
  if (foreground_ != gone) return;
  foreground_ = nullptr;
  // The system activates the owner of a window that goes, else the window shown last.
  HeadlessForm* next = gone->owner_ ? peerOf(*gone->owner_) : nullptr;
  if (!next || !next->shown_) {
    auto shown = std::find_if(forms_.rbegin(), forms_.rend(), [](HeadlessForm* f) { return f->shown_; });
    next = shown == forms_.rend() ? nullptr : *shown;
  }
  if (next) activate(next, Activation::FromForm);
}

bool HeadlessBackend::exists(const HeadlessForm* form) const {
  return form && std::find(forms_.begin(), forms_.end(), form) != forms_.end();
}

Form* HeadlessBackend::foreground() const { return foreground_ ? &foreground_->form_ : nullptr; }

void HeadlessBackend::switchToOtherProgram() {
  // The window is remembered so that switchBack can reactivate it, with FromElsewhere, without an
  // activate event.
  awayFrom_ = foreground_;
  deactivate();
}

void HeadlessBackend::switchBack() {
  HeadlessForm* back = std::exchange(awayFrom_, nullptr);
  if (exists(back)) activate(back, Activation::FromElsewhere);
}

void HeadlessBackend::then(std::function<void()> step) { script_.push_back(std::move(step)); }

// Fires due timers one at a time, earliest first, with ties going to the earlier start. Each
// firing moves that timer on by one interval, and the loop looks again afterwards, so a handler
// that starts or stops timers is seen at once. Example: an interval of 100 and advance(250) from 0
// fire at 100 and at 200, and the clock ends at 250.
void HeadlessBackend::advance(std::int64_t ms) {
  const std::int64_t target = nowMs_ + ms;
  for (;;) {
    HeadlessTimer* next = nullptr;
    for (HeadlessTimer* t : timers_) {
      if (!t->running_ || t->due_ > target) continue;
      if (!next || t->due_ < next->due_ || (t->due_ == next->due_ && t->seq_ < next->seq_)) next = t;
    }
    if (!next) break;
    nowMs_ = std::max(nowMs_, next->due_);
    next->due_ += next->interval_;
    next->form_.raiseTimer(next->timer_);
  }
  nowMs_ = std::max(nowMs_, target);
}

Form* HeadlessBackend::active() const {
  // A loaded modal window takes precedence; otherwise the window shown last is active.
  if (!modal_.empty() && modal_.back()->isLoaded()) return modal_.back();
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
    if ((*it)->shown_) return &(*it)->form_;
  return nullptr;
}

bool HeadlessBackend::isShown(const Form& form) const {
  return std::any_of(forms_.begin(), forms_.end(), [&](HeadlessForm* f) { return &f->form_ == &form && f->shown_; });
}

int HeadlessBackend::repaints(const Form& form) const {
  HeadlessForm* f = peerOf(form);
  return f ? f->repaints_ : 0;
}

void HeadlessBackend::moveTo(Form& form, int leftPx, int topPx) {
  if (HeadlessForm* f = peerOf(form)) {
    f->left_ = leftPx;
    f->top_ = topPx;
    f->placed_ = true;
  }
}

void HeadlessBackend::disable(Form& form) {
  if (HeadlessForm* f = peerOf(form)) f->enabled_ = false;
}

void HeadlessBackend::destroy(Form& form) {
  if (peerOf(form)) form.raiseDestroyed();
}

HeadlessForm* HeadlessBackend::peerOf(const Form& form) const {
  for (HeadlessForm* f : forms_)
    if (&f->form_ == &form) return f;
  return nullptr;
}

const HeadlessControl& HeadlessBackend::peerOf(const Control& control) const {
  auto it = controls_.find(&control);
  if (it == controls_.end()) throw std::logic_error("the control is not loaded");
  return *it->second;
}

void HeadlessBackend::changeDpi(Form& form, Dpi dpi) {
  HeadlessForm* f = peerOf(form);
  if (!f) throw std::logic_error("the window is not loaded");
  f->dpi_ = dpi;
  form.raiseDpiChanged(dpi);
}

PixelSize HeadlessBackend::clientSize(const Form& form) const {
  HeadlessForm* f = peerOf(form);
  if (!f) throw std::logic_error("the window is not loaded");
  return f->client_;
}

PixelRect HeadlessBackend::placeOf(const Control& control) const { return peerOf(control).rect_; }

int HeadlessBackend::fontHeightOf(const Control& control) const { return peerOf(control).fontHeight_; }

void HeadlessBackend::deliverChar(Form& form, char32_t ch) {
  Control* target = form.focused();
  // A character cancelled by a KeyPress handler, or one whose handler unloaded the window, goes no
  // further.
  if (form.raiseKeyPress(target, ch) || !form.isLoaded()) return;
  auto* box = dynamic_cast<TextBox*>(target);
  if (!box) {
    // Outside a text box, only a space does anything: it presses the focused button.
    if (ch == U' ' && target && target->kind() == ControlKind::Button) form.raiseClick(*target);
    return;
  }
  std::string text = box->text();
  // A backspace drops the last character.
  if (ch == 8) {
    text.resize(utf8::LastCharacterStart(text));
  } else if (ch >= 32) {
    // A box that is already at its maxLength ignores further characters.
    if (box->maxLength() > 0 && utf8::CharacterCount(text) >= static_cast<std::size_t>(box->maxLength())) return;
    utf8::Append(text, ch);
  } else {
    return;  // a single-line box takes no control characters
  }
  // Goes through the form, so the text is stored and the box's Change handler runs.
  form.raiseChange(*box, text);
}

void HeadlessBackend::pressKey(int keyCode, Shift shift) {
  Form* form = active();
  if (!form) return;
  if (form->raiseKeyDown(form->focused(), keyCode, shift) || !form->isLoaded()) return;
  // A key the form consumed produces no character.
  if (shift.ctrl || shift.alt) return;  // no character, as on the platform
  if (keyCode == key::Return || keyCode == key::Escape || keyCode == key::Back)
    deliverChar(*form, static_cast<char32_t>(keyCode));
}

void HeadlessBackend::type(std::string_view typed) {
  for (std::size_t at = 0; at < typed.size();) {
    const char32_t ch = utf8::Next(typed, at);
    Form* form = active();
    if (!form) return;
    // Letters and digits become their upper-case key codes, so 'a' gives 'A'; any other character
    // is sent as the packet key.
    int vk = ch < 128 && std::isalnum(static_cast<int>(ch)) ? std::toupper(static_cast<int>(ch)) : 0xE7;  // VK_PACKET
    // A consumed key delivers no character, and typing goes on with the next one.
    if (form->raiseKeyDown(form->focused(), vk, {}) || !form->isLoaded()) continue;
    deliverChar(*form, ch);
  }
}

void HeadlessBackend::moveMouse(Control* over, float x, float y) {
  Form* form = over ? &over->form() : active();
  if (form) form->raiseMouseMove(over, x, y);
}

void HeadlessBackend::click(Control& control) {
  Form& form = control.form();
  // Hidden or disabled controls ignore the click.
  if (!control.visible() || !control.enabled()) return;
  if (auto* box = dynamic_cast<CheckBox*>(&control)) {
    box->setFocus();
    // setChecked runs the box's Click handler, so no separate click is raised.
    box->setChecked(!box->checked());
    return;
  }
  if (control.canFocus()) control.setFocus();
  form.raiseClick(control);
}

void HeadlessBackend::requestClose(Form& form, CloseReason reason) { form.raiseCloseRequest(reason); }

void HeadlessBackend::resume() {
  std::vector<Form*> loaded;
  // The forms are collected first because a handler may close windows, which removes their peers
  // from forms_; windows closed this way are skipped by the isLoaded check.
  for (HeadlessForm* f : forms_) loaded.push_back(&f->form_);
  for (Form* form : loaded)
    if (form->isLoaded()) form->raiseResumed();
}

}  // namespace ui::headless
