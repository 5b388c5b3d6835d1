// frmAbout, the about box.
#pragma once

#include "platform/system.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace app {

class frmAbout : public ui::Form {
 public:
  explicit frmAbout(platform::System& system);

 private:
  platform::System& system_;
};

}  // namespace app
