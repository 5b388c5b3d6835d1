// Form3, the change-password dialog: the new password twice, the current one once, and the
// encoded new password into field 密码.
#pragma once

#include "platform/system.h"
#include "resources/resource_ids.h"
#include "store/settings_store.h"
#include "ui/controls.h"
#include "ui/topmost_form.h"

namespace lock {

class Form3 : public ui::TopmostForm {
 public:
  Form3(platform::System& system, store::SettingsStore& store);

 private:
  void onActivate() override;

  void Text1_KeyDown(int keyCode, ui::Shift shift);
  void Text2_KeyDown(int keyCode, ui::Shift shift);
  void Text3_KeyDown(int keyCode, ui::Shift shift);
  void Command1_Click();
  void Command2_Click();

  // The checks and the write of OK; true once the new password is committed.
  bool storeNewPassword();
  void refuse(const char* message);
  void closeAndRepaintOwner();

  store::SettingsStore& store_;

  static inline const ui::Font kEntryFont{"宋体", 10.5, true};

  ui::Label Label1{this, {360, 375, 1335, 255}, "输入新密码：", {.font = kEntryFont, .name = "Label1"}};
  ui::TextBox Text1{this, {2160, 240, 1935, 390}, ui::Password{10}, {.font = kEntryFont, .name = "Text1"}};
  ui::Label Label2{this, {360, 990, 1695, 255}, "再次输入新密码：", {.font = kEntryFont, .name = "Label2"}};
  ui::TextBox Text2{this, {2160, 855, 1935, 390}, ui::Password{10}, {.font = kEntryFont, .name = "Text2"}};
  ui::Label Label3{this, {360, 1710, 1335, 255}, "输入原密码：", {.font = kEntryFont, .name = "Label3"}};
  ui::TextBox Text3{this, {2160, 1575, 1935, 390}, ui::Password{10}, {.font = kEntryFont, .name = "Text3"}};
  ui::Label Label4{this, {360, 2040, 1695, 255}, "初始密码：408317", {.color = ui::rgb(255, 0, 255), .name = "Label4"}};
  ui::Button Command1{this, {960, 2400, 975, 375}, "确定", ui::ButtonRole::Normal, {.name = "Command1"}};
  ui::Button Command2{this, {2760, 2400, 975, 375}, "取消", ui::ButtonRole::Normal, {.name = "Command2"}};
};

}  // namespace lock
