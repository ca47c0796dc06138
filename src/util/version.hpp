// The program's release version, one text for every place that writes it: the
// accountant's files (app_version), the whole-company JSON export and the
// spreadsheet generator field, and the window shell's package description.
#pragma once

#include <string_view>

namespace qv::util {

inline constexpr std::string_view kAppVersion = "2.2.3";

}  // namespace qv::util
