// The bill as it may be stored: the figures the program derives set by it,
// money rounded to cents and inside the amount limit, and every row the bill
// names found. Runs inside the caller's transaction, before any write.
#pragma once

#include "app_error.hpp"
#include "models/purchases/bill.hpp"

namespace qv::db {
class Connection;
}  // namespace qv::db

namespace qv::purchases {

// The bill with subtotal, tax amount, total and each line's total rounded to
// cents; on a new bill (no id) amount paid 0, balance due the total and the
// status unpaid (void stays void), since only payments and credits change
// them. Refusals (after validate_bill's in save_new_bill and save_bill_changes), in this order:
//   no vendor chosen (id 0 or less)      Validation "Choose a vendor"
//   a figure outside the amount limit    Validation "{Label} must be an amount between ..."
//                                        ("Total", "Line 2 quantity", ...)
//   the vendor, a line's account, class, location or product not found
//                                        NotFound "Vendor 9 not found", "Line 1 account 77 not found"
//   a new bill's number used by another  Validation "Bill number B-1 is already used"
Result<models::Bill> checked_bill(db::Connection& c, const models::Bill& bill);

}  // namespace qv::purchases
