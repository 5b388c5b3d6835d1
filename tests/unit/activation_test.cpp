// When a window's activate event runs and where its focus goes, through the headless backend,
// which moves the activation as the platform does.
#include <gtest/gtest.h>

#include "window_test_fixture.h"

namespace {

// A window with two boxes that counts its activate events.
class CountingForm : public ui::Form {
 public:
  explicit CountingForm(const char* caption) : ui::Form({.caption = caption, .width = 3000, .height = 2000}) {}
  int activations = 0;
  ui::TextBox First{this, {100, 100, 1000, 300}, {.name = "First"}};
  ui::TextBox Second{this, {100, 500, 1000, 300}, {.name = "Second"}};

 private:
  // Counts each activation. The tests compare the counts to show which transitions raise the
  // event.
  void onActivate() override { ++activations; }
};

class ActivationTest : public test::WindowTest {
 protected:
  // main_ is shown in the constructor, so every test starts with its count at 1.
  ActivationTest() { main_.show(); }

  CountingForm main_{"main"};
  CountingForm dialog_{"dialog"};
  CountingForm child_{"child"};
};

TEST_F(ActivationTest, ActivateRunsWhenShownAndWhenComingFromAnotherWindowOfTheProgram) {
  EXPECT_EQ(main_.activations, 1) << "first shown";
  ui_.then([&] {
    EXPECT_EQ(dialog_.activations, 1) << "first shown";
    EXPECT_EQ(ui_.foreground(), &dialog_);
    dialog_.Second.setFocus();

    // The hook runs while the message box is up. It is cleared afterwards so later boxes are not
    // checked.
    ui_.onMessageBox = [&](const ui::headless::ShownMessage&) {
      EXPECT_EQ(ui_.foreground(), nullptr) << "the box is active while it is up";
      EXPECT_EQ(dialog_.focused(), nullptr) << "and has the focus";
    };
    ui::messageBox(&dialog_, "text", "title");
    ui_.onMessageBox = nullptr;
    EXPECT_EQ(ui_.foreground(), &dialog_);
    // Closing its own message box, and coming back from another program, each leave the count at
    // 1. Only returning from the child window raises it to 2.
    EXPECT_EQ(dialog_.activations, 1) << "its own message box closed";
    EXPECT_TRUE(dialog_.Second.hasFocus());

    ui_.switchToOtherProgram();
    EXPECT_EQ(dialog_.focused(), nullptr);
    ui_.switchBack();
    EXPECT_EQ(dialog_.activations, 1) << "back from another program";
    EXPECT_TRUE(dialog_.Second.hasFocus());

    // Nested then: these steps run inside the child's modal loop, which is entered by showModal
    // below.
    ui_.then([&] {
      EXPECT_EQ(ui_.foreground(), &child_);
      child_.close();
    });
    child_.showModal(dialog_);
    EXPECT_EQ(dialog_.activations, 2) << "back from another window of the program";
    EXPECT_TRUE(dialog_.Second.hasFocus()) << "the focus is given back there too";
    dialog_.close();
  });
  dialog_.showModal(main_);
  EXPECT_EQ(main_.activations, 2);
  EXPECT_EQ(ui_.foreground(), &main_);
}

TEST_F(ActivationTest, WithoutAFocusedControlTheWindowTakesTheFocus) {
  main_.First.setFocus();
  // Once the remembered control is disabled, the window takes the focus on return. Coming back
  // from another program raises no activation.
  main_.First.setEnabled(false);  // the remembered control can no longer take it
  ui_.switchToOtherProgram();
  ui_.switchBack();
  EXPECT_EQ(main_.focused(), nullptr);
  EXPECT_EQ(main_.activations, 1);
}

}  // namespace
