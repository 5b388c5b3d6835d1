#include "screensaver/screensaver_window.h"

#include <gtest/gtest.h>

#include "lock/lock_window.h"
#include "window_test_fixture.h"

namespace {

using screensaver::Form6;

// Rectangles compare as text, which also reads well when a frame is wrong.
std::string str(const ui::Rect& r) {
  return std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.width) + " x " +
         std::to_string(r.height);
}

// The window the screensaver lies over; its own timer shows whether the program keeps running.
class Owner : public ui::Form {
 public:
  Owner() : ui::Form({.caption = "owner", .width = 4290, .height = 2520}) { Timer.Tick = [this] { ++ticks; }; }
  ui::Timer Timer{this, 10, true};
  int ticks = 0;
};

// One frame of the animation: the rectangle shown at a tick, and whether that tick relaunched.
struct Frame {
  ui::Rect shown;
  bool relaunches = false;
};

class ScreensaverTest : public test::WindowTest {
 protected:
  ScreensaverTest() { owner_.show(); }

  // Opens the screensaver and runs `steps` inside its modal loop; the steps must close it.
  void whileShown(std::function<void()> steps) {
    ui_.then(std::move(steps));
    saver_.showOver(owner_, [this] { closedAt_.push_back(system_.calls.size()); });
  }
  void closeOtherwise() { ui_.requestClose(saver_, ui::CloseReason::User); }

  ui::Picture& imgCuYh() { return control<ui::Picture>(saver_, "ImgCuYh"); }
  std::size_t randomizes() const { return system_.callsStartingWith("Randomize").size(); }

  // Runs the timeline up to each frame and checks what it shows; a relaunch rests the animation.
  void expectFrames(const std::vector<Frame>& frames) {
    bool resting = false;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const std::size_t reseeds = randomizes();
      if (resting) {
        ui_.advance(Form6::kRestMs + Form6::kTickMs - 1);
        EXPECT_EQ(str(imgCuYh().rect()), str(frames[i - 1].shown)) << "the burst stays through the rest";
        ui_.advance(1);
      } else {
        ui_.advance(Form6::kTickMs);
      }
      EXPECT_EQ(str(imgCuYh().rect()), str(frames[i].shown)) << "frame " << i;
      EXPECT_EQ(randomizes() - reseeds, frames[i].relaunches ? 1u : 0u) << "frame " << i;
      resting = frames[i].relaunches;
    }
  }

  Owner owner_;
  Form6 saver_{system_};
  std::vector<std::size_t> closedAt_;  // the call count when each closing told the opener
};

// The inner width of the maximised window in the headless backend: its designed 1024 pixels.
constexpr int kWidth = 1024 * 15;

TEST_F(ScreensaverTest, LoadMakesItsCallsAndShowsABlackBorderlessFullScreenWindow) {
  whileShown([&] {
    EXPECT_EQ(system_.calls, (std::vector<std::string>{"SetWindowPos(-1,0,0,0,0,1)", "ShowCursor(FALSE)",
                                                       "ShowCursor(FALSE)", "ShowCursor(FALSE)"}));
    EXPECT_EQ(system_.cursorCount, -3);
    EXPECT_EQ(saver_.caption(), "Form6");
    EXPECT_EQ(saver_.windowState(), ui::WindowState::Maximized);
    const ui::FormDesign& d = saver_.design();
    EXPECT_EQ(d.border, ui::Border::None);
    EXPECT_FALSE(d.showInTaskbar);
    EXPECT_FALSE(d.icon);
    EXPECT_EQ(d.backColor, ui::rgb(0, 0, 0));
    EXPECT_EQ(str(imgCuYh().rect()), str({5880, 3480, 495, 375}));
    EXPECT_EQ(imgCuYh().image().id, 0) << "no picture until the first tick";
    EXPECT_EQ(saver_.focused(), nullptr) << "no control takes the keys from the window";
    closeOtherwise();
  });
  EXPECT_EQ(system_.cursorCount, 0);
  EXPECT_EQ(system_.calls.size(), 7u);
  EXPECT_EQ(system_.calls.back(), "ShowCursor(TRUE)");
  ASSERT_EQ(closedAt_.size(), 1u);
  EXPECT_EQ(closedAt_[0], 7u) << "the opener is told after the three ShowCursor(TRUE)";
}

TEST_F(ScreensaverTest, EveryTickDrawsAPictureWhateverThePhase) {
  system_.randoms = {0.0, 0.0624, 0.0625, /*factor*/ 0.5, 0.5, 0.9999};
  whileShown([&] {
    for (int picture : {0, 0, 1, 8, 15}) {
      ui_.advance(Form6::kTickMs);
      if (picture == 8) ui_.advance(Form6::kRestMs);
      EXPECT_EQ(imgCuYh().image().id, IDJ_FIREWORK_FIRST + picture);
      EXPECT_EQ(imgCuYh().image().kind, ui::Image::Kind::Jpeg);
    }
    closeOtherwise();
  });
}

// The first showing of a run starts from a 0 x 0 rectangle with the factor 10; the relaunch puts
// the next rocket in the middle of the screen. Then regular rockets, one after another, each
// placed by the factor of the one before: 0.3 and 0.7 are kept, 0.05, 0.95 and 1/15 put the
// next in the middle.
TEST_F(ScreensaverTest, RocketsRiseBurstAndRelaunchTickByTick) {
  system_.randoms = {0.1, 0.2, 0.3, /*factor*/ 0.3,  0.1, 0.2, 0.3, 0.4, /*factor*/ 0.7,  0.1, 0.2, 0.3, 0.4,
                     /*factor*/ 0.05, 0.1, 0.2, 0.3, /*factor*/ 0.95, 0.1, 0.2, 0.3, 0.4, /*factor*/ 1.0 / 15};
  const std::vector<Frame> frames = {
      // first showing of the run: nothing visible, then the screen-sized burst
      {{0, 9000, 0, 0}},
      {{0, -41000, 0, 0}},
      {{-20000, 0, 60000, 60000}, true},
      // factor 0.3, four ticks
      {{kWidth / 2, 9000, 200, 200}},
      {{kWidth / 2, 7500, 200, 200}},
      {{kWidth / 2, 6000, 200, 200}},
      {{kWidth / 2 - 600, 6000, 2000, 2000}, true},
      // factor 0.7, placed by the 0.3 kept
      {{4608, 9000, 200, 200}},
      {{4608, 5500, 200, 200}},
      {{4608, 2000, 200, 200}},
      {{4608 - 1400, 2000, 4400, 4400}, true},
      // factor 0.05, below 1/15: relaunched at its first bursting tick, never shown enlarged
      {{10752, 9000, 200, 200}},
      {{10752, 8750, 200, 200}},
      {{10752, 8500, 200, 200}, true},
      // factor 0.95: it rises above the top, and its burst is drawn from the top edge
      {{kWidth / 2, 9000, 200, 200}},
      {{kWidth / 2, 4250, 200, 200}},
      {{kWidth / 2, -500, 200, 200}},
      {{kWidth / 2 - 1900, 0, 5900, 5900}, true},
      // factor 1/15: the burst width equals the limit and does not pass it, so it shows enlarged
      {{kWidth / 2, 9000, 200, 200}},
      {{kWidth / 2, 8667, 200, 200}},
      {{kWidth / 2, 8333, 200, 200}},
      {{kWidth / 2 - 133, 8333, 600, 600}, true},
      {{kWidth / 2, 9000, 200, 200}},
  };
  whileShown([&] {
    expectFrames(frames);
    closeOtherwise();
  });
  EXPECT_EQ(randomizes(), 6u) << "one reseed at every relaunch";
}

TEST_F(ScreensaverTest, TheLastRectangleCarriesIntoTheNextShowing) {
  system_.randoms = {0.1, 0.2, 0.3, /*factor*/ 0.3, 0.1, 0.2, 0.3};
  whileShown([&] {
    expectFrames({{{0, 9000, 0, 0}},
                  {{0, -41000, 0, 0}},
                  {{-20000, 0, 60000, 60000}, true},
                  {{kWidth / 2, 9000, 200, 200}},
                  {{kWidth / 2, 7500, 200, 200}},
                  {{kWidth / 2, 6000, 200, 200}}});
    closeOtherwise();  // left kWidth / 2 - 600, 2000 x 2000 stay behind
  });
  // The next showing starts again from the top with the factor 10 and a one-tick rise.
  whileShown([&] {
    expectFrames({{{kWidth / 2 - 600, 9000, 2000, 2000}},
                  {{kWidth / 2 - 600, -41000, 2000, 2000}},
                  {{kWidth / 2 - 20600, 0, 62000, 62000}, true},
                  {{kWidth / 2, 9000, 200, 200}}});
    closeOtherwise();
  });
}

TEST_F(ScreensaverTest, TheRestKeepsTheProgramRunningAndStillTakesInput) {
  whileShown([&] {
    ui_.advance(3 * Form6::kTickMs);  // the first burst
    const int ownerTicks = owner_.ticks;
    const ui::Rect burst = imgCuYh().rect();
    ui_.advance(Form6::kRestMs);
    EXPECT_EQ(owner_.ticks - ownerTicks, Form6::kRestMs / 10) << "the opener's timers run through the rest";
    EXPECT_EQ(str(imgCuYh().rect()), str(burst));
    ui_.type("a");
    EXPECT_FALSE(saver_.isLoaded());
  });
  EXPECT_EQ(system_.cursorCount, 0);
}

// What input closes the window. Every case opens it afresh; the pointer rule starts over each time.
TEST_F(ScreensaverTest, ClosesOnATypedCharacterOrARealMovementOnly) {
  const struct {
    const char* what;
    std::function<void(ui::headless::HeadlessBackend&, ui::Picture&)> input;
    bool closes;
  } cases[] = {
      {"a first movement, anywhere", [](auto& ui, auto&) { ui.moveMouse(300, 450); }, false},
      {"the stored place again",
       [](auto& ui, auto&) {
         ui.moveMouse(300, 450);
         ui.moveMouse(300, 450);
       },
       false},
      {"another x",
       [](auto& ui, auto&) {
         ui.moveMouse(300, 450);
         ui.moveMouse(315, 450);
       },
       true},
      {"another y",
       [](auto& ui, auto&) {
         ui.moveMouse(300, 450);
         ui.moveMouse(300, 465);
       },
       true},
      {"(0, 0) is no place: the next one is stored",
       [](auto& ui, auto&) {
         ui.moveMouse(0, 0);
         ui.moveMouse(300, 450);
         ui.moveMouse(300, 450);
       },
       false},
      {"after (0, 0), a later movement still closes",
       [](auto& ui, auto&) {
         ui.moveMouse(0, 0);
         ui.moveMouse(300, 450);
         ui.moveMouse(300, 437.5f);
       },
       true},
      {"a fractional y repeated (175% scale)",
       [](auto& ui, auto&) {
         ui.moveMouse(300, 445.7f);
         ui.moveMouse(300, 445.7f);
       },
       false},
      {"movement over the picture is not the window's",
       [](auto& ui, auto& picture) {
         ui.moveMouse(300, 450);
         ui.moveMouse(&picture, 10, 10);
       },
       false},
      {"a click", [](auto& ui, auto& picture) { ui.click(picture); }, false},
      {"keys without a character",
       [](auto& ui, auto&) {
         for (int key : {37, 38, 39, 40, 112, ui::key::F4, ui::key::Shift, ui::key::Control, ui::key::Menu})
           ui.pressKey(key);
       },
       false},
      {"a letter", [](auto& ui, auto&) { ui.type("a"); }, true},
      {"a Chinese character", [](auto& ui, auto&) { ui.type("屏"); }, true},
      {"Enter", [](auto& ui, auto&) { ui.pressKey(ui::key::Return); }, true},
      {"Esc", [](auto& ui, auto&) { ui.pressKey(ui::key::Escape); }, true},
  };
  for (const auto& c : cases) {
    whileShown([&] {
      ui_.advance(Form6::kTickMs);
      c.input(ui_, imgCuYh());
      EXPECT_EQ(!saver_.isLoaded(), c.closes) << c.what;
      if (saver_.isLoaded()) {
        EXPECT_EQ(system_.cursorCount, -3) << c.what;
        closeOtherwise();
      }
    });
    EXPECT_EQ(system_.cursorCount, 0) << c.what;
  }
  EXPECT_EQ(closedAt_.size(), std::size(cases)) << "the opener is told once per closing";
}

// --- Over the lock window, as the idle watch opens it

class ScreensaverOverLockTest : public test::WindowTest {
 protected:
  void SetUp() override { store_.Connect(folder_.string()); }
  Owner main_;
  lock::Form1 lock_{system_, store_};
  Form6 saver_{system_};
};

TEST_F(ScreensaverOverLockTest, ClosingRestartsTheIdleWatchAndTheKeyNeverReachesThePassword) {
  main_.show();
  ui_.then([&] {
    for (ui::Timer* t : {&lock_.Timer2, &lock_.Timer3, &lock_.Timer5}) t->setEnabled(false);
    const int cursorBefore = system_.cursorCount;
    ui_.then([&] {
      ui_.advance(60'000);
      EXPECT_TRUE(saver_.isLoaded());
      ui_.type("4");
    });
    saver_.showOver(lock_, [&] {
      EXPECT_EQ(system_.callsStartingWith("ShowCursor(TRUE)").size(), 3u) << "after the pointer is shown";
      lock_.Timer2.setEnabled(true);
      lock_.NoteActivity();
    });
    EXPECT_FALSE(saver_.isLoaded());
    EXPECT_EQ(system_.cursorCount, cursorBefore);
    for (ui::Timer* t : {&lock_.Timer1, &lock_.Timer2, &lock_.Timer3, &lock_.Timer5}) EXPECT_TRUE(t->enabled());
    EXPECT_EQ(lock_.LastActivityTime(), system_.now()) << "idle time counts afresh from the closing";
    EXPECT_EQ(control<ui::TextBox>(lock_, "Text1").text(), "") << "the closing key is the screensaver's";
    ui_.type("08317");
    EXPECT_EQ(control<ui::TextBox>(lock_, "Text1").text(), "08317");
    ui_.requestClose(lock_, ui::CloseReason::SessionEnd);
  });
  lock_.lock(main_);
}

}  // namespace
