// The figures of a nonprofit's giving documents. A gift is a sales receipt
// not voided (dated receipt_date) or an invoice payment not voided (dated
// payment_date, the invoice's customer's). Reads only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct GivingDonor;
struct GivingStatement;
}  // namespace qv::models

namespace qv::sales {

// The donors who gave from `start` to `end` inclusive, largest total first,
// equal totals by listed name. The period must pass check_giving_period.
Result<std::vector<models::GivingDonor>> list_giving_donors(db::Database& db, std::string_view start,
                                                            std::string_view end);

// One donor's gifts in the period (by date, then id), with the name, e-mail
// and address of customer_address_lines and the total of the deductible parts
// rounded to cents (a receipt's goods or services given in return are not).
Result<models::GivingStatement> build_giving_statement(db::Database& db, std::int64_t customer_id,
                                                       std::string_view start, std::string_view end);

// The statement of one gift: `source_type` "sales_receipt" or "payment" (else
// Validation "Unknown gift type '{type}'"); a missing or voided gift is
// NotFound "receipt {id} not found (or voided)" / "payment {id} not found (or
// voided)". The period is the gift's day; only that gift is kept. A sales
// receipt that only paid for goods or services is Validation (no gift).
Result<models::GivingStatement> build_gift_receipt(db::Database& db, std::string_view source_type,
                                                   std::int64_t source_id);

}  // namespace qv::sales
