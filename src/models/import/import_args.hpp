// Argument records of the import commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// check_import_profile_columns: the import profile and the column headers of
// the file about to be imported; both required.
struct ProfileColumnsArgs {
    std::int64_t id = 0;
    std::vector<std::string> headers;
};
QV_JSON_RECORD_DECLARE(ProfileColumnsArgs);

}  // namespace qv::models
