#pragma once

#include <string>

namespace qv {

// A random (version 4) UUID, lower-case hyphenated, 36 characters.
std::string new_uuid_v4();

}  // namespace qv
