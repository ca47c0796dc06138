// Argument records of the LAN host's currency commands. Codes and dates are
// read as given; the services upper-case and check them.
#pragma once

#include <string>

#include "json/declare.hpp"

namespace qv::models {

// get_currency_by_code.
struct CodeArgs {
    std::string code;  // required
};
QV_JSON_RECORD_DECLARE(CodeArgs);

// get_exchange_rate_for_date: the rate from one currency to another in force
// on a civil date ("%Y-%m-%d").
struct RateForDateArgs {
    std::string from_code;  // required
    std::string to_code;    // required
    std::string date;       // required
};
QV_JSON_RECORD_DECLARE(RateForDateArgs);

}  // namespace qv::models
