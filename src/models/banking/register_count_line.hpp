// The figures of the register screen's count line for a query, whatever
// page of its matches is shown: how many lines match, what those not voided
// pay out and take in, and how many lines the account's register has.
#pragma once

#include <cstdint>

#include "json/declare.hpp"

namespace qv::models {

struct RegisterTotals;

struct RegisterCountLine {
    std::int64_t lines = 0;    // lines the query matches
    double payments = 0.0;     // dollars: the matches' payments, voided lines left out
    double deposits = 0.0;     // dollars: the same of their deposits
    std::int64_t entries = 0;  // every line of the account's register (drafts' left out)
};
QV_JSON_RECORD_DECLARE(RegisterCountLine);

// The count line of `totals` (cents) beside the register's `entries`.
RegisterCountLine register_count_line_of(const RegisterTotals& totals, std::int64_t entries);

}  // namespace qv::models
