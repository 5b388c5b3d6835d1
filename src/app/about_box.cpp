#include "app/about_box.h"

namespace app {

frmAbout::frmAbout(platform::System& system)
    : ui::Form({.caption = "关于 Velmora", .width = 5730, .height = 3945, .clientSize = true}), system_(system) {}

}  // namespace app
