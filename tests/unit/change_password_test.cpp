/*
 * Tests the change-password dialog, lock::Form3, against a settings store in a test folder. The
 * tests cover its layout and focus on opening, Enter and Tab movement, the order of the OK checks
 * and the single save, focus kept across messages and other programs, Cancel and the close box,
 * store failures, and a commit blocked by another writer. The last test goes through the main
 * window and then checks that the lock accepts the new password. SetUp connects store_ and shows
 * the owner. Saves are checked through stored(), EncodePassword and the file's bytes, and
 * expectRowClosed checks that each attempt releases the shared row.
 */
#include "lock/change_password.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/main_window.h"
#include "store/encode_password.h"
#include "store/sqlite_db.h"
#include "window_test_fixture.h"

namespace {

using store::EncodePassword;
using store::Value;

using Owner = test::OwnerForm;

class ChangePasswordTest : public test::WindowTest {
 protected:
  // The store must be connected before any dialog reads or writes the password, and the owner must
  // be shown to own the dialog.
  void SetUp() override {
    store_.Connect(folder_.string());
    owner_.show();
  }

  // Opens the dialog and runs `steps` in its modal loop; whatever they leave open is closed by
  // the close box.
  void whileOpen(std::function<void()> steps) { whileShown(dialog_, owner_, std::move(steps)); }
  ui::TextBox& box(const char* name) { return control<ui::TextBox>(dialog_, name); }
  // Text1 takes the new password, Text2 the repeat, and Text3 the current password.
  void fill(const std::string& newPassword, const std::string& again, const std::string& current) {
    box("Text1").setText(newPassword);
    box("Text2").setText(again);
    box("Text3").setText(current);
  }
  void pressOk() { ui_.click(control(dialog_, "Command1")); }
  // Empty when the dialog window itself, not a control, holds the focus.
  std::string focusedName() const { return dialog_.focused() ? dialog_.focused()->style().name : ""; }
  // The shared row must be closed again after every attempt: opening it again is no logic error
  // (a spoilt file may still refuse it).
  void expectRowClosed() {
    try {
      // The scope ends at once. Only a logic_error, which signals the row was still held, counts
      // as a failure.
      store::RowScope row(store_);
    } catch (const std::logic_error& e) {
      ADD_FAILURE() << e.what();
    } catch (const store::StoreError&) {
    }
  }

  Owner owner_;
  lock::Form3 dialog_{system_, store_};
};

TEST_F(ChangePasswordTest, OpensTopmostWithFocusInTheFirstEmptyBox) {
  whileOpen([&] {
    EXPECT_EQ(system_.calls, std::vector<std::string>{"SetWindowPos(-1,0,0,0,0,1)"});
    EXPECT_EQ(dialog_.design().startPosition, ui::StartPosition::CenterOwner);
    EXPECT_EQ(dialog_.geometry().clientWidth, 4680);
    EXPECT_EQ(dialog_.geometry().clientHeight, 2940);
    EXPECT_EQ(focusedName(), "Text1");
    for (const char* name : {"Text1", "Text2", "Text3"}) {
      EXPECT_TRUE(box(name).isPassword()) << name;
      box(name).setFocus();
      ui_.type("abcdefghijkl");
      // Each box keeps only the first ten of the twelve characters typed.
      EXPECT_EQ(box(name).text(), "abcdefghij") << name << " takes at most 10 characters";
    }
  });
  whileOpen([&] {
    // The second opening shows that text from the first was not kept.
    for (const char* name : {"Text1", "Text2", "Text3"}) EXPECT_EQ(box(name).text(), "") << "every opening starts empty";
  });
}

TEST_F(ChangePasswordTest, EnterWalksDownToOkWhateverTheShiftKeys) {
  // Plain Enter, then Enter with Shift, Ctrl and Alt in turn.
  const ui::Shift shifts[] = {{}, {.shift = true}, {.ctrl = true}, {.alt = true}};
  for (const ui::Shift& shift : shifts) {
    whileOpen([&] {
      for (const char* next : {"Text2", "Text3", "Command1"}) {
        ui_.pressKey(ui::key::Return, shift);
        EXPECT_EQ(focusedName(), next);
      }
      EXPECT_EQ(box("Text2").text(), "") << "Enter types nothing";
      EXPECT_TRUE(ui_.messages.empty());
      // With every box empty, the current-password check fails first.
      ui_.pressKey(ui::key::Return, shift);
      ASSERT_EQ(ui_.messages.size(), 1u) << "Enter on OK presses it";
      EXPECT_EQ(ui_.messages[0].text, "原密码错误！");
    });
    ui_.messages.clear();
  }
}

TEST_F(ChangePasswordTest, NoButtonAnswersEnterOrEscapeForTheDialog) {
  whileOpen([&] {
    fill("abc", "abc", "408317");
    box("Text1").setFocus();
    ui_.pressKey(ui::key::Escape);
    EXPECT_TRUE(dialog_.isLoaded());
    control(dialog_, "Command2").setFocus();
    ui_.pressKey(ui::key::Tab, {.shift = true});
    EXPECT_EQ(focusedName(), "Command1");
    ui_.pressKey(ui::key::Tab);
    ui_.pressKey(ui::key::Tab);
    EXPECT_EQ(focusedName(), "Text1") << "tab order Text1, Text2, Text3, Command1, Command2";
  });
  // The boxes held a valid change, so any button answering Enter or Escape would have shown a
  // message.
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ChangePasswordTest, OkChecksInOrderAndSavesOnlyAValidChange) {
  // The stored forms are an encoded password, a plain text, and std::monostate for no stored
  // value, which the last case treats as the initial password. The checks run in order: current
  // password, length in characters (at least 3), then an exact, case-sensitive match of the
  // repeat. A wrong current password leaves the focus on Command1; the other failures move it to
  // Text2.
  const Value initial = EncodePassword("408317");
  const struct {
    Value stored;
    std::string newPassword, again, current;
    std::string message;               // the one message shown
    std::string focus;                 // where the focus is afterwards, while the dialog stays open
    std::optional<std::string> saved;  // the new password now stored, or nothing written
  } cases[] = {
      {initial, "ab", "ab", "wrong", "原密码错误！", "Command1", {}},  // only the first failing check
      {initial, "ab", "ab", "408317", "错误，密码长度最少为3位！", "Text2", {}},
      {initial, "密码", "密码", "408317", "错误，密码长度最少为3位！", "Text2", {}},  // characters, not bytes
      {initial, "abc", "abd", "408317", "两次输入的密码不一致！", "Text2", {}},
      {initial, "abc", "ABC", "408317", "两次输入的密码不一致！", "Text2", {}},
      {initial, "ab", "abc", "408317", "两次输入的密码不一致！", "Text2", {}},
      {initial, "abcdefghij", "abcdefghij", "408317", "密码成功更改，请牢记！", "", "abcdefghij"},
      {EncodePassword("abc"), "xyz", "xyz", "ABC", "原密码错误！", "Command1", {}},
      {EncodePassword("abc"), "新密码啊", "新密码啊", "abc", "密码成功更改，请牢记！", "", "新密码啊"},
      {std::string("408317"), "new", "new", "", "密码成功更改，请牢记！", "", "new"},  // plain initial value
      {std::string("408317"), "new", "new", "anything", "密码成功更改，请牢记！", "", "new"},
      {std::string("408317"), "new", "new", "408317x", "密码成功更改，请牢记！", "", "new"},
      {std::monostate{}, "new", "new", "", "原密码错误！", "Command1", {}},
      {std::monostate{}, "new", "new", "408317", "密码成功更改，请牢记！", "", "new"},  // none kept: the initial one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.newPassword + " / " + c.again + " / " + c.current);
    // Each case starts from its own stored value. The file bytes and repaint count are recorded
    // first, to show afterwards whether anything was written.
    setStored({{"密码", c.stored}});
    const std::string before = fileBytes();
    const int repaints = ui_.repaints(owner_);
    ui_.messages.clear();
    whileOpen([&] {
      fill(c.newPassword, c.again, c.current);
      pressOk();
      ASSERT_EQ(ui_.messages.size(), 1u);
      EXPECT_EQ(ui_.messages[0].text, c.message);
      EXPECT_EQ(ui_.messages[0].title, c.saved ? "提示！" : "警告！");
      // The dialog closes only when the change is saved.
      EXPECT_EQ(dialog_.isLoaded(), !c.saved);
      if (dialog_.isLoaded()) {
        EXPECT_EQ(focusedName(), c.focus);
        EXPECT_EQ(box("Text1").text() + box("Text2").text() + box("Text3").text(),
                  c.newPassword + c.again + c.current)
            << "the boxes are never cleared";
      }
    });
    expectRowClosed();
    if (c.saved) {
      EXPECT_EQ(stored("密码"), Value(EncodePassword(*c.saved)));
      // A save repaints the owner exactly once. A refusal leaves the file byte for byte as before.
      EXPECT_EQ(ui_.repaints(owner_), repaints + 1);
    } else {
      EXPECT_EQ(fileBytes(), before);
    }
  }
}

// Only the first activation puts the focus in Text1: after the refusal, and after another
// program held the foreground, what the user types goes where the focus was.
TEST_F(ChangePasswordTest, TheFocusStaysWhereItWasAfterAMessageOrAnotherProgram) {
  whileOpen([&] {
    // Each Enter moves on, so the three entries land in Text1, Text2 and Text3. The fourth Enter
    // presses OK.
    for (const char* entry : {"n3w", "n3w", "wrong"}) {
      ui_.type(entry);
      ui_.pressKey(ui::key::Return);
    }
    ui_.pressKey(ui::key::Return);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "原密码错误！");
    EXPECT_EQ(focusedName(), "Command1") << "OK had the focus when it was pressed";

    ui_.pressKey(ui::key::Tab, {.shift = true});
    // Shift+Tab goes back to Text3. Five Backspaces remove "wrong", and the typing that follows,
    // split by a program switch, must all reach Text3.
    for (int i = 0; i < 5; ++i) ui_.pressKey(ui::key::Back);
    ui_.type("4083");
    ui_.switchToOtherProgram();
    ui_.switchBack();
    ui_.type("17");
    EXPECT_EQ(box("Text1").text() + "|" + box("Text2").text() + "|" + box("Text3").text(), "n3w|n3w|408317");
    // The first Enter moves from Text3 to OK, and the second presses it.
    ui_.pressKey(ui::key::Return);
    ui_.pressKey(ui::key::Return);
    EXPECT_FALSE(dialog_.isLoaded());
  });
  EXPECT_EQ(ui_.messages.back().text, "密码成功更改，请牢记！");
  EXPECT_EQ(stored("密码"), Value(EncodePassword("n3w")));
}

TEST_F(ChangePasswordTest, CancelAndTheCloseBoxLeaveTheFileAlone) {
  const std::string before = fileBytes();
  const int repaints = ui_.repaints(owner_);
  whileOpen([&] {
    fill("abc", "abc", "408317");
    ui_.click(control(dialog_, "Command2"));
    EXPECT_FALSE(dialog_.isLoaded());
  });
  EXPECT_EQ(ui_.repaints(owner_), repaints + 1) << "Cancel repaints the main window";
  whileOpen([&] {
    fill("abc", "abc", "408317");
    ui_.requestClose(dialog_);
    EXPECT_FALSE(dialog_.isLoaded());
  });
  // The total is still one more than before: Cancel added a repaint and the close box none.
  EXPECT_EQ(ui_.repaints(owner_), repaints + 1) << "the close box does not";
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(fileBytes(), before);
  expectRowClosed();
}

// A settings file that fails while the dialog reads or writes it: one warning, the old password
// kept whole, the dialog still open to try again.
TEST_F(ChangePasswordTest, StoreFailuresWarnAndKeepTheOldPassword) {
  const struct {
    const char* what;
    // Spoils the file while the dialog is open, after the boxes are filled and before OK.
    std::function<void()> spoil;
    std::string reason;
  } cases[] = {
      {"file gone",
       [this] {
         std::filesystem::remove(storePath());
         // The fake system's file set is cleared too, so it also reports the file as gone.
         system_.files.clear();
       },
       "文件不存在"},
      {"file damaged",
       [this] { std::ofstream(storePath(), std::ios::binary | std::ios::trunc) << "damaged beyond repair"; },
       "损坏"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui_.messages.clear();
    whileOpen([&] {
      fill("abc", "abc", "408317");
      c.spoil();
      // Taken after spoiling, so the check below shows the failed attempt wrote nothing more.
      const std::string spoilt = fileBytes();
      pressOk();
      ASSERT_EQ(ui_.messages.size(), 1u);
      EXPECT_EQ(ui_.messages[0].title, "警告！");
      EXPECT_NE(ui_.messages[0].text.find("密码未更改"), std::string::npos) << ui_.messages[0].text;
      EXPECT_NE(ui_.messages[0].text.find(c.reason), std::string::npos) << ui_.messages[0].text;
      EXPECT_NE(ui_.messages[0].text.find(storePath()), std::string::npos);
      EXPECT_TRUE(dialog_.isLoaded());
      EXPECT_EQ(fileBytes(), spoilt);
      expectRowClosed();
    });
    // Restores a fresh store and reconnects, so the next case starts from a working file.
    store::CreateFreshStore(storePath());
    system_.files.insert(storePath());
    store_.Connect(folder_.string());
  }
}

TEST_F(ChangePasswordTest, AFailedCommitSavesNothingAndARetryWorks) {
  whileOpen([&] {
    fill("abc", "abc", "408317");
    {
      // Another program holds the file for writing until the message is seen.
      store::sqlite::Database other(storePath(), store::sqlite::OpenMode::ReadWrite);
      // Takes the write lock. It stays held until `other` leaves this block, which is after
      // pressOk has returned with its warning shown.
      other.Exec("BEGIN IMMEDIATE");
      pressOk();
    }
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, "警告！");
    EXPECT_NE(ui_.messages[0].text.find("其他程序"), std::string::npos) << ui_.messages[0].text;
    // The old password is kept whole, and the retry below succeeds once the lock is gone.
    EXPECT_EQ(stored("密码"), Value(EncodePassword("408317")));
    expectRowClosed();
    pressOk();
    EXPECT_FALSE(dialog_.isLoaded());
  });
  EXPECT_EQ(ui_.messages.back().text, "密码成功更改，请牢记！");
  EXPECT_EQ(stored("密码"), Value(EncodePassword("abc")));
}

// --- Through the main window, and the lock window afterwards

class ChangePasswordFromMainWindow : public test::WindowTest {
 protected:
  app::Form2 main_{system_, store_};
  void enter(const std::string& text) {
    ui_.type(text);
    ui_.pressKey(ui::key::Return);
  }
};

TEST_F(ChangePasswordFromMainWindow, TheLockTakesOnlyTheNewPassword) {
  main_.show();
  // Queued before the menu click, so these steps run inside the dialog's modal loop. After the
  // third entry the focus is on OK, and the final Enter presses it.
  ui_.then([&] {
    ui::Form* dialog = ui_.active();
    ASSERT_EQ(dialog->caption(), "更改密码");
    EXPECT_EQ(dialog->owner(), &main_);
    enter("s3cret");
    enter("s3cret");
    enter("408317");
    ui_.pressKey(ui::key::Return);
    EXPECT_FALSE(dialog->isLoaded());
  });
  menuItem(main_, "更改密码(&M)").Click();
  EXPECT_EQ(ui_.messages.back().text, "密码成功更改，请牢记！");

  // Runs inside the lock window. The old password is refused with a message in Label5. Text1 is
  // emptied before the new password is typed, because the refused text is still in it.
  ui_.then([&] {
    ui::Form* lock = ui_.active();
    ASSERT_NE(lock, &main_);
    enter("408317");
    EXPECT_TRUE(lock->isLoaded());
    EXPECT_EQ(control(*lock, "Label5").text(), "密码错误，重输！");
    control<ui::TextBox>(*lock, "Text1").setText("");
    enter("s3cret");
    EXPECT_FALSE(lock->isLoaded());
  });
  menuItem(main_, "立即加锁(&L)").Click();
}

}  // namespace
