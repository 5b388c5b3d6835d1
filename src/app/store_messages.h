// What the user is told when the settings file cannot be used.
#pragma once

#include <string>

#include "store/settings_store.h"

namespace app {

std::string storeProblemMessage(const store::StoreError& error, const std::string& file);

}  // namespace app
