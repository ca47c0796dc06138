// Paying a sales tax filing: the service behind mark_sales_tax_filing_paid
// (the front end's and the LAN host's).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::sales_tax {

// Marks filing `filing_id` paid on `payment_date` with `amount`, in this
// order: validate_tax_payment (date, amount; the amount is rounded to cents);
// then, in one transaction, the filing's status, jurisdiction name and period
// (NotFound "That sales tax filing no longer exists." when gone; BusinessRule
// "This filing is already marked paid." when paid) and
// record_sales_tax_filing_payment (the posting when a bank account is given,
// then the status). The status is read inside the transaction, so of two
// payments started together one posts and the other is refused. A failure
// leaves neither an entry nor a changed filing.
Status record_filing_payment(db::Database& db, std::int64_t filing_id, std::optional<std::int64_t> bank_account_id,
                             std::string_view payment_date, double amount);

}  // namespace qv::sales_tax
