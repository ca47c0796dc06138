// The one date module. Civil dates are "%Y-%m-%d" text; "local" means the
// system time zone (TZ / /etc/localtime).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::dates {

// Local wall-clock time now as "%Y-%m-%dT%H:%M:%S" (no zone), e.g. 2026-01-31T14:05:09.
std::string local_timestamp_now();
// Local date today as "%Y-%m-%d".
std::string local_today();
// Local time now formatted with a strftime pattern.
std::string local_now_formatted(const char* pattern);

}  // namespace qv::dates
