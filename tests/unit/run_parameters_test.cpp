/*
 * Tests settings::SheZhiFrm, the run-parameters dialog, opened over a test owner form. Each test
 * prepares stored fields or registry values and edits the boxes through ui_. It then clicks Apply
 * (Command1), Close (Command2) or the close box, and checks the store, the file's bytes, the fake
 * registry and the recorded calls and messages. The tests cover loading the check boxes in order
 * with their interlocks, enabling Apply on any edit, refusing minutes below one, and writing the
 * autorun Run value under the machine-wide or the current user's key. They also check that
 * everything stays as it was when the store cannot be written or the record cannot be read.
 */
#include "settings/run_parameters.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "store/settings_row.h"
#include "store/sqlite_db.h"
#include "window_test_fixture.h"

namespace {

using store::Value;

using Owner = test::OwnerForm;

// Positions in every tick string follow this array: tick("000101") addresses Check4 and Check6.
const char* const kBoxes[] = {"Check1", "Check2", "Check3", "Check4", "Check5", "Check6"};
// The Run key paths as the fake registry's map names them, root before the first backslash;
// kRunKey holds the value the machine-wide write lands in, kUserRunKey the current user's.
const std::string kRunKey = "2147483650\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kUserRunKey = "2147483649\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class RunParametersTest : public test::WindowTest {
 protected:
  // The store is connected in folder_ before any dialog opens, and the owner is shown first so the
  // dialog, placed CenterOwner, has a window to open over.
  void SetUp() override {
    store_.Connect(folder_.string());
    owner_.show();
  }

  // Opens the dialog and runs `steps` in it; a dialog the steps leave open is closed after them.
  void whileOpen(std::function<void()> steps) { whileShown(dialog_, owner_, std::move(steps)); }

  ui::CheckBox& box(const char* name) { return control<ui::CheckBox>(dialog_, name); }
  ui::TextBox& text(const char* name) { return control<ui::TextBox>(dialog_, name); }
  ui::Control& apply() { return control(dialog_, "Command1"); }
  // The boxes as ticks, Check1 first: "010100".
  std::string ticks() {
    std::string s;
    for (const char* name : kBoxes) s += box(name).checked() ? '1' : '0';
    return s;
  }
  // Clicks only the boxes whose state differs from wanted, in Check1 to Check6 order, so each
  // click fires the interlocks a user's click would; boxes past the string's end are left alone.
  // From 000101, tick("000010") clears Check4, then ticks Check5, which clears Check6, and finds
  // Check6 already as wanted.
  void tick(const std::string& wanted) {
    for (std::size_t i = 0; i < wanted.size(); ++i)
      if (box(kBoxes[i]).checked() != (wanted[i] == '1')) ui_.click(box(kBoxes[i]));
  }
  // The current user's autorun value, nothing when there is none.
  std::optional<std::vector<std::uint8_t>> userAutorun() {
    auto key = system_.registry.find(kUserRunKey);
    if (key == system_.registry.end() || !key->second.count("Velmora")) return std::nullopt;
    EXPECT_EQ(key->second.at("Velmora").first, platform::kRegSz);
    return key->second.at("Velmora").second;
  }
  // Drops one trailing zero, so text(sz("a")) gives back "a"; data without a terminator is
  // returned whole.
  static std::string text(const std::vector<std::uint8_t>& bytes) {
    std::string s(bytes.begin(), bytes.end());
    if (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
  }
  // at() throws when no machine-wide Velmora value exists, which fails the test rather than
  // returning empty data.
  std::vector<std::uint8_t> autorunData() {
    auto& value = system_.registry.at(kRunKey).at("Velmora");
    EXPECT_EQ(value.first, platform::kRegSz);
    return value.second;
  }
  // Zero-terminated string data: sz("ab") is {'a','b',0}, the form in which the Run values are
  // compared.
  static std::vector<std::uint8_t> sz(const std::string& s) {
    std::vector<std::uint8_t> bytes(s.begin(), s.end());
    bytes.push_back(0);
    return bytes;
  }

  Owner owner_;
  // One dialog per test, opened repeatedly: each whileOpen loads it afresh from the store, which
  // is how unapplied edits are shown to be gone.
  settings::SheZhiFrm dialog_{system_, store_};
};

TEST_F(RunParametersTest, OpensAsDesigned) {
  whileOpen([&] {
    EXPECT_EQ(dialog_.caption(), "运行参数设置");
    EXPECT_EQ(dialog_.geometry().clientWidth, 4545);
    EXPECT_EQ(dialog_.geometry().clientHeight, 3225);
    EXPECT_EQ(dialog_.design().startPosition, ui::StartPosition::CenterOwner);
    EXPECT_FALSE(dialog_.design().minButton || dialog_.design().maxButton);
    // Opening the dialog makes one topmost placement call and no other system call.
    EXPECT_EQ(system_.calls, std::vector<std::string>{"SetWindowPos(-1,0,0,0,0,1)"});

    // Declaration order is the tab order.
    std::vector<std::string> order;
    for (ui::Control* c : dialog_.controls()) order.push_back(c->style().name + " " + c->text());
    EXPECT_EQ(order,
              (std::vector<std::string>{
                  "Check4 允许Velmora屏幕保护\u3000等待\uFF1A", "Check3 全屏加锁,保护隐私", "Check2 系统启动时自动运行",
                  "Check1 程序运行后直接锁定", "Check5 允许Windows屏幕保护与电源管理", "Command1 应用", "Command2 关闭",
                  "Check6 允许关闭显示器\u3000等待\uFF1A", "Text1 5", "Label2 分钟后", "Text2 10", "Label4 分钟后"}));
    // Check4 is first in the tab order above, so it takes the focus on opening.
    EXPECT_TRUE(box("Check4").hasFocus());
    EXPECT_EQ(ticks(), "000000");
    EXPECT_FALSE(apply().enabled());
    EXPECT_TRUE(control(dialog_, "Command2").enabled());
    for (const char* name : {"Command1", "Command2"})
      EXPECT_EQ(control<ui::Button>(dialog_, name).role(), ui::ButtonRole::Normal) << name;

    // Enter and Esc do nothing special.
    ui_.pressKey(ui::key::Escape);
    // Both buttons have the Normal role, so neither key is routed to Apply or Close and the dialog
    // stays loaded.
    ui_.pressKey(ui::key::Return);
    EXPECT_TRUE(dialog_.isLoaded());
    EXPECT_TRUE(ui_.messages.empty());
  });
}

TEST_F(RunParametersTest, LoadSetsTheBoxesInOrderWithTheirInterlocks) {
  const struct {
    bool 屏保, win屏保, 关闭显示;
    const char* shown;  // Check4, Check5, Check6
  } cases[] = {
      {false, false, false, "000"}, {true, false, false, "100"}, {false, true, false, "010"},
      {true, false, true, "101"},   {true, true, false, "010"},  {false, true, true, "001"},
      {true, true, true, "001"},
  };
  // Loading sets Check4, Check5 and Check6 in that order, each as if clicked, so later boxes win:
  // stored 1,1,1 gives Check4 on, then Check5 clears it, then Check6 clears Check5, shown as 001.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("stored ") + c.shown);
    setStored({{"屏保", c.屏保}, {"win屏保", c.win屏保}, {"关闭显示", c.关闭显示}});
    whileOpen([&] {
      EXPECT_EQ(ticks().substr(3), c.shown);
      EXPECT_FALSE(apply().enabled()) << "load leaves Apply disabled, whatever it changed";
    });
    // What was shown is what the next Apply stores.
    whileOpen([&] {
      // Two clicks on Check1 leave it as it was but enable Apply, so Apply stores the boxes
      // exactly as loaded.
      ui_.click(box("Check1"));
      ui_.click(box("Check1"));
      ui_.click(apply());
    });
    EXPECT_EQ(stored("屏保"), Value{c.shown[0] == '1'});
    EXPECT_EQ(stored("win屏保"), Value{c.shown[1] == '1'});
    EXPECT_EQ(stored("关闭显示"), Value{c.shown[2] == '1'});
  }
}

TEST_F(RunParametersTest, LoadShowsTheStoredFields) {
  const struct {
    Value boolean;
    Value minutes1, minutes2;
    const char* ticks;
    const char* text1;
    const char* text2;
  } cases[] = {
      {true, 7.0, 546.0, "111100", "7", "546"},
      {false, 1.5, 100000.0, "000000", "1.5", "100000"},
      {std::monostate{}, 0.0, -3.0, "000000", "0", "-3"},
      // No number stored: the minutes the lock window falls back to.
      {true, std::monostate{}, std::monostate{}, "111100", "5", "10"},
      // Out of any sensible range: shown as stored, infinities as no number.
      {false, 1e300, -1e-300, "000000", "1e+300", "-1e-300"},
      {false, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), "000000", "5", "10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text1);
    // One boolean goes to the four fields behind Check1 to Check4; win屏保 and 关闭显示 stay false so no
    // interlock alters the ticks.
    setStored({{"直接锁定", c.boolean},
               {"自动运行", c.boolean},
               {"全屏", c.boolean},
               {"屏保", c.boolean},
               {"win屏保", false},
               {"关闭显示", false},
               {"屏保时间", c.minutes1},
               {"关闭显示时间", c.minutes2}});
    whileOpen([&] {
      EXPECT_EQ(ticks(), c.ticks);
      // A null minute field shows 5 and 10, and an infinity the same; other stored numbers,
      // however large or negative, are shown as stored, e.g. 1e300 as 1e+300.
      EXPECT_EQ(text("Text1").text(), c.text1);
      EXPECT_EQ(text("Text2").text(), c.text2);
      EXPECT_FALSE(apply().enabled());
    });
  }
  // store::Minutes formats the same way on its own: 1e20 in exponent form, 0.1 as written.
  EXPECT_EQ(store::Minutes(1e20, 5).text(), "1e+20");
  EXPECT_EQ(store::Minutes(0.1, 5).text(), "0.1");
}

TEST_F(RunParametersTest, EveryChangeEnablesApplyUntilTheNextApply) {
  whileOpen([&] {
    // Each change must enable Apply, and the Apply that follows must succeed and disable it again,
    // so every step starts from a disabled Apply.
    auto enabledBy = [&](const std::string& what, const std::function<void()>& change) {
      change();
      EXPECT_TRUE(apply().enabled()) << what;
      ui_.click(apply());
      EXPECT_FALSE(apply().enabled()) << what << ": a successful Apply disables it";
    };
    for (const char* name : kBoxes) {
      // Each box is ticked and then cleared, and both count as changes.
      enabledBy(std::string(name) + " ticked", [&] { ui_.click(box(name)); });
      enabledBy(std::string(name) + " cleared", [&] { ui_.click(box(name)); });
    }
    enabledBy("Text1 edited", [&] { text("Text1").setText("55"); });
    // Setting Text1 back to its loaded 5 still enables Apply: an edit counts, not a difference
    // from the store.
    enabledBy("Text1 edited back", [&] { text("Text1").setText("5"); });
    enabledBy("Text2 edited", [&] {
      // Text2 passes through text with no number but ends on its loaded 10, so Apply is enabled
      // and then accepted.
      text("Text2").setText("abc");
      text("Text2").setText("10");
    });
    EXPECT_TRUE(ui_.messages.empty());
  });
}

TEST_F(RunParametersTest, TheSystemScreensaverExcludesTheOwnOptions) {
  whileOpen([&] {
    tick("000101");
    EXPECT_EQ(ticks(), "000101") << "the own screensaver and the monitor go together";
    // Ticking Check5 clears Check4 and Check6; ticking Check4 or Check6 clears Check5.
    ui_.click(box("Check5"));
    EXPECT_EQ(ticks(), "000010") << "the system screensaver clears both";
    ui_.click(box("Check4"));
    EXPECT_EQ(ticks(), "000100");
    ui_.click(box("Check5"));
    ui_.click(box("Check6"));
    EXPECT_EQ(ticks(), "000001");
    // From 000001, tick clicks Check1 to Check3, then Check5, which clears Check6, then Check6,
    // which clears Check5 again, ending at 111001.
    tick("111011");
    EXPECT_EQ(ticks(), "111001") << "ticking Check5 cleared Check6 again; the others are free";
    EXPECT_TRUE(text("Text1").enabled() && text("Text2").enabled()) << "no rule touches the minute boxes";
  });
}

TEST_F(RunParametersTest, ApplyWritesWhatIsShownAndKeepsTheMinutesOfAClearBox) {
  const Value password = stored("密码");
  whileOpen([&] {
    // 111101 stores true in 直接锁定, 自动运行, 全屏, 屏保 and 关闭显示 and false in win屏保; the 全屏 tick maximises
    // the owner at once.
    tick("111101");
    text("Text1").setText("7");
    text("Text2").setText("1.5");
    system_.calls.clear();
    ui_.click(apply());

    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_TRUE(dialog_.isLoaded());
    EXPECT_FALSE(apply().enabled());
    EXPECT_EQ(owner_.windowState(), ui::WindowState::Maximized);
    ASSERT_GE(system_.calls.size(), 3u);
    // The data size is the folder's length plus 13: twelve characters for \Velmora.exe and one
    // terminating zero, as sz builds it.
    EXPECT_EQ(std::vector<std::string>(system_.calls.begin(), system_.calls.begin() + 3),
              (std::vector<std::string>{"RegCreateKey(2147483650,Software\\Microsoft\\Windows\\CurrentVersion\\Run)",
                                        "RegSetValueEx(Velmora,1," + std::to_string(folder_.string().size() + 13) + ")",
                                        "RegCloseKey(256)"}))
        << "the machine-wide value, written first";
    EXPECT_EQ(autorunData(), sz(folder_.string() + "\\Velmora.exe"));
    for (const char* field : {"直接锁定", "自动运行", "全屏", "屏保", "关闭显示"})
      EXPECT_EQ(stored(field), Value{true}) << field;
    EXPECT_EQ(stored("win屏保"), Value{false});
    EXPECT_EQ(stored("屏保时间"), Value{7.0});
    EXPECT_EQ(stored("关闭显示时间"), Value{1.5});

    // Clear boxes keep their minutes as stored, whatever their texts say.
    tick("000010");
    text("Text1").setText("9");
    text("Text2").setText("12");
    ui_.click(apply());
    for (const char* field : {"直接锁定", "自动运行", "全屏", "屏保", "关闭显示"})
      EXPECT_EQ(stored(field), Value{false}) << field;
    EXPECT_EQ(stored("win屏保"), Value{true});
    EXPECT_EQ(stored("屏保时间"), Value{7.0});
    EXPECT_EQ(stored("关闭显示时间"), Value{1.5});
    EXPECT_EQ(owner_.windowState(), ui::WindowState::Normal);
    EXPECT_EQ(autorunData(), sz("Velmora.exe")) << "autorun off rewrites the value, it never deletes it";

    // The window state and the autorun value are written on every Apply, changed or not.
    owner_.setWindowState(ui::WindowState::Maximized);
    system_.registry.clear();
    text("Text1").setText("8");
    ui_.click(apply());
    EXPECT_EQ(owner_.windowState(), ui::WindowState::Normal);
    EXPECT_EQ(autorunData(), sz("Velmora.exe"));
  });
  // Apply leaves fields it does not own, such as 密码, as they were.
  EXPECT_EQ(stored("密码"), password);
  whileOpen([&] {
    EXPECT_EQ(ticks(), "000010");
    EXPECT_EQ(text("Text1").text(), "7");
    EXPECT_EQ(text("Text2").text(), "1.5");
  });
}

TEST_F(RunParametersTest, MinutesAreReadFromTheStartOfTheText) {
  const struct {
    const char* text;
    double minutes;
  } cases[] = {{"1", 1}, {"1.5", 1.5}, {"3分钟", 3}, {"1 0", 10}, {"99999", 99999}, {"&H10", 16}, {"2D1", 20}};
  // Cases by rule: text after the number is ignored (3分钟), spaces inside are skipped (1 0 is 10),
  // &H reads hex (&H10 is 16), and D is an exponent letter (2D1 is 2 × 10, i.e. 20).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    whileOpen([&] {
      // Check4 and Check6 are ticked so both minute fields are written.
      tick("000101");
      text("Text1").setText(c.text);
      text("Text2").setText(c.text);
      ui_.click(apply());
      EXPECT_TRUE(ui_.messages.empty());
    });
    EXPECT_EQ(stored("屏保时间"), Value{c.minutes});
    EXPECT_EQ(stored("关闭显示时间"), Value{c.minutes});
  }
}

TEST_F(RunParametersTest, MinutesBelowOneOrNoNumberRefuseApplyInEitherBox) {
  const struct {
    const char* text1;
    const char* text2;
  } cases[] = {{"0", "10"},  {"5", ""},       {"abc", "10"},  {"0.5", "10"}, {"5", "0.5"},
               {"-3", "10"}, {"1e400", "10"}, {"5", "1D999"}, {"5", "&H"}};
  // The refusal holds whether or not the boxes owning the minutes are ticked, so a clear box's
  // text is still checked.
  for (const char* boxes : {"111101", "000010"}) {  // ticked minute boxes or not: both are tested
    // Each case has one bad box: below one (0, 0.5, -3), empty, no number at all (abc, &H without
    // digits) or a number too large for a double (1e400, 1D999).
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(boxes) + " '" + c.text1 + "' '" + c.text2 + "'");
      ui_.messages.clear();
      system_.calls.clear();
      const std::string before = fileBytes();
      whileOpen([&] {
        tick(boxes);
        text("Text1").setText(c.text1);
        text("Text2").setText(c.text2);
        ui_.click(apply());
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].text, "等待时间不能少于1分钟！");
        EXPECT_EQ(ui_.messages[0].title, "提示！");
        EXPECT_TRUE(dialog_.isLoaded());
        EXPECT_TRUE(apply().enabled());
        // The refusal returns the focus to Apply, which stays enabled for another try.
        EXPECT_TRUE(apply().hasFocus()) << "the focus is back where it was";
      });
      EXPECT_EQ(fileBytes(), before);
      EXPECT_TRUE(system_.callsStartingWith("Reg").empty());
      // In the 111101 run Check3 is ticked, so an owner still Normal shows that the refusal comes
      // before the window state is set.
      EXPECT_EQ(owner_.windowState(), ui::WindowState::Normal);
    }
  }
}

TEST_F(RunParametersTest, AutorunDataJoinsTheFolderAsReported) {
  const struct {
    const char* folder;
    bool on;
    const char* data;
  } cases[] = {
      {"D:\\Tools", true, "D:\\Tools\\Velmora.exe"},
      {"D:\\", true, "D:\\\\Velmora.exe"},  // a drive root doubles the separator
      {"D:\\Tools", false, "Velmora.exe"},
      {"D:\\工具", true, "D:\\工具\\Velmora.exe"},  // any folder name, not only the code page's
      {"D:\\工具", false, "Velmora.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    system_.folder = c.folder;  // the store stays connected where it is
    system_.registry.clear();
    whileOpen([&] {
      // When Check2 already matches the case, a 0 appended to Text1 (5 becomes 50) makes the edit
      // Apply needs while keeping the minutes valid.
      if (box("Check2").checked() != c.on)
        ui_.click(box("Check2"));
      else
        text("Text1").setText(text("Text1").text() + "0");
      ui_.click(apply());
    });
    EXPECT_TRUE(ui_.messages.empty());
    // The folder is joined to \Velmora.exe as given, without quotes, and the data is Velmora.exe
    // alone when autorun is off.
    EXPECT_EQ(autorunData(), sz(c.data));
    EXPECT_EQ(stored("自动运行"), Value{c.on});
  }
}

// As a standard user (and an administrator whose program is not elevated) Windows refuses
// writes under HKEY_LOCAL_MACHINE: the autorun entry is the current user's then, told once.
TEST_F(RunParametersTest, AutorunWithoutAdministratorRightsIsTheCurrentUsersToldOnce) {
  // Another program's value under the machine-wide key, to show that removing ours touches nothing
  // else.
  system_.registry[kRunKey]["Other"] = {platform::kRegSz, sz("C:\\Other\\other.exe")};
  // From here on, writes under the LocalMachine root fail with result 5, while CurrentUser writes
  // still succeed.
  system_.writeResults[platform::RegRoot::LocalMachine] = 5;
  // The current user's entry is the path in double quotes, unlike the unquoted machine-wide data.
  const std::string ours = "\"" + folder_.string() + "\\Velmora.exe\"";
  auto applyWith = [&](bool on) {
    ui_.messages.clear();
    whileOpen([&] {
      if (box("Check2").checked() != on)
        ui_.click(box("Check2"));
      else
        text("Text1").setText(text("Text1").text() + "0");
      ui_.click(apply());
      EXPECT_FALSE(apply().enabled()) << "applied";
    });
  };

  applyWith(true);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].title, "提示！");
  EXPECT_EQ(ui_.messages[0].text,
            "Velmora 将只在当前用户登录 Windows 时自动运行。\n为所有用户设置自动运行需要以管理员身份运行本程序。");
  EXPECT_EQ(userAutorun(), std::optional(sz(ours)));
  EXPECT_EQ(system_.registry.at(kRunKey).count("Velmora"), 0u);
  EXPECT_EQ(stored("自动运行"), Value{true});

  applyWith(true);
  EXPECT_TRUE(ui_.messages.empty()) << "said once, not on every Apply";
  EXPECT_EQ(userAutorun(), std::optional(sz(ours)));

  applyWith(false);
  EXPECT_TRUE(ui_.messages.empty()) << "nothing the user asked for failed";
  EXPECT_EQ(userAutorun(), std::nullopt);
  EXPECT_EQ(system_.registry.at(kRunKey).size(), 1u) << "the other program's value stays";

  // Now the CurrentUser write fails too: a warning names the key, yet 自动运行 is stored as ticked.
  system_.writeResults[platform::RegRoot::CurrentUser] = 5;
  applyWith(true);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].title, "警告！");
  EXPECT_EQ(ui_.messages[0].text,
            "自动运行项未能写入注册表：\nHKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\n"
            "没有写入权限。\n其余设置已经保存。");
  EXPECT_EQ(stored("自动运行"), Value{true});
}

TEST_F(RunParametersTest, AutorunEntriesAsWindowsAllowsThem) {
  const std::string full = folder_.string() + "\\Velmora.exe";
  const std::string ours = "\"" + full + "\"";
  // Task Manager's StartupApproved values as the cases use them: on02 and on06 for an entry left
  // on, off03 for one switched off.
  const std::vector<std::uint8_t> on02{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, on06{6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      off03{3, 0, 0, 0, 0xd4, 0x0d, 0x43, 0x8d, 0xc8, 0x3b, 0xd9, 0x01};
  using Data = std::optional<std::string>;  // a Run value's text; nullopt: none
  const struct {
    const char* what;
    long machineResult, userResult;
    bool ownInstall;  // the program lies in the user's profile
    Data machineBefore, userBefore;
    std::optional<std::vector<std::uint8_t>> approvedMachine, approvedUser;  // StartupApproved values
    bool storedOn, on;
    Data machineAfter, userAfter;
    const char* title;  // of the one message, or nullptr
    const char* says;
  } cases[] = {
      {"elevated: everyone's entry; ours for the user goes, or Velmora would start twice", 0, 0, false, {}, ours,
       {}, {}, false, true, full, {}, nullptr, ""},
      {"elevated, switched off in Task Manager", 0, 0, false, {}, {}, off03, {}, false, true, full, {}, "提示！",
       "任务管理器"},
      {"elevated, switched off there long ago: not said again", 0, 0, false, full, {}, off03, {}, true, true, full, {},
       nullptr, ""},
      {"elevated, on there", 0, 0, false, {}, {}, on02, {}, false, true, full, {}, nullptr, ""},
      {"standard user: the user's entry", 5, 0, false, {}, {}, {}, {}, false, true, {}, ours, "提示！", "管理员"},
      {"standard user, entry already there", 5, 0, false, {}, ours, {}, {}, true, true, {}, ours, nullptr, ""},
      {"standard user, entry there, autorun just switched on", 5, 0, false, {}, ours, {}, {}, false, true, {}, ours,
       "提示！", "只在当前用户"},
      {"standard user, another Velmora's entry is replaced", 5, 0, false, {}, "\"D:\\Old\\Velmora.exe\"", {}, {},
       true, true, {}, ours, "提示！", "只在当前用户"},
      {"standard user, switched off in Task Manager", 5, 0, false, {}, {}, {}, off03, false, true, {}, ours, "提示！",
       "任务管理器"},
      {"standard user, on there (06)", 5, 0, false, {}, {}, {}, on06, false, true, {}, ours, "提示！", "管理员"},
      {"standard user, Task Manager's mark of the machine-wide entry does not count", 5, 0, false, {}, {}, off03, {},
       false, true, {}, ours, "提示！", "管理员"},
      {"standard user, off: our entry goes silently", 5, 0, false, "Velmora.exe", ours, {}, {}, true, false,
       "Velmora.exe", {}, nullptr, ""},
      {"standard user, off: another program's entry stays", 5, 0, false, {}, "\"D:\\Old\\Velmora.exe\"", {}, {}, true,
       false, {}, "\"D:\\Old\\Velmora.exe\"", nullptr, ""},
      {"standard user, off, but everyone's entry still starts it", 5, 0, false, full, {}, {}, {}, true, false, full, {},
       "警告！", "仍会在每个用户登录时启动"},
      {"another failure of the machine-wide write", 1450, 0, false, {}, {}, {}, {}, false, true, {}, {}, "警告！",
       "系统错误代码 1450"},
      {"another failure, off, never on", 1450, 0, false, {}, {}, {}, {}, false, false, {}, {}, nullptr, ""},
      {"own install, elevated: everyone's entry never names it", 0, 0, true, full, {}, {}, {}, false, true,
       "Velmora.exe", ours, "提示！", "自己的文件夹"},
      {"own install, standard user", 5, 0, true, {}, {}, {}, {}, false, true, {}, ours, "提示！", "自己的文件夹"},
      {"own install, entry already there", 0, 0, true, {}, ours, {}, {}, true, true, "Velmora.exe", ours, nullptr, ""},
      {"own install, off", 0, 0, true, {}, ours, {}, {}, true, false, "Velmora.exe", {}, nullptr, ""},
      {"own install, the user's entry refused too", 5, 5, true, {}, {}, {}, {}, false, true, {}, {}, "警告！",
       "HKEY_CURRENT_USER"},
  };
  const std::string approvedKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
  // Each case sets the machine and user Run data, the StartupApproved marks, the write results and
  // where the program lies, then sets Check2 and applies. The expected data and message follow
  // from these inputs. When elevated, an existing user entry is removed. When the machine write is
  // refused, the user entry is written instead. An own install keeps its path out of the
  // machine-wide data.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    system_.registry.clear();
    // Both Run keys are made to exist, empty, so each case starts from the same registry apart
    // from its own values.
    system_.registry[kRunKey];
    system_.registry[kUserRunKey];
    if (c.machineBefore) system_.registry[kRunKey]["Velmora"] = {platform::kRegSz, sz(*c.machineBefore)};
    if (c.userBefore) system_.registry[kUserRunKey]["Velmora"] = {platform::kRegSz, sz(*c.userBefore)};
    // StartupApproved values are stored with type 3, binary data, unlike the string-typed Run
    // values.
    if (c.approvedMachine) system_.registry["2147483650\\" + approvedKey]["Velmora"] = {3u, *c.approvedMachine};
    if (c.approvedUser) system_.registry["2147483649\\" + approvedKey]["Velmora"] = {3u, *c.approvedUser};
    // Whether the user's StartupApproved key existed; Apply must neither create nor remove it.
    const auto approvedBefore = system_.registry.count("2147483649\\" + approvedKey);
    system_.writeResults = {{platform::RegRoot::LocalMachine, c.machineResult},
                            {platform::RegRoot::CurrentUser, c.userResult}};
    // ownInstall puts the profile at folder_'s parent, so the program's folder lies inside the
    // profile.
    system_.profile = c.ownInstall ? folder_.parent_path().string() : "C:\\Users\\user";
    setStored({{"自动运行", c.storedOn}});
    ui_.messages.clear();
    whileOpen([&] {
      if (box("Check2").checked() != c.on) ui_.click(box("Check2"));
      // Text1 always changes to 7, so Apply is enabled even when Check2 already matches.
      text("Text1").setText("7");
      ui_.click(apply());
    });
    // A missing value compares as nullopt, a present one as its text without the terminator.
    auto machine = system_.registry[kRunKey].find("Velmora");
    EXPECT_EQ(machine == system_.registry[kRunKey].end() ? Data{} : Data{text(machine->second.second)},
              c.machineAfter);
    auto user = system_.registry[kUserRunKey].find("Velmora");
    EXPECT_EQ(user == system_.registry[kUserRunKey].end() ? Data{} : Data{text(user->second.second)}, c.userAfter);
    // A case with a title expects exactly one message containing its says fragment; one without
    // expects none.
    if (c.title) {
      ASSERT_EQ(ui_.messages.size(), 1u);
      EXPECT_EQ(ui_.messages[0].title, c.title);
      EXPECT_NE(ui_.messages[0].text.find(c.says), std::string::npos) << ui_.messages[0].text;
    } else {
      EXPECT_TRUE(ui_.messages.empty()) << ui_.messages[0].text;
    }
    EXPECT_EQ(stored("自动运行"), Value{c.on}) << "the record is applied whatever the registry says";
    EXPECT_EQ(system_.registry.count("2147483649\\" + approvedKey), approvedBefore);
    EXPECT_TRUE(system_.callsStartingWith("RegSetValueEx(Velmora,3").empty()) << "Task Manager's marks are read only";
EXPECT_EQ(system_.openKeys(), 0u) << "every key opened is closed";
  }
}

TEST_F(RunParametersTest, AStoreThatCannotBeWrittenKeepsEverythingAsItWas) {
  whileOpen([&] {
    // 101100 ticks Check1, Check3 and Check4, so an accepted Apply would maximise the owner;
    // below, the owner stays Normal.
    tick("101100");
    text("Text1").setText("20");
    const std::string before = fileBytes();
    {
      // A second connection holds BEGIN IMMEDIATE, SQLite's write lock, so the dialog's write
      // cannot go through until other goes out of scope.
      store::sqlite::Database other(storePath(), store::sqlite::OpenMode::ReadWrite);
      other.Exec("BEGIN IMMEDIATE");
      system_.calls.clear();
      ui_.click(apply());
      // Checked inside the block, while the lock is still held: nothing reached the file.
      EXPECT_EQ(fileBytes(), before);
    }
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, "警告！");
    EXPECT_NE(ui_.messages[0].text.find("未能保存"), std::string::npos);
    EXPECT_NE(ui_.messages[0].text.find(storePath()), std::string::npos);
    // No registry write and no window state change: a failed store write stops Apply before
    // either.
    EXPECT_TRUE(system_.callsStartingWith("Reg").empty());
    EXPECT_EQ(owner_.windowState(), ui::WindowState::Normal);
    EXPECT_TRUE(apply().enabled()) << "the edits stay, to apply once the file is free";

    // With the lock released the same edits apply; the message count stays 1, so this Apply shows
    // nothing.
    ui_.click(apply());
    EXPECT_EQ(ui_.messages.size(), 1u);
    EXPECT_FALSE(apply().enabled());
  });
  EXPECT_EQ(stored("屏保时间"), Value{20.0});
  EXPECT_EQ(stored("全屏"), Value{true});
}

TEST_F(RunParametersTest, ARecordThatCannotBeReadIsToldAndTheDialogNotShown) {
  { store::sqlite::Database(storePath(), store::sqlite::OpenMode::ReadWrite).Exec("DELETE FROM 密码"); }
  // With the 密码 table emptied there is no record to load; showModal warns, with owner_ as the
  // message's owner, and returns without loading the dialog.
  dialog_.showModal(owner_);
  EXPECT_FALSE(dialog_.isLoaded());
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].title, "警告！");
  EXPECT_EQ(ui_.messages[0].owner, &owner_);
  EXPECT_NE(ui_.messages[0].text.find("没有设置记录"), std::string::npos) << ui_.messages[0].text;
}

TEST_F(RunParametersTest, CloseAndTheCloseBoxDiscardUnappliedEdits) {
  const std::string before = fileBytes();
  for (bool closeBox : {false, true}) {
    whileOpen([&] {
      tick("111101");
      text("Text1").setText("30");
      // Command2 and the close box are each tried; either way the dialog unloads without storing.
      if (closeBox)
        ui_.requestClose(dialog_);
      else
        ui_.click(control(dialog_, "Command2"));
      EXPECT_FALSE(dialog_.isLoaded());
    });
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(system_.callsStartingWith("Reg").empty());
    // Reopening loads the stored state again: no box ticked and Text1 at 5.
    whileOpen([&] {
      EXPECT_EQ(ticks(), "000000");
      EXPECT_EQ(text("Text1").text(), "5");
    });
  }
  EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
