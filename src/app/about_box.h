// frmAbout, the about box: banner, version, the studio's contact data with a web and a mail
// link, a short legal warning, and a button that starts the system-information program.
#pragma once

#include <string>

#include "platform/system.h"
#include "resources/resource_ids.h"
#include "ui/controls.h"
#include "ui/topmost_form.h"

namespace app {

// The studio's contact data, shown in the box and used by its two links.
namespace studio {
inline constexpr char kWebAddress[] = "https://velmora.example/";
inline constexpr char kMailAddress[] = "studio@velmora.example";
inline constexpr char kCredit[] = "作者：Velmora 工作室  velmora.example";
inline constexpr char kMailAndMessaging[] = "信箱：studio@velmora.example  QQ：000000";
inline constexpr char kTelephones[] = "电话：010-0000-0000  010-0000-0001";
inline constexpr char kPostalAddress[] = "地址：示例市示例区示例路 1 号\r\nVelmora 工作室  邮编：000000";
}  // namespace studio

class frmAbout : public ui::TopmostForm {
 public:
  explicit frmAbout(platform::System& system);

  // Reads one registry value as text into KeyVal. A text value replaces KeyVal, a number is
  // appended to it in hexadecimal after "&h", any other type leaves it as it was. False, with
  // KeyVal empty, when the key or the value cannot be read.
  bool GetKeyValue(platform::RegRoot KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                   std::string& KeyVal);

 private:
  void onLoad() override;

  void cmdOK_Click();
  void cmdSysInfo_Click();
  void lblDescription_Click();
  void Label2_Click();

  void StartSysInfo();
  // The system-information program's full path, or empty when the registry names none that exists.
  std::string sysInfoPath();
  // Hands a web or mailto: address to the shell; `failure` is told when nothing opens it.
  void openLink(const std::string& target, const std::string& failure);


  // A picture box sized to its 32 x 32 icon: the icon inside the box's sunken edge.
  ui::Picture picIcon{this, {240, 240, 540, 540}, {IDI_VELMORA, ui::Image::Kind::Icon},
                      {.name = "picIcon", .border = true}};
  ui::Picture Image1{this, {1440, 0, 3000, 645}, {IDB_BANNER}, {.name = "Image1"}};
  ui::Label Label3{this, {4680, 360, 735, 255}, "2006.3", {.color = ui::rgb(0, 0, 255), .name = "Label3"}};
  ui::Label lblVersion{this, {1050, 720, 3885, 225}, "", {.name = "lblVersion"}};
  ui::Label lblDescription{this, {1080, 1125, 4125, 210}, studio::kCredit,
                           {.color = ui::rgb(0, 0, 255), .cursor = ui::Cursor::Hand, .name = "lblDescription",
                            .tooltip = std::string("点击进入") + studio::kWebAddress}};
  ui::Label Label2{this, {1080, 1440, 4005, 210}, studio::kMailAndMessaging,
                   {.color = ui::rgb(0, 0, 0), .cursor = ui::Cursor::Hand, .name = "Label2", .tooltip = "点击给作者发信"}};
  ui::Label Label1{this, {1080, 1800, 3645, 210}, studio::kTelephones, {.color = ui::rgb(0, 0, 255), .name = "Label1"}};
  ui::Label Label4{this, {1080, 2160, 3885, 450}, studio::kPostalAddress, {.color = ui::rgb(0, 0, 0), .name = "Label4"}};
  // An etched separator: the grey line drawn over the top row of the white one.
  ui::Line Line1[2]{{this, 0, 2880, 5549, 2880, ui::rgb(255, 255, 255), 2},
                    {this, -30, 2880, 5534, 2880, ui::rgb(128, 128, 128)}};
  ui::Button cmdOK{this, {4005, 2985, 1500, 345}, "确定", ui::ButtonRole::DefaultAndCancel, {.name = "cmdOK"}};
  ui::Label lblDisclaimer{this, {120, 3120, 510, 225}, "警告: ", {.color = ui::rgb(255, 0, 0), .name = "lblDisclaimer"}};
  ui::Label Label5{this, {720, 3120, 1965, 330}, "本软件受版权法保护，", {.color = ui::rgb(0, 0, 0), .name = "Label5"}};
  ui::Label Label6{this, {720, 3480, 1965, 210}, "未经许可不得复制。", {.color = ui::rgb(0, 0, 0), .name = "Label6"}};
  ui::Button cmdSysInfo{this, {4020, 3435, 1485, 345}, "系统信息(&S)...", ui::ButtonRole::Normal, {.name = "cmdSysInfo"}};
};

}  // namespace app
