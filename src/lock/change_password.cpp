// Form3's events: Enter down the boxes, and OK's checks and write.
#include "lock/change_password.h"

#include <string>

#include "store/encode_password.h"
#include "store/problem_text.h"
#include "store/settings_row.h"
#include "text/utf8.h"

namespace lock {

namespace {

ui::FormDesign changePasswordDesign() {
  return {
      .caption = "更改密码",
      .width = 4680,
      .height = 2940,
      .clientSize = true,
      .border = ui::Border::FixedSingle,
      .startPosition = ui::StartPosition::CenterOwner,
      .icon = ui::Image{IDI_VELMORA, ui::Image::Kind::Icon},
  };
}

std::string storeFailureMessage(const store::StoreError& error, const std::string& file) {
  return "密码未更改，设置文件无法使用：\n" + file + "\n" + store::ProblemReason(error);
}

}  // namespace

Form3::Form3(platform::System& system, store::SettingsStore& store)
    : ui::TopmostForm(changePasswordDesign(), system), store_(store) {
  Text1.KeyDown = [this](int k, ui::Shift s) { Text1_KeyDown(k, s); };
  Text2.KeyDown = [this](int k, ui::Shift s) { Text2_KeyDown(k, s); };
  Text3.KeyDown = [this](int k, ui::Shift s) { Text3_KeyDown(k, s); };
  Command1.Click = [this] { Command1_Click(); };
  Command2.Click = [this] { Command2_Click(); };
}

void Form3::onActivate() { Text1.setFocus(); }

// Enter walks down the boxes to OK, whatever the shift keys; a further Enter presses OK.
void Form3::Text1_KeyDown(int keyCode, ui::Shift) {
  if (keyCode == ui::key::Return) Text2.setFocus();
}

void Form3::Text2_KeyDown(int keyCode, ui::Shift) {
  if (keyCode == ui::key::Return) Text3.setFocus();
}

void Form3::Text3_KeyDown(int keyCode, ui::Shift) {
  if (keyCode == ui::key::Return) Command1.setFocus();
}

void Form3::Command1_Click() {
  const std::string file = store::SettingsFileName(system_.executableFolder());
  bool changed = false;
  try {
    // A file taken away under the open connection still reads; a password written there
    // would be lost with it.
    if (!system_.fileExists(file)) throw store::StoreError(store::Problem::FileMissing, "there is no " + file);
    changed = storeNewPassword();
  } catch (const store::StoreError& error) {
    // The row is closed by now and the change dropped with it: the old password holds.
    ui::messageBox(this, storeFailureMessage(error, file), "警告！");
    return;
  }
  if (!changed) return;
  ui::messageBox(this, "密码成功更改，请牢记！", "提示！");
  closeAndRepaintOwner();
}

bool Form3::storeNewPassword() {
  store::SettingsRow row(store_);
  const std::string current = store::EncodePassword(Text3.text());
  const std::optional<std::string> stored = row.read(store::field::密码);
  // The initial password may still be kept as plain text; then any current entry will do.
  if (!stored || (*stored != current && *stored != store::kInitialPassword)) {
    refuse("原密码错误！");
    return false;
  }
  // Characters, not bytes: a Chinese character is one character of the password.
  if (utf8::CharacterCount(Text2.text()) < 3) {
    refuse("错误，密码长度最少为3位！");
    Text2.setFocus();
    return false;
  }
  if (Text1.text() != Text2.text()) {
    refuse("两次输入的密码不一致！");
    Text2.setFocus();
    return false;
  }
  row.write(store::field::密码, store::EncodePassword(Text2.text()));
  row.commit();
  return true;
}

void Form3::refuse(const char* message) { ui::messageBox(this, message, "警告！"); }

void Form3::Command2_Click() { closeAndRepaintOwner(); }

void Form3::closeAndRepaintOwner() {
  if (Form* main = owner()) main->refresh();
  close();
}

}  // namespace lock
