// frmAbout's events: the links, the system-information button, and its registry look-up.
#include "app/about_box.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "version.h"

namespace app {

namespace {

constexpr std::uint32_t kValueBufferSize = 1024;

constexpr char kMsinfoKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr char kSharedToolsKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
constexpr char kMsinfoProgram[] = "\\MSINFO32.EXE";

ui::FormDesign aboutDesign() {
  return {
      .caption = "关于",
      .width = 5730,
      .height = 3945,
      .clientSize = true,
      .border = ui::Border::FixedDialog,
      .showInTaskbar = false,
      .startPosition = ui::StartPosition::CenterOwner,
      .icon = ui::Image{IDI_VELMORA, ui::Image::Kind::Icon},
  };
}

// Hexadecimal digits of a number value's bytes, the last (most significant) first.
std::string hexDigits(const std::vector<std::uint8_t>& bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
    const std::uint8_t b = *it;
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

}  // namespace

frmAbout::frmAbout(platform::System& system) : ui::TopmostForm(aboutDesign(), system) {
  cmdOK.Click = [this] { cmdOK_Click(); };
  cmdSysInfo.Click = [this] { cmdSysInfo_Click(); };
  lblDescription.Click = [this] { lblDescription_Click(); };
  Label2.Click = [this] { Label2_Click(); };
}

void frmAbout::onLoad() {
  setCaption(std::string("关于 ") + velmora::kAppTitle);
  lblVersion.setText(std::string("版本 ") + velmora::kVersionText);
}

void frmAbout::cmdOK_Click() { close(); }
void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }

void frmAbout::lblDescription_Click() {
  openLink(studio::kWebAddress, std::string("无法打开浏览器，请手动访问 ") + studio::kWebAddress);
}

void frmAbout::Label2_Click() {
  openLink(std::string("mailto:") + studio::kMailAddress,
           std::string("无法新建邮件，请直接写信至 ") + studio::kMailAddress);
}

void frmAbout::openLink(const std::string& target, const std::string& failure) {
  if (!system_.openDocument(target)) ui::messageBox(this, failure, "警告！");
}

void frmAbout::StartSysInfo() {
  const std::string path = sysInfoPath();
  if (path.empty() || !system_.startProgram(path)) ui::messageBox(this, "此时系统信息不可用", velmora::kAppTitle);
}

std::string frmAbout::sysInfoPath() {
  std::string path;
  // A PATH value names the program itself, and is taken as it stands: a wrong one is not
  // corrected from the shared-tools folder.
  if (GetKeyValue(platform::RegRoot::LocalMachine, kMsinfoKey, "PATH", path)) return path;
  if (!GetKeyValue(platform::RegRoot::LocalMachine, kSharedToolsKey, "MSINFO", path)) return {};
  path += kMsinfoProgram;
  return system_.findNormalFile(path).empty() ? std::string{} : path;
}

bool frmAbout::GetKeyValue(platform::RegRoot KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                           std::string& KeyVal) {
  platform::RegKey key = 0;
  const bool read = [&] {
    // Reading is all the box does with these keys. Asking for more (set value, create sub-key)
    // is refused under HKEY_LOCAL_MACHINE to anyone not running as administrator.
    if (system_.regOpenKeyEx(KeyRoot, KeyName, platform::kKeyQueryValue, &key) != 0) {
      key = 0;
      return false;
    }
    std::vector<std::uint8_t> buffer(kValueBufferSize, 0);
    std::uint32_t type = 0;
    std::uint32_t size = kValueBufferSize;
    if (system_.regQueryValueEx(key, SubKeyRef, &type, buffer, &size) != 0) return false;
    // Text may be stored with or without its terminating zero; the rule is applied to bytes, so
    // that a double-byte text loses its zero as well. The bytes are text in the ANSI code page.
    std::vector<std::uint8_t> data(buffer.begin(), buffer.begin() + std::min<std::size_t>(size, buffer.size()));
    if (!data.empty() && data.back() == 0) data.pop_back();
    if (type == platform::kRegSz)
      KeyVal = system_.fromAnsi(data);
    else if (type == platform::kRegDword)
      KeyVal = "&h" + KeyVal + hexDigits(data);
    return true;
  }();
  if (!read) KeyVal.clear();
  system_.regCloseKey(key);
  return read;
}

}  // namespace app
