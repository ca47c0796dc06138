// The statements of the recorded tax payments (`tax_payments`). Each takes
// the connection lock for its statement and joins a caller's transaction;
// failures are the database error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "models/payroll/withholdings.hpp"
#include "models/payroll_tax/payroll_tax_settings.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

// The row's tax_type of a payment: the kind, then ":{state}" or
// ":{local tax id}" when it names whom it was paid to.
std::string stored_tax_type(const models::TaxPayment& p);

// The payments of the filter, newest payment date first: `tax_type` the kind
// (its payments naming a state or a local tax included),
// `year` that of `period_start`, paged only when `page` or `per_page` is
// given (50 a page by default).
Result<std::vector<models::TaxPayment>> find_tax_payments(db::Database& db, const models::TaxPaymentFilter& filter);

// Inserts the row without its posting links (`id`, `bank_account_id`,
// `journal_entry_id` and `created_at` of `p` are not used); the new id.
Result<std::int64_t> insert_tax_payment_row(db::Database& db, const models::TaxPayment& p);

// Stores the bank account and the entry a payment was posted with.
Status link_tax_payment_posting(db::Database& db, std::int64_t id, std::int64_t bank_account_id,
                                std::int64_t journal_entry_id);

// Deletes the row; an id without a row changes nothing.
Status delete_tax_payment_row(db::Database& db, std::int64_t id);

}  // namespace qv::repo
