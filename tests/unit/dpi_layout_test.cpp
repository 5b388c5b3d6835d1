// Windows are designed in twips and laid out in pixels at the DPI of the monitor they are on:
// where they open, and again whenever they go to a monitor of another DPI.
#include <gtest/gtest.h>

#include "ui/controls.h"
#include "ui/headless/headless_backend.h"

namespace {

// Two controls of the change-password dialog, one in its own font and one in the form's.
class Sample : public ui::Form {
 public:
  Sample() : ui::Form({.caption = "sample", .width = 4290, .height = 2520, .clientSize = true}) {}
  ui::Label label{this, {360, 375, 1335, 255}, "输入新密码：", {.font = ui::Font{"宋体", 10.5, true}}};
  ui::TextBox box{this, {2160, 240, 1935, 390}};
};

class DpiLayoutTest : public ::testing::Test {
 protected:
  DpiLayoutTest() { ui::setBackend(&ui_); }
  ~DpiLayoutTest() override { ui::setBackend(nullptr); }

  ui::headless::HeadlessBackend ui_;
  Sample form_;
};

// What the backend is given at each DPI: every number to the nearest pixel on its own, halves to even.
struct Layout {
  int dpi;
  int clientWidth, clientHeight;
  ui::PixelRect label;
  int labelFont;
  ui::PixelRect box;
  int boxFont;
};
const Layout kLayouts[] = {
    {96, 286, 168, {24, 25, 89, 17}, 14, {144, 16, 129, 26}, 12},
    {120, 358, 210, {30, 31, 111, 21}, 18, {180, 20, 161, 32}, 15},
    {144, 429, 252, {36, 38, 134, 26}, 21, {216, 24, 194, 39}, 18},
    {168, 500, 294, {42, 44, 156, 30}, 24, {252, 28, 226, 46}, 21},
    {192, 572, 336, {48, 50, 178, 34}, 28, {288, 32, 258, 52}, 24},
};

void expectLayout(const ui::headless::HeadlessBackend& ui, Sample& form, const Layout& l) {
  SCOPED_TRACE(::testing::Message() << l.dpi << " dpi");
  EXPECT_EQ(form.dpi(), (ui::Dpi{l.dpi, l.dpi}));
  EXPECT_EQ(ui.clientSize(form).width, l.clientWidth);
  EXPECT_EQ(ui.clientSize(form).height, l.clientHeight);
  EXPECT_EQ(ui.placeOf(form.label), l.label);
  EXPECT_EQ(ui.fontHeightOf(form.label), l.labelFont);
  EXPECT_EQ(ui.placeOf(form.box), l.box);
  EXPECT_EQ(ui.fontHeightOf(form.box), l.boxFont);
  // The window's twips are its pixels at its own DPI.
  const ui::Metrics m = form.metrics();
  EXPECT_DOUBLE_EQ(m.twipsPerPixelX, 1440.0 / l.dpi);
  EXPECT_DOUBLE_EQ(m.screenWidth, 1024 * 1440.0 / l.dpi);
  EXPECT_DOUBLE_EQ(form.geometry().clientWidth, l.clientWidth * m.twipsPerPixelX);
}

TEST_F(DpiLayoutTest, AWindowOpensLaidOutAtTheSystemDpi) {
  for (const Layout& l : kLayouts) {
    ui_.setSystemDpi({l.dpi, l.dpi});
    form_.show();
    expectLayout(ui_, form_, l);
    form_.close();
  }
}

TEST_F(DpiLayoutTest, AChangeOfDpiLaysTheOpenWindowOutAgainFromItsTwips) {
  form_.show();
  for (const Layout& l : kLayouts) {
    ui_.changeDpi(form_, {l.dpi, l.dpi});
    expectLayout(ui_, form_, l);
    // Back and forth: each layout comes from the twips, never from the pixels before.
    ui_.changeDpi(form_, {96, 96});
    expectLayout(ui_, form_, kLayouts[0]);
    ui_.changeDpi(form_, {l.dpi, l.dpi});
  }
  EXPECT_GE(ui_.repaints(form_), 1) << "what the window draws itself is drawn again";
}

TEST_F(DpiLayoutTest, AfterAChangeControlsMoveAtTheNewDpiAndTheNextOpeningIsAtTheSystemOne) {
  form_.show();
  ui_.changeDpi(form_, {144, 144});
  form_.label.move({345, 255, 1935, 390});
  EXPECT_EQ(ui_.placeOf(form_.label), (ui::PixelRect{34, 26, 194, 39}));
  form_.close();
  form_.show();
  expectLayout(ui_, form_, kLayouts[0]);
}

}  // namespace
