/*
 * Tests the about box, app::frmAbout, against the headless fixture's fake system and UI. The tests
 * cover how it loads, which keys close it, how the system-information program is looked up through
 * the fake registry and file set, how GetKeyValue reads each value type, what the link labels
 * open, and how it opens from the main window's menu. Each test opens the box modally with
 * whileOpen, which queues its steps to run inside the modal loop. Checks written after whileOpen
 * run once showModal has returned. The fake system_ logs every call as a string, and the tests
 * match those strings by prefix.
 */
#include "app/about_box.h"

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "window_test_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Registry paths in the form the fake system_ keys them: the root's number, then the subkey. The
// GetKeyValue test shows that RegRoot::LocalMachine is logged with this number.
const std::string kMsinfoKey = "2147483650\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string kLocationKey = "2147483650\\SOFTWARE\\Microsoft\\Shared Tools Location";

// Builds the raw bytes of a registry text value. Passing false leaves off the trailing zero, so
// the tests can check values stored without their terminator.
Bytes text(const std::string& s, bool terminatingZero = true) {
  Bytes b(s.begin(), s.end());
  if (terminatingZero) b.push_back(0);
  return b;
}

using Owner = test::OwnerForm;

class AboutBoxTest : public test::WindowTest {
 protected:
  // The owner is shown first, so every opening of the box has a visible owner to be centred on and
  // owned by.
  AboutBoxTest() { owner_.show(); }

  // Opens the box and runs `steps` inside its modal loop; the box must be closed by the end.
  void whileOpen(std::function<void()> steps) {
    // ui_.then runs the steps once the modal loop is running. showModal blocks until the box
    // closes, so closing it here when the steps leave it loaded is what lets showModal return.
    ui_.then([this, steps = std::move(steps)] {
      steps();
      if (about_.isLoaded()) about_.close();
    });
    about_.showModal(owner_);
  }
  ui::Control& button(const char* name) { return control(about_, name); }
  std::vector<std::string> messageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : ui_.messages) out.push_back(m.text);
    return out;
  }
  // Splits the key at its first backslash into root and subkey. For kLocationKey this gives the
  // prefix "RegOpenKeyEx(2147483650,SOFTWARE\Microsoft\Shared Tools Location,". The trailing comma
  // stops a longer subkey with the same beginning from being counted.
  std::size_t opens(const std::string& key) const {
    return system_.callsStartingWith("RegOpenKeyEx(" + key.substr(0, key.find('\\')) + "," +
                                     key.substr(key.find('\\') + 1) + ",")
        .size();
  }

  Owner owner_;
  // Declared after owner_, so the owner exists before the box is built on the shared fake system.
  app::frmAbout about_{system_};
};

TEST_F(AboutBoxTest, LoadsTopmostWithCaptionVersionAndFocusOnOk) {
  whileOpen([&] {
    // The only system call made while loading is the single topmost SetWindowPos.
    EXPECT_EQ(system_.calls, std::vector<std::string>{"SetWindowPos(-1,0,0,0,0,1)"});
    EXPECT_EQ(about_.caption(), "关于 Velmora");
    EXPECT_EQ(control(about_, "lblVersion").text(), "版本 1.5.2");
    EXPECT_EQ(control(about_, "Label3").text(), "2006.3");
    EXPECT_TRUE(button("cmdOK").hasFocus());
    EXPECT_EQ(about_.geometry().clientWidth, 5730);
    EXPECT_EQ(about_.geometry().clientHeight, 3945);
    // Centred on its owner: the start-up rule wins over the topmost call's place.
    const ui::Geometry o = owner_.geometry(), a = about_.geometry();
    EXPECT_DOUBLE_EQ(a.left + a.width / 2, o.left + o.width / 2);
    EXPECT_DOUBLE_EQ(a.top + a.height / 2, o.top + o.height / 2);
    EXPECT_EQ(about_.owner(), &owner_);
  });
  // The checks after whileOpen show that just opening and closing the box shows no message and
  // opens nothing through the shell.
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(system_.opened.empty());
}

TEST_F(AboutBoxTest, KeyboardClosesOrStartsAsTheFocusSays) {
  // With no files, Return on cmdSysInfo finds no program and shows exactly one message instead of
  // closing. That is the only case in the table that keeps the box open.
  system_.files.clear();  // no system-information program anywhere
  const struct {
    const char* focus;  // nullptr: the window itself
    int key;
    bool closes;
  } cases[] = {
      {"cmdOK", ui::key::Escape, true},       {"cmdSysInfo", ui::key::Escape, true},
      {nullptr, ui::key::Escape, true},       {"cmdOK", ui::key::Return, true},
      {nullptr, ui::key::Return, true},       {"cmdSysInfo", ui::key::Return, false},
  };
  // Each case opens a fresh box and clears the messages, so the counts below hold for that case
  // alone.
  for (const auto& c : cases) {
    ui_.messages.clear();
    whileOpen([&] {
      if (c.focus)
        button(c.focus).setFocus();
      else
        about_.setFocus();
      ui_.pressKey(c.key);
      // Escape closes from any focus. Return closes unless cmdSysInfo has the focus, in which case
      // it runs that button.
      EXPECT_EQ(about_.isLoaded(), !c.closes) << c.focus << " " << c.key;
      EXPECT_EQ(ui_.messages.size(), c.closes ? 0u : 1u) << c.focus << " " << c.key;
    });
  }

  ui_.messages.clear();
  whileOpen([&] {
    // Alt+S is reported as handled and runs cmdSysInfo's action, so the unavailable message
    // appears and the box stays open.
    EXPECT_TRUE(about_.raiseSysChar(U's')) << "Alt+S";
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"此时系统信息不可用"});
    EXPECT_TRUE(about_.isLoaded());
    // The close box still closes it after the message.
    ui_.requestClose(about_);
    EXPECT_FALSE(about_.isLoaded()) << "the close box";
  });
}

TEST_F(AboutBoxTest, SystemInformationProgramIsFoundAsTheRegistrySays) {
  const std::string program = "C:\\Tools\\msinfo32.exe";
  const std::string shared = "C:\\Shared\\MSInfo\\MSINFO32.EXE";
  const struct {
    const char* what;
    std::optional<std::pair<std::uint32_t, Bytes>> pathValue;  // nullopt: the key holds no PATH
    bool msinfoKey;
    bool locationValue;  // MSINFO under Shared Tools Location names C:\Shared\MSInfo
    bool sharedProgram;  // MSINFO32.EXE is a normal file there
    bool startWorks;
    std::string started;  // empty: nothing is started
    bool message;
    // Whether the Shared Tools Location key was opened. The cases show it is opened only when the
    // MSINFO key gives no PATH. A PATH of the wrong type stops the search without reading it.
    bool secondKeyRead;
  } cases[] = {
      {"PATH names the program", std::pair{platform::kRegSz, text(program)}, true, true, true, true, program, false,
       false},
      {"PATH stored without its zero", std::pair{platform::kRegSz, text(program, false)}, true, false, false, true,
       program, false, false},
      {"no PATH, the folder holds the program", std::nullopt, true, true, true, true, shared, false, true},
      {"no MSINFO key, the folder holds the program", std::nullopt, false, true, true, true, shared, false, true},
      {"no PATH, the folder lacks the program", std::nullopt, true, true, false, true, "", true, true},
      {"neither value", std::nullopt, true, false, false, true, "", true, true},
      {"PATH names a missing file", std::pair{platform::kRegSz, text("C:\\gone.exe")}, true, true, true, false,
       "C:\\gone.exe", true, false},
      {"PATH of another type", std::pair{3u, text(program)}, true, true, true, true, "", true, false},
      {"PATH of expandable text", std::pair{2u, text(program)}, true, true, true, true, "", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    system_.registry.clear();
    system_.calls.clear();
    system_.files.clear();
    ui_.messages.clear();
    // operator[] creates the MSINFO key with no values, so "no PATH" and "no MSINFO key" are
    // separate cases.
    if (c.msinfoKey) system_.registry[kMsinfoKey];
    if (c.pathValue) system_.registry[kMsinfoKey]["PATH"] = *c.pathValue;
    if (c.locationValue) system_.registry[kLocationKey]["MSINFO"] = {platform::kRegSz, text("C:\\Shared\\MSInfo")};
    if (c.sharedProgram) system_.files.insert(shared);
    // The program named by PATH always exists as a file. In the missing-file case PATH names
    // C:\gone.exe instead, and the table expects a start to be tried and then fail.
    system_.files.insert(program);
    // Decides whether the fake Start succeeds. A failed start gives the same unavailable message
    // as finding nothing.
    system_.startResult = c.startWorks;

    whileOpen([&] {
      // Clears the load's SetWindowPos, so the counts below cover only the click.
      system_.calls.clear();
      ui_.click(button("cmdSysInfo"));
      EXPECT_TRUE(about_.isLoaded()) << "the box stays open";
    });

    const auto starts = system_.callsStartingWith("Start(");
    if (c.started.empty())
      EXPECT_TRUE(starts.empty());
    else
      EXPECT_EQ(starts, std::vector<std::string>{"Start(" + c.started + ")"});
    if (c.message) {
      ASSERT_EQ(ui_.messages.size(), 1u);
      EXPECT_EQ(ui_.messages[0].text, "此时系统信息不可用");
      EXPECT_EQ(ui_.messages[0].title, "Velmora");
      EXPECT_EQ(ui_.messages[0].owner, &about_);
    } else {
      EXPECT_TRUE(ui_.messages.empty());
    }
    // The MSINFO key is opened exactly once in every case.
    EXPECT_EQ(opens(kMsinfoKey), 1u);
    EXPECT_EQ(opens(kLocationKey), c.secondKeyRead ? 1u : 0u);
    // Keys are opened to read only, and every one is closed again (0 when it did not open).
    for (const auto& call : system_.callsStartingWith("RegOpenKeyEx("))
      EXPECT_TRUE(call.ends_with(",1)")) << call;
    // Every RegOpenKeyEx is matched by one RegCloseKey.
    EXPECT_EQ(system_.callsStartingWith("RegCloseKey(").size(), system_.callsStartingWith("RegOpenKeyEx(").size());
  }
}

TEST_F(AboutBoxTest, GetKeyValueByTypeAndTerminatingZero) {
  const std::string key = "SOFTWARE\\Velmora Test";
  // 1024 characters. Stored without its zero, the value fits and comes back whole. With the zero,
  // its 1025 bytes are too long, so the call returns false and an empty string.
  const std::string full(1024, 'x');
  // Expected results: a DWORD is given as "&h" and its hexadecimal value, so little-endian bytes
  // 78 56 34 12 give "&h12345678". A value of another type returns true and leaves the entry
  // untouched. A missing value returns false and clears it.
  const struct {
    const char* what;
    std::optional<std::pair<std::uint32_t, Bytes>> value;  // nullopt: no such value
    std::string entry;
    bool result;
    std::string keyVal;
  } cases[] = {
      {"text with its zero", std::pair{platform::kRegSz, text("abc")}, "old", true, "abc"},
      {"text without it", std::pair{platform::kRegSz, text("abc", false)}, "old", true, "abc"},
      {"empty text", std::pair{platform::kRegSz, Bytes{}}, "old", true, ""},
      // Code page 936 bytes become the text they stand for.
      {"double-byte text with its zero", std::pair{platform::kRegSz, text("C:\\\xB9\xA4\xBE\xDF\\msinfo.exe")}, "",
       true, "C:\\工具\\msinfo.exe"},
      {"double-byte text without it", std::pair{platform::kRegSz, text("\xB9\xA4\xBE\xDF", false)}, "", true, "工具"},
      {"a whole buffer without a zero", std::pair{platform::kRegSz, text(full, false)}, "", true, full},
      {"too long for the buffer", std::pair{platform::kRegSz, text(full)}, "old", false, ""},
      {"number", std::pair{platform::kRegDword, Bytes{0x78, 0x56, 0x34, 0x12}}, "", true, "&h12345678"},
      {"other type keeps the entry", std::pair{3u, Bytes{1, 2, 3}}, "old", true, "old"},
      {"missing value", std::nullopt, "old", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    system_.registry.clear();
    // The key always exists, so only the value varies. The missing-key case comes after the loop.
    system_.registry["2147483650\\" + key];
    if (c.value) system_.registry["2147483650\\" + key]["V"] = *c.value;
    // Starting from each case's entry shows whether GetKeyValue overwrote it, kept it or cleared
    // it.
    std::string keyVal = c.entry;
    EXPECT_EQ(about_.GetKeyValue(platform::RegRoot::LocalMachine, key, "V", keyVal), c.result);
    EXPECT_EQ(keyVal, c.keyVal);
  }

  system_.registry.clear();
  system_.calls.clear();
  std::string keyVal = "old";
  EXPECT_FALSE(about_.GetKeyValue(platform::RegRoot::LocalMachine, key, "V", keyVal)) << "no such key";
  EXPECT_EQ(keyVal, "");
  // A failed open still logs a RegCloseKey(0), and the entry is cleared.
  EXPECT_EQ(system_.calls, (std::vector<std::string>{"RegOpenKeyEx(2147483650," + key + ",1)", "RegCloseKey(0)"}));
}

TEST_F(AboutBoxTest, LinksOpenTheStudioPageAndANewMailOrSaySoWhenTheyCannot) {
  EXPECT_EQ(std::string(app::studio::kWebAddress).rfind("https://", 0), 0u) << "the shell needs a full web address";
  whileOpen([&] {
    EXPECT_EQ(control(about_, "lblDescription").style().tooltip, std::string("点击进入") + app::studio::kWebAddress);
    EXPECT_EQ(control(about_, "Label2").style().tooltip, "点击给作者发信");
    for (const char* name : {"lblDescription", "Label2"})
      EXPECT_EQ(control(about_, name).style().cursor, ui::Cursor::Hand) << name;

    // system_.opened records shell opens in order: the web address first, then a mailto: link to
    // the mail address.
    ui_.click(control(about_, "lblDescription"));
    ui_.click(control(about_, "Label2"));
    EXPECT_EQ(system_.opened, (std::vector<std::string>{app::studio::kWebAddress,
                                                        std::string("mailto:") + app::studio::kMailAddress}));
    EXPECT_TRUE(ui_.messages.empty());

    // From here every shell open fails. Each failure shows its own warning naming the address, and
    // the box stays open.
    system_.openResult = false;
    ui_.click(control(about_, "lblDescription"));
    ui_.click(control(about_, "Label2"));
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_NE(ui_.messages[0].text.find(app::studio::kWebAddress), std::string::npos);
    EXPECT_NE(ui_.messages[1].text.find(app::studio::kMailAddress), std::string::npos);
    for (const auto& m : ui_.messages) EXPECT_EQ(m.title, "警告！");
    EXPECT_TRUE(about_.isLoaded());
  });
}

TEST_F(AboutBoxTest, OpensFromTheMainWindowMenuAndOpensAfreshEachTime) {
  app::Form2 main(system_, store_);
  main.show();
  for (int i = 0; i < 2; ++i) {
    // Queued before the menu click, so the steps run inside each opening's modal loop. Focus is
    // moved to cmdSysInfo before Escape, so the second pass proves the focus is reset to cmdOK at
    // each opening.
    ui_.then([&] {
      // A failed ASSERT here returns only from the lambda. The box then stays open.
      ASSERT_NE(ui_.active(), &main);
      ui::Form& box = *ui_.active();
      EXPECT_EQ(box.caption(), "关于 Velmora");
      EXPECT_EQ(box.owner(), &main);
      EXPECT_TRUE(box.isModal());
      EXPECT_TRUE(control(box, "cmdOK").hasFocus()) << "the focus is back on 确定 at every opening";
      control(box, "cmdSysInfo").setFocus();
      ui_.pressKey(ui::key::Escape);
    });
    menuItem(main, "关于我们(&A)").Click();
    EXPECT_EQ(ui_.active(), &main);
  }
  // Three SetWindowPos calls are expected: the main window's own, plus one for each of the two
  // openings.
  EXPECT_EQ(system_.callsStartingWith("SetWindowPos(").size(), 3u) << "the main window's and one per opening";
}

}  // namespace
