// The store of sales tax filings (returns): draft, then filed, then paid.
// Every operation holds the connection lock for its statements; a change that
// depends on the stored status reads it in the same transaction as the write.
// No audit rows are written here.
//
// A paid filing is final: it cannot be set back to draft or filed (which
// would let it be paid a second time, or deleted with its payment entry left
// behind). Those changes are refused with BusinessRule "This filing is
// already marked paid." and nothing changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct SalesTaxFiling;
struct SalesTaxFilingFilter;
struct SalesTaxFilingRow;
}  // namespace qv::models

namespace qv::sales_tax {

inline constexpr const char* kAlreadyPaid = "This filing is already marked paid.";

// Inserts jurisdiction, period, the six amounts, status and notes as given
// (the screen works out tax_due); filed_at, paid_at and the confirmation
// number are not stored. Gives the new id.
Result<std::int64_t> insert_sales_tax_filing(db::Database& db, const models::SalesTaxFiling& f);

// Overwrites the fourteen stored fields (jurisdiction through notes, status
// and dates included) of `f.id`; the payment columns stay. Validation "Filing
// ID required" without id; a paid filing is refused (kAlreadyPaid). An id no
// filing has is NotFound "Filing {id} not found".
Status store_sales_tax_filing_changes(db::Database& db, const models::SalesTaxFiling& f);

// Deletes a draft filing. NotFound "Filing {id} not found" when the status
// cannot be read; Validation "Cannot delete a filed or paid tax filing" for
// any status but exactly "draft".
Status remove_sales_tax_filing(db::Database& db, std::int64_t id);

// The filings matching the filter, newest period end first, then by
// jurisdiction name.
Result<std::vector<models::SalesTaxFilingRow>> list_sales_tax_filings(db::Database& db,
                                                                     const models::SalesTaxFilingFilter& filter);

// One filing with its jurisdiction's name; NotFound "Sales tax filing {id}
// not found".
Result<models::SalesTaxFiling> load_sales_tax_filing(db::Database& db, std::int64_t id);

// Sets status "filed", filed_at now (UTC) and the confirmation number (or
// none). A paid filing is refused (kAlreadyPaid); an unknown id changes
// nothing and succeeds.
Status set_sales_tax_filing_filed(db::Database& db, std::int64_t id, const std::optional<std::string>& confirmation);

// The step that marks a filing paid, inside the caller's transaction (it
// joins it; the caller has read the filing's status, jurisdiction name and
// period there and refused a paid one): with a bank account, posts "Sales
// tax payment — {jurisdiction}, {start} to {end}" dated `payment_date`, Dr
// the account of default number "2200", Cr the bank's ledger account, source
// "sales_tax_payment" / the filing id (closed-period guard applies); then
// sets status "paid", paid_at = payment_date, paid_amount, the bank account
// and the entry (both NULL without bank account, when nothing is posted).
Status record_sales_tax_filing_payment(db::Database& db, std::int64_t filing_id, std::string_view payment_date,
                                       double amount, std::optional<std::int64_t> bank_account_id,
                                       std::string_view jurisdiction_name, std::string_view period_start,
                                       std::string_view period_end);

}  // namespace qv::sales_tax
