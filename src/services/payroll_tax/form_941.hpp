// The figures of the employer's quarterly federal return (Form 941) from the
// processed payroll of the quarter, with the monthly liabilities and, for a
// semiweekly depositor, Schedule B by day. Reads only. Dollars; "rounded" is
// to cents, halves away from zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/tax_liability.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// Validation "Quarter must be 1–4" outside 1..4.
Status check_quarter(std::int32_t quarter);

// The first and last day of the quarter ("2026-04-01", "2026-06-30");
// a quarter outside 1..3 gives the fourth.
std::pair<std::string, std::string> quarter_dates(std::int32_t year, std::int32_t quarter);

// The position of the largest value, the last of equal largest ones; 0 for
// an empty list.
std::size_t index_of_largest(const std::vector<double>& values);

// The quarter's liabilities by day (3 months x 31 days, rounded) from the
// processed runs' pay dates; the latest pay date takes the difference to
// `total_after` so that the days add up to it. A failed read fails the call.
Result<models::ScheduleBEntry> compute_schedule_b(db::Database& db, std::int32_t year, std::int32_t quarter,
                                                  double total_after);

// Every figure of the quarter's return, read in one transaction; a failed
// read of any of them fails the call with its error (never a return built
// from zeros). A year outside the tax tables' years ("Year must be from 2000
// to 2100, ...", util/field_checks) and a quarter outside 1..4 are refused, in
// that order, before anything is read.
Result<models::Form941Figures> compute_form_941(db::Database& db, std::int32_t year, std::int32_t quarter);

}  // namespace qv::payroll_tax
