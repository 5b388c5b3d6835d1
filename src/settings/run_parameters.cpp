#include "settings/run_parameters.h"

namespace settings {

SheZhiFrm::SheZhiFrm(platform::System& system, store::SettingsStore& store)
    : ui::Form({.caption = "运行参数设置", .width = 4800, .height = 3600, .clientSize = true}),
      system_(system),
      store_(store) {}

}  // namespace settings
