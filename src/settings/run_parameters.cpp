// SheZhiFrm's events: load, the boxes' interlocks, Apply and Close.
#include "settings/run_parameters.h"

#include "resources/resource_ids.h"
#include "settings/leading_number.h"
#include "store/problem_text.h"
#include "store/settings_row.h"

namespace settings {

namespace {

ui::FormDesign dialogDesign() {
  return {
      .caption = "运行参数设置",
      .width = 4545,
      .height = 3225,
      .clientSize = true,
      .border = ui::Border::FixedSingle,
      .startPosition = ui::StartPosition::CenterOwner,
      .icon = ui::Image{IDI_VELMORA, ui::Image::Kind::Icon},
  };
}

constexpr const char* kWarning = "警告！";
constexpr const char* kNotice = "提示！";

// A change of state counts as a click; setting a box to what it shows already is none.
void setBox(ui::CheckBox& box, bool checked) {
  if (box.checked() != checked) box.setChecked(checked);
}

}  // namespace

SheZhiFrm::SheZhiFrm(platform::System& system, store::SettingsStore& store)
    : ui::TopmostForm(dialogDesign(), system), store_(store) {
  Check1.Click = [this] { Check1_Click(); };
  Check2.Click = [this] { Check2_Click(); };
  Check3.Click = [this] { Check3_Click(); };
  Check4.Click = [this] { Check4_Click(); };
  Check5.Click = [this] { Check5_Click(); };
  Check6.Click = [this] { Check6_Click(); };
  Text1.Change = [this] { Text1_Change(); };
  Text2.Change = [this] { Text2_Change(); };
  Command1.Click = [this] { Command1_Click(); };
  Command2.Click = [this] { Command2_Click(); };
}

std::string SheZhiFrm::storeFile() const { return store::SettingsFileName(system_.executableFolder()); }

void SheZhiFrm::onLoad() {
  if (!loadRecord()) {
    close();
    return;
  }
  Command1.setEnabled(false);
}

bool SheZhiFrm::loadRecord() {
  try {
    store::SettingsRow row(store_);
    // This order decides which of the exclusive boxes wins for a record that sets several.
    setBox(Check4, row.read(store::field::屏保));
    setBox(Check5, row.read(store::field::win屏保));
    setBox(Check3, row.read(store::field::全屏));
    setBox(Check2, row.read(store::field::自动运行));
    setBox(Check1, row.read(store::field::直接锁定));
    setBox(Check6, row.read(store::field::关闭显示));
    Text1.setText(row.read(store::field::屏保时间).text());
    Text2.setText(row.read(store::field::关闭显示时间).text());
    return true;
  } catch (const store::StoreError& e) {
    ui::messageBox(owner(), "运行参数无法读取：\n" + storeFile() + "\n" + store::ProblemReason(e), kWarning);
    return false;
  }
}

// --- Click rules: every change enables Apply; the system screensaver excludes the other two.

void SheZhiFrm::Check1_Click() { Command1.setEnabled(true); }
void SheZhiFrm::Check2_Click() { Command1.setEnabled(true); }
void SheZhiFrm::Check3_Click() { Command1.setEnabled(true); }

void SheZhiFrm::Check4_Click() {
  Command1.setEnabled(true);
  if (Check4.checked()) setBox(Check5, false);
}

void SheZhiFrm::Check5_Click() {
  Command1.setEnabled(true);
  if (Check5.checked()) {
    setBox(Check4, false);
    setBox(Check6, false);
  }
}

void SheZhiFrm::Check6_Click() {
  Command1.setEnabled(true);
  if (Check6.checked()) setBox(Check5, false);
}

void SheZhiFrm::Text1_Change() { Command1.setEnabled(true); }
void SheZhiFrm::Text2_Change() { Command1.setEnabled(true); }

// --- Apply and Close

void SheZhiFrm::Command1_Click() {
  // Both boxes count, ticked or not; a number too large to hold is refused like one below 1.
  const std::optional<double> screensaverMinutes = LeadingNumber(Text1.text());
  const std::optional<double> monitorOffMinutes = LeadingNumber(Text2.text());
  if (!screensaverMinutes || *screensaverMinutes < 1 || !monitorOffMinutes || *monitorOffMinutes < 1) {
    ui::messageBox(this, "等待时间不能少于1分钟！", kNotice);
    return;
  }
  // The row first: when it cannot be written, nothing else changes and the edits stay to retry.
  bool autorunWasOn = false;
  if (!saveRecord(*screensaverMinutes, *monitorOffMinutes, autorunWasOn)) return;
  if (Form* main = owner()) {
    main->setWindowState(Check3.checked() ? ui::WindowState::Maximized : ui::WindowState::Normal);
    // The new state activates the main window, and may raise it over this dialog; the input
    // stays here.
    if (ui::Control* c = focused())
      c->setFocus();
    else
      setFocus();
  }
  const bool on = Check2.checked();
  if (const auto notice = WriteAutorun(system_, on, on && !autorunWasOn))
    ui::messageBox(this, notice->text, notice->title);
  Command1.setEnabled(false);
}

bool SheZhiFrm::saveRecord(double screensaverMinutes, double monitorOffMinutes, bool& autorunWasOn) {
  try {
    store::SettingsRow row(store_);
    autorunWasOn = row.read(store::field::自动运行);
    row.write(store::field::直接锁定, Check1.checked());
    row.write(store::field::全屏, Check3.checked());
    // Minutes are kept as stored while their box is clear.
    row.write(store::field::屏保, Check4.checked());
    if (Check4.checked()) row.write(store::field::屏保时间, screensaverMinutes);
    row.write(store::field::win屏保, Check5.checked());
    row.write(store::field::关闭显示, Check6.checked());
    if (Check6.checked()) row.write(store::field::关闭显示时间, monitorOffMinutes);
    row.write(store::field::自动运行, Check2.checked());
    row.commit();
    return true;
  } catch (const store::StoreError& e) {
    ui::messageBox(this, "运行参数未能保存，设置文件保持原样：\n" + storeFile() + "\n" + store::ProblemReason(e), kWarning);
    return false;
  }
}

void SheZhiFrm::Command2_Click() { close(); }

}  // namespace settings
