// What the user is told about a settings file that cannot be used: one short sentence per problem.
#pragma once

#include <string>

#include "settings_store.h"

namespace store {

std::string ProblemReason(const StoreError& error);

}  // namespace store
