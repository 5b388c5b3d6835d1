// Shared set-up for window tests: the headless backend on a virtual clock, the recording fake
// system, and a real stop.sys in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "fake_system.h"
#include "store/settings_store.h"
#include "ui/controls.h"
#include "ui/headless/headless_backend.h"

namespace test {

// A stand-in for the main window, for dialogs opened on their own: it owns them and is repainted.
class OwnerForm : public ui::Form {
 public:
  OwnerForm() : ui::Form({.caption = "owner", .width = 4290, .height = 2520, .clientSize = true}) {}
};

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    ui::setBackend(&ui_);
    system_.monitorsNow = [this] {
      std::vector<platform::Monitor> all;
      for (const auto& m : ui_.monitors()) all.push_back({pixelRect(m.area), pixelRect(m.work), m.dpi.x});
      return all;
    };
    folder_ = std::filesystem::temp_directory_path() /
              ("velmora-test-" + std::to_string(std::random_device{}()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(folder_);
    system_.folder = folder_.string();
    store::CreateFreshStore(storePath());
    system_.files.insert(storePath());
  }
  ~WindowTest() override {
    ui::setBackend(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  static platform::Rect pixelRect(const ui::PixelRect& r) {
    return {r.left, r.top, r.left + r.width, r.top + r.height};
  }

  std::string storePath() const { return store::SettingsFileName(folder_.string()); }

  // Sets fields in stop.sys through a connection of the test's own.
  void setStored(std::initializer_list<std::pair<const char*, store::Value>> fields) {
    store::SettingsStore s;
    s.Connect(folder_.string());
    store::RowScope row(s);
    for (const auto& [name, value] : fields) s.WriteField(name, value);
    s.CommitRow();
  }
  store::Value stored(const char* field) {
    store::SettingsStore s;
    s.Connect(folder_.string());
    store::RowScope row(s);
    return s.ReadField(field);
  }
  std::string fileBytes() const {
    std::ifstream in(storePath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Shows `dialog` modally over `owner` and runs `steps` in its loop; whatever the steps leave
  // open is closed by the close box.
  void whileShown(ui::Form& dialog, ui::Form& owner, std::function<void()> steps) {
    ui_.then([this, &dialog, steps = std::move(steps)] {
      steps();
      if (dialog.isLoaded()) ui_.requestClose(dialog);
    });
    dialog.showModal(owner);
  }

  // Controls are found by their design name, menu items by caption, as a user would find them.
  template <typename T = ui::Control>
  static T& control(ui::Form& form, const std::string& name) {
    for (ui::Control* c : form.controls())
      if (c->style().name == name) return dynamic_cast<T&>(*c);
    throw std::runtime_error("no control " + name);
  }
  static ui::MenuItem& menuItem(ui::Form& form, const std::string& caption) {
    for (ui::Menu* m : form.menus())
      for (ui::MenuItem* item : m->items())
        if (item->caption() == caption) return *item;
    throw std::runtime_error("no menu item " + caption);
  }

  ui::headless::HeadlessBackend ui_;
  FakeSystem system_{[this] { return ui_.nowMs(); }};
  store::SettingsStore store_;
  std::filesystem::path folder_;
  static inline int counter_ = 0;
};

}  // namespace test
