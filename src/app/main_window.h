// Form2, the main window: start-up, the menu and the three picture buttons.
#pragma once

#include <optional>
#include <string>

#include "app/about_box.h"
#include "lock/change_password.h"
#include "lock/handover.h"
#include "lock/lock_window.h"
#include "platform/system.h"
#include "resources/resource_ids.h"
#include "settings/run_parameters.h"
#include "store/settings_store.h"
#include "ui/controls.h"
#include "ui/topmost_form.h"

namespace app {

class Form2 : public ui::TopmostForm {
 public:
  Form2(platform::System& system, store::SettingsStore& store);
  // Before it is shown: this Velmora was started by the guardian of a lock whose locker ended
  // without the password, and goes straight into that lock (lock/guardian.h).
  void takeOverLock(const lock::Handover& handover) { handedOver_ = handover; }

 private:
  void onLoad() override;
  void onMouseMove(float x, float y) override;
  bool onQueryUnload(ui::CloseReason reason) override;

  void Image3_MouseMove();
  void Image5_MouseMove();
  void Image7_MouseMove();
  void Image4_Click();
  void Image6_Click();
  void Image8_Click();

  void Lock_Click();
  void Modify_Click();
  void Exit_Click();
  void Parameter_Click();
  void NewVer_Click();
  void About_Click();

  // Connects to stop.sys and takes the window state (全屏) and whether to lock at once (直接锁定)
  // from it: the message that tells why the program cannot go on, or nothing.
  std::optional<std::string> openStore(bool& lockNow);
  void showLockWindow();
  void showChangePassword();
  void showRunParameters();
  void showAbout();

  store::SettingsStore& store_;
  lock::Form1 lockWindow_{system_, store_};
  lock::Form3 changePassword_{system_, store_};
  settings::SheZhiFrm runParameters_{system_, store_};
  frmAbout about_{system_};
  std::optional<lock::Handover> handedOver_;

  ui::Picture Image1{this, {840, 240, 3000, 645}, {IDB_BANNER}, {.name = "Image1"}};
  ui::Picture Image2{this, {120, 360, 480, 480}, {IDB_ICON32}, {.name = "Image2"}};
  ui::Line Line1{this, 0, 1080, 4320, 1080, std::nullopt};
  ui::Line Line2{this, 0, 1090, 4320, 1090, ui::rgb(255, 255, 255)};
  ui::Picture Image7{this, {360, 1320, 900, 900}, {IDB_TILE_PASSWORD}, {.name = "Image7"}};
  ui::Picture Image8{this, {360, 1320, 900, 900}, {IDB_TILE_PASSWORD_HOT},
                     {.cursor = ui::Cursor::Hand, .visible = false, .name = "Image8"}};
  ui::Picture Image5{this, {1680, 1320, 900, 900}, {IDB_TILE_PARAMS}, {.name = "Image5"}};
  ui::Picture Image6{this, {1680, 1320, 900, 900}, {IDB_TILE_PARAMS_HOT},
                     {.cursor = ui::Cursor::Hand, .visible = false, .name = "Image6"}};
  ui::Picture Image3{this, {3000, 1320, 900, 900}, {IDB_TILE_LOCK}, {.name = "Image3"}};
  ui::Picture Image4{this, {3000, 1320, 900, 900}, {IDB_TILE_LOCK_HOT},
                     {.cursor = ui::Cursor::Hand, .visible = false, .name = "Image4"}};

  ui::Menu Operate{this, "操作(&O)"};
  ui::MenuItem Lock{&Operate, "立即加锁(&L)", {.ctrl = true, .keyCode = 'L'}};
  ui::MenuItem Modify{&Operate, "更改密码(&M)"};
  ui::MenuItem Fenge1{&Operate, "-"};
  ui::MenuItem Exit{&Operate, "退出(&E)"};
  ui::Menu Setting{this, "设置(&S)"};
  ui::MenuItem Parameter{&Setting, "运行参数(&P)"};
  ui::Menu Help{this, "帮助(&H)"};
  ui::MenuItem NewVer{&Help, "检测新版(&N)"};
  ui::MenuItem Fenge2{&Help, "-"};
  ui::MenuItem About{&Help, "关于我们(&A)"};
};

}  // namespace app
