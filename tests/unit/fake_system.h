// A recording stand-in for the system calls: every call is logged as text (with its
// arguments) and the state a test needs to read back (files, registry, clip, flags) is kept.
#pragma once

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system.h"

namespace test {

class FakeSystem : public platform::System {
 public:
  // The clock follows the test's virtual clock (milliseconds), from a fixed local time.
  explicit FakeSystem(std::function<std::int64_t()> nowMs = [] { return std::int64_t{0}; }) : nowMs_(std::move(nowMs)) {}

  std::vector<std::string> calls;
  std::set<std::string> files;
  std::string folder = "C:\\Velmora";
  platform::LocalTime timeOrigin = 63'900'000'000;  // an ordinary day
  platform::LocalTime clockOffset = 0;              // set the clock back or forward
  std::vector<double> randoms;                      // handed out in turn, then 0.5
  // Keys by "<root number>\\<path>", values by name: type and data (REG_SZ data as the program
  // hands it over, UTF-8 with its zero).
  std::map<std::string, std::map<std::string, std::pair<std::uint32_t, std::vector<std::uint8_t>>>> registry;
  // What a write under a root returns (setting or deleting a value, creating a missing key), e.g.
  // 5 under HKEY_LOCAL_MACHINE for a program that is not elevated. An existing key still opens.
  std::map<platform::RegRoot, long> writeResults;
  std::string profile = "C:\\Users\\user";
  std::vector<std::string> opened;

  // Calls whose text starts with `prefix`.
  std::vector<std::string> callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }

  bool setWindowPos(platform::WindowHandle, std::intptr_t insertAfter, int x, int y, int cx, int cy,
                    unsigned flags) override {
    log("SetWindowPos(" + join({insertAfter, x, y, cx, cy, static_cast<long long>(flags)}) + ")");
    if (insertAfter == platform::kHwndTopmost) covered = false;
    return true;
  }
  // A window of another program above the given one, until something raises it.
  bool covered = false;
  bool isCovered(platform::WindowHandle) override { return covered; }
  // Minimised or hidden by another program, until something restores it.
  bool outOfSight = false;
  bool isOutOfSight(platform::WindowHandle) override { return outOfSight; }
  bool showWindow(platform::WindowHandle, int command) override {
    log("ShowWindow(" + std::to_string(command) + ")");
    if (command == platform::kSwRestore) outOfSight = false;
    return true;
  }
  bool clipCursor(const platform::Rect* r) override {
    log(r ? "ClipCursor(" + join({r->left, r->top, r->right, r->bottom}) + ")" : "ClipCursor(NULL)");
    return true;
  }
  bool setCursorPos(int x, int y) override {
    log("SetCursorPos(" + join({x, y}) + ")");
    return true;
  }
  void mouseEvent(unsigned flags, int dx, int dy, unsigned data, std::uintptr_t extra) override {
    log("mouse_event(" + join({flags, dx, dy, data, static_cast<long long>(extra)}) + ")");
  }
  int systemParametersInfo(unsigned action, unsigned ui, std::uintptr_t pv, unsigned winIni) override {
    log("SystemParametersInfo(" + join({action, static_cast<int>(ui), static_cast<long long>(pv), winIni}) + ")");
    return 1;
  }
  int showCursor(bool show) override {
    cursorCount += show ? 1 : -1;
    log(show ? "ShowCursor(TRUE)" : "ShowCursor(FALSE)");
    return cursorCount;
  }
  std::intptr_t sendMessage(platform::WindowHandle, unsigned msg, std::uintptr_t wp, std::intptr_t lp) override {
    log("SendMessage(" + join({msg, static_cast<long long>(wp), static_cast<long long>(lp)}) + ")");
    return 0;
  }

  // The monitors now (WindowTest takes them from its headless backend); each enumeration is logged.
  std::function<std::vector<platform::Monitor>()> monitorsNow = [] {
    return std::vector<platform::Monitor>{{{0, 0, 1024, 768}, {0, 0, 1024, 768}, 96}};
  };
  int monitorCount() override { return static_cast<int>(monitorsNow().size()); }
  platform::Rect virtualScreen() override {
    const auto all = monitorsNow();
    platform::Rect v = all.empty() ? platform::Rect{} : all.front().rect;
    for (const auto& m : all)
      v = {std::min(v.left, m.rect.left), std::min(v.top, m.rect.top), std::max(v.right, m.rect.right),
           std::max(v.bottom, m.rect.bottom)};
    return v;
  }
  std::vector<platform::Monitor> monitors() override {
    log("EnumDisplayMonitors");
    return monitorsNow();
  }

  platform::WindowHandle foregroundTaken{};  // the window of the last SetForegroundWindow
  bool setForegroundWindow(platform::WindowHandle window) override {
    log("SetForegroundWindow");
    foregroundTaken = window;
    return true;
  }

  // The keyboard hold: whether it can be installed, and a key the hook swallowed on its way to
  // another program's window.
  bool holdKeyboardResult = true;
  bool keyboardHeld() const { return static_cast<bool>(takeForeground_); }
  void keyToAnotherProgram() {
    if (takeForeground_) takeForeground_();
  }
  bool holdKeyboard(std::function<void()> takeForeground) override {
    log("HoldKeyboard");
    if (holdKeyboardResult) takeForeground_ = std::move(takeForeground);
    return holdKeyboardResult;
  }
  void releaseKeyboard() override {
    log("ReleaseKeyboard");
    takeForeground_ = nullptr;
  }
  void renewKeyboardHold() override { log("RenewKeyboardHold"); }

  // The accessibility features' flags by feature; a missing one cannot be read.
  std::map<platform::AccessibilityFeature, std::uint32_t> accessibility;
  std::optional<std::uint32_t> accessibilityFlags(platform::AccessibilityFeature feature) override {
    auto it = accessibility.find(feature);
    if (it == accessibility.end()) return std::nullopt;
    return it->second;
  }
  bool setAccessibilityFlags(platform::AccessibilityFeature feature, std::uint32_t flags) override {
    static constexpr const char* kNames[] = {"StickyKeys", "FilterKeys", "ToggleKeys", "MouseKeys", "HighContrast"};
    log(std::string("SetAccessibilityFlags(") + kNames[static_cast<int>(feature)] + "," + std::to_string(flags) + ")");
    accessibility[feature] = flags;
    return true;
  }

  // The lock's record as last opened, and whether a guardian runs (a test ends it from outside).
  std::optional<std::vector<std::uint8_t>> lockRecord;
  bool guardian = false;
  bool startGuardianResult = true;
  bool openLockRecord(const std::vector<std::uint8_t>& state) override {
    log("OpenLockRecord");
    lockRecord = state;
    return true;
  }
  void recordLockWindow(platform::WindowHandle) override { log("RecordLockWindow"); }
  bool startGuardian() override {
    log("StartGuardian");
    guardian = startGuardianResult;
    return guardian;
  }
  bool guardianRunning() override { return guardian; }
  void standDownGuardian() override {
    log("StandDownGuardian");
    guardian = false;
  }

  long regCreateKey(platform::RegRoot root, const std::string& subKey, platform::RegKey* key) override {
    log("RegCreateKey(" + std::to_string(static_cast<std::uint32_t>(root)) + "," + subKey + ")");
    if (!registry.count(keyName(root, subKey)))
      if (const long refused = writeResult(root)) return refused;
    return openKey(root, subKey, key);
  }
  long regSetValueEx(platform::RegKey key, const std::string& name, std::uint32_t type,
                     const std::vector<std::uint8_t>& data) override {
    log("RegSetValueEx(" + name + "," + std::to_string(type) + "," + std::to_string(data.size()) + ")");
    if (const long refused = writeResult(keys_.at(key))) return refused;
    registry[keys_.at(key)][name] = {type, data};
    return 0;
  }
  long regDeleteValue(platform::RegKey key, const std::string& name) override {
    log("RegDeleteValue(" + name + ")");
    if (const long refused = writeResult(keys_.at(key))) return refused;
    return registry[keys_.at(key)].erase(name) ? 0 : platform::kErrorFileNotFound;
  }
  long regQueryText(platform::RegKey key, const std::string& name, std::string* text) override {
    log("RegQueryText(" + name + ")");
    auto k = keys_.find(key);
    if (k == keys_.end()) return 6;
    const auto& values = registry[k->second];
    auto v = values.find(name);
    if (v == values.end()) return platform::kErrorFileNotFound;
    if (v->second.first != platform::kRegSz) return 1630;  // ERROR_UNSUPPORTED_TYPE
    text->assign(v->second.second.begin(), v->second.second.end());
    while (!text->empty() && text->back() == '\0') text->pop_back();
    return 0;
  }
  // Code page 936, as a Chinese Windows has it.
  std::string fromAnsi(const std::vector<std::uint8_t>& bytes) override {
    iconv_t cd = iconv_open("UTF-8", "CP936");
    std::string in(bytes.begin(), bytes.end()), out(bytes.size() * 3 + 4, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t left = in.size(), room = out.size();
    const bool converted = iconv(cd, &from, &left, &to, &room) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!converted) throw std::invalid_argument("not code page 936: " + in);
    out.resize(out.size() - room);
    return out;
  }
  long regOpenKeyEx(platform::RegRoot root, const std::string& subKey, std::uint32_t access,
                    platform::RegKey* key) override {
    log("RegOpenKeyEx(" + std::to_string(static_cast<std::uint32_t>(root)) + "," + subKey + "," +
        std::to_string(access) + ")");
    *key = 0;
    if (!registry.count(keyName(root, subKey))) return platform::kErrorFileNotFound;
    if (access & platform::kKeySetValue)
      if (const long refused = writeResult(root)) return refused;
    return openKey(root, subKey, key);
  }
  long regQueryValueEx(platform::RegKey key, const std::string& name, std::uint32_t* type,
                       std::vector<std::uint8_t>& data, std::uint32_t* size) override {
    log("RegQueryValueEx(" + name + ")");
    auto k = keys_.find(key);
    if (k == keys_.end()) return 6;  // ERROR_INVALID_HANDLE
    auto& values = registry[k->second];
    auto v = values.find(name);
    if (v == values.end()) return 2;
    if (v->second.second.size() > *size) return 234;  // ERROR_MORE_DATA
    *type = v->second.first;
    data.assign(v->second.second.begin(), v->second.second.end());
    data.resize(*size);
    *size = static_cast<std::uint32_t>(v->second.second.size());
    return 0;
  }
  long regCloseKey(platform::RegKey key) override {
    log("RegCloseKey(" + std::to_string(key) + ")");
    return keys_.erase(key) ? 0 : 6;
  }

  bool fileExists(const std::string& path) override { return files.count(path) > 0; }
  std::string findNormalFile(const std::string& path) override {
    if (!files.count(path)) return {};
    return path.substr(path.find_last_of("\\/") + 1);
  }
  bool openDocument(const std::string& target) override {
    log("Open(" + target + ")");
    opened.push_back(target);
    return openResult;
  }
  bool startProgram(const std::string& path) override {
    log("Start(" + path + ")");
    return startResult;
  }
  std::string executableFolder() override { return folder; }
  std::string userProfileFolder() override { return profile; }

  platform::LocalTime now() override { return timeOrigin + clockOffset + nowMs_() / 1000; }
  double random() override {
    if (nextRandom_ < randoms.size()) return randoms[nextRandom_++];
    return 0.5;
  }
  void randomize() override { log("Randomize"); }

  // Keys opened or created and not closed yet.
  std::size_t openKeys() const { return keys_.size(); }

  int cursorCount = 0;
  bool openResult = true;
  bool startResult = true;

 private:
  static std::string join(std::initializer_list<long long> values) {
    std::string s;
    for (long long v : values) s += (s.empty() ? "" : ",") + std::to_string(v);
    return s;
  }
  static std::string keyName(platform::RegRoot root, const std::string& subKey) {
    return std::to_string(static_cast<std::uint32_t>(root)) + "\\" + subKey;
  }
  long writeResult(platform::RegRoot root) const {
    auto it = writeResults.find(root);
    return it == writeResults.end() ? 0 : it->second;
  }
  long writeResult(const std::string& key) const {
    for (const auto& [root, result] : writeResults)
      if (key.rfind(keyName(root, ""), 0) == 0) return result;
    return 0;
  }
  long openKey(platform::RegRoot root, const std::string& subKey, platform::RegKey* key) {
    *key = nextKey_++;
    keys_[*key] = keyName(root, subKey);
    registry[keys_[*key]];
    return 0;
  }
  void log(std::string s) { calls.push_back(std::move(s)); }

  std::function<std::int64_t()> nowMs_;
  std::function<void()> takeForeground_;
  std::size_t nextRandom_ = 0;
  platform::RegKey nextKey_ = 0x100;
  std::map<platform::RegKey, std::string> keys_;
};

}  // namespace test
