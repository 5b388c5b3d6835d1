/*
 * Tests app::Form2 on the headless window fixture: each test builds or uses a Form2 over the
 * fixture's system_ and store_, shows it, then checks what the fakes recorded, such as message
 * boxes, system calls, control visibility, menus and opened addresses. A missing or unusable store
 * ends the load with a single warning. A usable store brings the window up with the versioned
 * caption and a window state taken from the 全屏 field. The remaining tests cover the hover tiles,
 * the cursors, the menu layout and the exit and new-version items.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include "old_access_file.h"
#include "window_test_fixture.h"

namespace {

using store::Value;

class MainWindowTest : public test::WindowTest {
 protected:
  bool visible(const char* name) { return control(main_, name).visible(); }
  void clickMenu(const char* caption) { menuItem(main_, caption).Click(); }

  // Built over the base fixture's system_ and store_, which are constructed before it; tests call
  // show() themselves, after preparing the store.
  app::Form2 main_{system_, store_};
};

TEST_F(MainWindowTest, MissingStoreShowsOnlyTheMessageAndEnds) {
  // The store is removed from disk and from the fake system's file list alike.
  std::filesystem::remove(storePath());
  system_.files.clear();
  main_.show();

  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, "程序运行所需文件丢失，请重新安装！");
  EXPECT_EQ(ui_.messages[0].title, "警告！");
  EXPECT_FALSE(main_.isLoaded());
  EXPECT_FALSE(ui_.isShown(main_));
  // The topmost placement is made before the store is looked at, so it is recorded even though the
  // load ends.
  EXPECT_EQ(system_.calls, std::vector<std::string>{"SetWindowPos(-1,0,0,0,0,1)"});
}

TEST_F(MainWindowTest, StartsTopmostAtTheCornerWithTheVersionTitle) {
  main_.show();

  EXPECT_TRUE(ui_.messages.empty());
  ASSERT_TRUE(main_.isLoaded());
  EXPECT_TRUE(ui_.isShown(main_));
  EXPECT_EQ(main_.caption(), "Velmora v1.5.2");
  EXPECT_EQ(main_.windowState(), ui::WindowState::Normal);
  // Exactly the one topmost placement call: a successful load adds no other system call.
  EXPECT_EQ(system_.calls, std::vector<std::string>{"SetWindowPos(-1,0,0,0,0,1)"});
  EXPECT_EQ(main_.geometry().clientWidth, 4290);
  EXPECT_EQ(main_.geometry().clientHeight, 2520);
}

TEST_F(MainWindowTest, FullScreenFieldDecidesTheWindowState) {
  const struct {
    Value stored;
    ui::WindowState expected;
  } cases[] = {
      {true, ui::WindowState::Maximized},
      {false, ui::WindowState::Normal},
      {std::monostate{}, ui::WindowState::Normal},  // Null reads as false
  };
  for (const auto& c : cases) {
    setStored({{"全屏", c.stored}, {"直接锁定", std::monostate{}}});
    app::Form2 main(system_, store_);
    store::SettingsStore fresh;
    app::Form2 other(system_, fresh);
    other.show();
    EXPECT_EQ(other.windowState(), c.expected);
    EXPECT_EQ(other.caption(), "Velmora v1.5.2");
    other.close();
  }
}

TEST_F(MainWindowTest, UnusableStoreIsReportedAndLeftUntouched) {
  const struct {
    const char* what;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"junk", "Standard Jet DB\0\0\0 not a Velmora store at all", "文件已损坏，或者不是设置文件。"},
      {"the old release's Access file", test::OldAccessFile(),
       "这是旧版 Velmora 的设置文件（Access 数据库），本版本无法读取。\n"
       "请用本版本附带的 stop.sys 替换它；替换后解锁密码恢复为初始密码 408317。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    { std::ofstream(storePath(), std::ios::binary | std::ios::trunc) << c.bytes; }
    // The block above closes the stream before this read, so before holds exactly the bytes just
    // written.
    const std::string before = fileBytes();
    ui_.messages.clear();

    app::Form2 main(system_, store_);
    main.show();

    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, "警告！");
    EXPECT_EQ(ui_.messages[0].text, "设置文件无法使用：\n" + storePath() + "\n" + c.reason);
    EXPECT_FALSE(main.isLoaded());
    // Byte for byte unchanged: the failed load writes nothing to the file it rejected.
    EXPECT_EQ(fileBytes(), before);
  }
}

TEST_F(MainWindowTest, TilesRiseUnderThePointerAndFallOverTheBackground) {
  main_.show();
  // flat[i] and hot[i] are the two faces of one tile, swapped by the pointer.
  const char* flat[] = {"Image3", "Image5", "Image7"};
  const char* hot[] = {"Image4", "Image6", "Image8"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(visible(flat[i]));
    EXPECT_FALSE(visible(hot[i]));
  }

  // Moving onto a flat tile hides it and shows its raised twin; two tiles raised in turn both stay
  // raised.
  ui_.moveMouse(&control(main_, "Image7"), 100, 100);
  ui_.moveMouse(&control(main_, "Image5"), 100, 100);
  EXPECT_TRUE(visible("Image8"));
  EXPECT_TRUE(visible("Image6"));
  EXPECT_FALSE(visible("Image7"));
  EXPECT_FALSE(visible("Image5"));
  EXPECT_TRUE(visible("Image3")) << "a tile the pointer never touched stays flat";

  // A raised tile ignores moves; only the background takes the tiles down.
  ui_.moveMouse(&control(main_, "Image8"), 10, 10);
  EXPECT_TRUE(visible("Image8"));
  // With no control given, the point is over the form itself, which lowers every tile at once.
  ui_.moveMouse(30, 1085);  // over the separator lines, which are background
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(visible(flat[i]));
    EXPECT_FALSE(visible(hot[i]));
  }
}

TEST_F(MainWindowTest, PicturesWithoutHandlersAndTheHandPointer) {
  main_.show();
  for (const char* name : {"Image4", "Image6", "Image8"})
    EXPECT_EQ(control(main_, name).style().cursor, ui::Cursor::Hand) << name;
  for (const char* name : {"Image1", "Image2", "Image3", "Image5", "Image7"})
    EXPECT_NE(control(main_, name).style().cursor, ui::Cursor::Hand) << name;
  // Passing onto Image3 raises Image4; Image1 is not background, so going back to it leaves Image4
  // raised.
  ui_.moveMouse(&control(main_, "Image1"), 10, 10);
  ui_.moveMouse(&control(main_, "Image3"), 10, 10);
  ui_.moveMouse(&control(main_, "Image1"), 10, 10);
  EXPECT_TRUE(visible("Image4")) << "the banner is no background";
}

TEST_F(MainWindowTest, MenuShapeAndShortcut) {
  std::vector<std::string> seen;
  for (ui::Menu* m : main_.menus()) {
    seen.push_back(m->caption());
    for (ui::MenuItem* item : m->items()) seen.push_back("  " + item->caption());
  }
  // Captions are compared as stored, with & before the access letter and - for a separator item.
  EXPECT_EQ(seen, (std::vector<std::string>{"操作(&O)", "  立即加锁(&L)", "  更改密码(&M)", "  -", "  退出(&E)",
                                            "设置(&S)", "  运行参数(&P)", "帮助(&H)", "  检测新版(&N)", "  -",
                                            "  关于我们(&A)"}));
  const ui::Shortcut& ctrlL = menuItem(main_, "立即加锁(&L)").shortcut();
  EXPECT_TRUE(ctrlL.ctrl);
  EXPECT_EQ(ctrlL.keyCode, 'L');
}

TEST_F(MainWindowTest, ExitEndsAtOnceAndNewVersionOpensTheProductPage) {
  main_.show();
  clickMenu("检测新版(&N)");
  ASSERT_EQ(system_.opened.size(), 1u);
  EXPECT_EQ(system_.opened[0].rfind("https://", 0), 0u) << "the shell needs a full web address";

  clickMenu("退出(&E)");
  // Exit unloads the form without any confirmation message.
  EXPECT_FALSE(main_.isLoaded());
  EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
