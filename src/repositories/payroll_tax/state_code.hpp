// The two-letter state code as the payroll tax stores keep it: trimmed and
// upper-cased, so that the paycheck lookups always find what was saved.
#pragma once

#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::repo {

// The refusal text of a code that is not two letters.
inline constexpr std::string_view kChooseStateMessage = "Choose the state (two letters, e.g. TX).";

// `code` trimmed of blanks with ASCII a-z upper-cased. Never fails (lookups).
std::string normalized_state_code(std::string_view code);

// normalized_state_code, then one of the 50 states or DC (us_state_code),
// else the validation error kChooseStateMessage (" t x", "T1", "TXX", "ZZ"
// are refused).
Result<std::string> checked_state_code(std::string_view code);

}  // namespace qv::repo
