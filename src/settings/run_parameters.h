// SheZhiFrm, the run-parameters dialog: edits the fields of the settings row other than the
// password, sets the main window's state from 全屏 and writes the autorun entries.
#pragma once

#include <string>

#include "platform/system.h"
#include "settings/autorun.h"
#include "store/settings_store.h"
#include "ui/controls.h"
#include "ui/topmost_form.h"

namespace settings {

class SheZhiFrm : public ui::TopmostForm {
 public:
  SheZhiFrm(platform::System& system, store::SettingsStore& store);

 private:
  void onLoad() override;

  void Check1_Click();
  void Check2_Click();
  void Check3_Click();
  void Check4_Click();
  void Check5_Click();
  void Check6_Click();
  void Text1_Change();
  void Text2_Change();
  void Command1_Click();
  void Command2_Click();

  // Shows the stored fields in the boxes; a row that cannot be read is told, and false returned.
  bool loadRecord();
  // Stores the boxes in one commit, the minutes only where their box is ticked; a row that cannot
  // be written is told, and false returned. `autorunWasOn`: 自动运行 as it was stored before.
  bool saveRecord(double screensaverMinutes, double monitorOffMinutes, bool& autorunWasOn);
  std::string storeFile() const;

  store::SettingsStore& store_;

  // Declared in tab order.
  ui::CheckBox Check4{this, {240, 1200, 2775, 255}, "允许Velmora屏幕保护　等待：", {.name = "Check4"}};
  ui::CheckBox Check3{this, {240, 720, 1935, 255}, "全屏加锁,保护隐私", {.name = "Check3"}};
  ui::CheckBox Check2{this, {2400, 240, 2055, 255}, "系统启动时自动运行", {.name = "Check2"}};
  ui::CheckBox Check1{this, {240, 240, 2055, 255}, "程序运行后直接锁定", {.name = "Check1"}};
  ui::CheckBox Check5{this, {240, 2160, 3135, 255}, "允许Windows屏幕保护与电源管理", {.name = "Check5"}};
  ui::Button Command1{
      this, {960, 2640, 975, 375}, "应用", ui::ButtonRole::Normal, {.enabled = false, .name = "Command1"}};
  ui::Button Command2{this, {2760, 2640, 975, 375}, "关闭", ui::ButtonRole::Normal, {.name = "Command2"}};
  ui::CheckBox Check6{this, {240, 1680, 2295, 255}, "允许关闭显示器　等待：", {.name = "Check6"}};
  ui::TextBox Text1{this, {2880, 1200, 375, 270}, {.name = "Text1"}};
  ui::Label Label2{this, {3360, 1200, 615, 255}, "分钟后", {.name = "Label2"}};
  ui::TextBox Text2{this, {2520, 1680, 375, 270}, {.name = "Text2"}};
  ui::Label Label4{this, {3000, 1680, 735, 255}, "分钟后", {.name = "Label4"}};
};

}  // namespace settings
