// Sums over recorded tax payments and the opening-balance count that the
// employer returns read. Each takes the connection lock for its statement and
// joins a caller's transaction.
#pragma once

#include <cstdint>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

// The unrounded sum of `amount` of the payments of `tax_type` whose covered
// day (`period_end`, or `payment_date` when the period end is NULL or empty)
// lies between the two days, both included (compared as text); 0 when none.
Result<double> sum_tax_payments(db::Database& db, std::string_view tax_type, std::string_view first_day,
                                std::string_view last_day);

// prior_payroll rows of the tax year.
Result<std::int64_t> count_prior_payroll_rows(db::Database& db, std::int32_t tax_year);

}  // namespace qv::repo
