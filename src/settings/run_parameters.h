// SheZhiFrm, the run-parameters dialog.
#pragma once

#include "platform/system.h"
#include "store/settings_store.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace settings {

class SheZhiFrm : public ui::Form {
 public:
  SheZhiFrm(platform::System& system, store::SettingsStore& store);

 private:
  platform::System& system_;
  store::SettingsStore& store_;
};

}  // namespace settings
