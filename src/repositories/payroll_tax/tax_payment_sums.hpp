// Sums over recorded tax payments and the opening-balance count that the
// employer returns read. Each takes the connection lock for its statement and
// joins a caller's transaction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The same sum for a kind whose payments may name whom they were paid to
// (stored "{kind}:{whom}", as "state_withholding:KY" or "local_tax:7"), per
// whom: "" for the payments naming no one. By whom, in text order.
struct PaymentSumOf {
    std::string whom;
    double amount = 0.0;
};
Result<std::vector<PaymentSumOf>> sum_tax_payments_by_whom(db::Database& db, std::string_view kind,
                                                            std::string_view first_day, std::string_view last_day);

// prior_payroll rows of the tax year.
Result<std::int64_t> count_prior_payroll_rows(db::Database& db, std::int32_t tax_year);

}  // namespace qv::repo
