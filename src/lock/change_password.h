// Form3, the change-password dialog.
#pragma once

#include "platform/system.h"
#include "store/settings_store.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace lock {

class Form3 : public ui::Form {
 public:
  Form3(platform::System& system, store::SettingsStore& store);

 private:
  platform::System& system_;
  store::SettingsStore& store_;
};

}  // namespace lock
