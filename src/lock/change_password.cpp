#include "lock/change_password.h"

namespace lock {

Form3::Form3(platform::System& system, store::SettingsStore& store)
    : ui::Form({.caption = "更改密码", .width = 4680, .height = 2940, .clientSize = true}),
      system_(system),
      store_(store) {}

}  // namespace lock
