// Form2's events: start-up, the tiles, the menu, and what may close it.
#include "app/main_window.h"

#include <utility>

#include "store/problem_text.h"
#include "store/settings_row.h"
#include "version.h"

namespace app {

namespace {

ui::FormDesign mainDesign() {
  return {
      .caption = velmora::kAppTitle,
      .width = 4290,
      .height = 2520,
      .clientSize = true,
      .border = ui::Border::FixedSingle,
      .backColor = ui::rgb(255, 192, 192),
      .icon = ui::Image{IDI_VELMORA, ui::Image::Kind::Icon},
  };
}

}  // namespace

Form2::Form2(platform::System& system, store::SettingsStore& store)
    : ui::TopmostForm(mainDesign(), system), store_(store) {
  Image3.MouseMove = [this](float, float) { Image3_MouseMove(); };
  Image5.MouseMove = [this](float, float) { Image5_MouseMove(); };
  Image7.MouseMove = [this](float, float) { Image7_MouseMove(); };
  Image4.Click = [this] { Image4_Click(); };
  Image6.Click = [this] { Image6_Click(); };
  Image8.Click = [this] { Image8_Click(); };
  Lock.Click = [this] { Lock_Click(); };
  Modify.Click = [this] { Modify_Click(); };
  Exit.Click = [this] { Exit_Click(); };
  Parameter.Click = [this] { Parameter_Click(); };
  NewVer.Click = [this] { NewVer_Click(); };
  About.Click = [this] { About_Click(); };
}

void Form2::onLoad() {
  bool lockNow = false;
  const std::optional<std::string> problem = openStore(lockNow);
  if (handedOver_) {
    // Started again by the guardian of a lock: the main window behind the lock, as a start-up lock
    // shows it. The lock needs nothing from stop.sys, so a file made unreadable meanwhile cannot
    // keep it from opening; what the file says is told once the lock has ended.
    const lock::Handover handover = *std::exchange(handedOver_, std::nullopt);
    show();
    lockWindow_.takeOver(*this, handover);
  } else if (lockNow && !problem) {
    show();
    showLockWindow();
  }
  if (problem) {
    ui::messageBox(this, *problem, "警告！");
    close();
    return;
  }
  setCaption(velmora::kVersionCaption);
}

std::optional<std::string> Form2::openStore(bool& lockNow) {
  const std::string folder = system_.executableFolder();
  const std::string file = store::SettingsFileName(folder);
  if (!system_.fileExists(file)) return "程序运行所需文件丢失，请重新安装！";
  try {
    store_.Connect(folder);
    store::SettingsRow row(store_);
    if (row.read(store::field::全屏)) setWindowState(ui::WindowState::Maximized);
    lockNow = row.read(store::field::直接锁定);
  } catch (const store::StoreError& e) {
    return "设置文件无法使用：\n" + file + "\n" + store::ProblemReason(e);
  }
  return std::nullopt;
}

bool Form2::onQueryUnload(ui::CloseReason reason) {
  // The end of the session ends a lock too, before this window closes. Nothing else closes the
  // owner of a lock.
  if (reason == ui::CloseReason::SessionEnd) {
    if (lockWindow_.isLoaded()) lockWindow_.raiseCloseRequest(reason);
    return true;
  }
  return !lockWindow_.isLocked();
}

// The background takes every tile back down; the lines belong to the background.
void Form2::onMouseMove(float, float) {
  Image3.setVisible(true);
  Image5.setVisible(true);
  Image7.setVisible(true);
  Image4.setVisible(false);
  Image6.setVisible(false);
  Image8.setVisible(false);
}

void Form2::Image3_MouseMove() {
  Image3.setVisible(false);
  Image4.setVisible(true);
}

void Form2::Image5_MouseMove() {
  Image5.setVisible(false);
  Image6.setVisible(true);
}

void Form2::Image7_MouseMove() {
  Image7.setVisible(false);
  Image8.setVisible(true);
}

void Form2::Image4_Click() {
  showLockWindow();
  Image4.setVisible(false);
  Image3.setVisible(true);
}

void Form2::Image6_Click() { showRunParameters(); }
void Form2::Image8_Click() { showChangePassword(); }
void Form2::Lock_Click() { showLockWindow(); }
void Form2::Modify_Click() { showChangePassword(); }
void Form2::Exit_Click() { close(); }
void Form2::Parameter_Click() { showRunParameters(); }
void Form2::NewVer_Click() { system_.openDocument(velmora::kProductPage); }
void Form2::About_Click() { showAbout(); }

void Form2::showLockWindow() { lockWindow_.lock(*this); }
void Form2::showChangePassword() { changePassword_.showModal(*this); }
void Form2::showRunParameters() { runParameters_.showModal(*this); }
void Form2::showAbout() { about_.showModal(*this); }

}  // namespace app
