// Turning a purchase order into a vendor bill: chosen quantities of its lines
// (optionally receiving the same goods in the same step), or everything
// received and not yet billed. The bill is an ordinary bill, stored and posted
// by create_bill_tx and linked to the order by its purchase_order_id.
#pragma once

#include <cstdint>

#include "app_error.hpp"
#include "models/purchases/vendor_credit.hpp"

namespace qv::db {
class Database;
}

namespace qv::purchases {

// Billing tolerance: a remainder counts only above it, and a quantity may
// exceed what remains by up to it.
inline constexpr double kBillFromOrderTolerance = 0.0005;

// Bills chosen quantities of an order; gives the new bill id.
// Refusals (Validation), all before anything is written:
//   a cancelled order: "This purchase order was cancelled; it cannot be billed."
//   an order with nothing left to bill on any line (a request sent again once
//   it was billed in full), asked for anything, when bills were made from it:
//   "Purchase order {po_number} is already fully billed on {bill} (or
//   "{a}, {b} and {c}", every bill made from it, oldest first)."
//   nothing above 0 to bill (no lines sent: every line's ordered − billed
//   above 0.0005 is billed): "There is nothing left to bill on this purchase order."
//   a line of another order: "That line is not on this purchase order"
//   a line's quantities, summed over the request, above its ordered − billed
//   + 0.0005: "Cannot bill {sum} of \"{description}\" — only {unbilled} of the
//   {ordered} ordered is still unbilled. Change the order if the vendor is
//   invoicing more."
//   the bill checks of validate_bill (dates, amounts).
// Each bill line goes to the vendor's default expense account, else the
// cost-of-goods-sold account, at the order's price, its total rounded to
// cents; the order's tax in proportion to the subtotal billed. In one
// transaction: the next bill number, create_bill_tx, the billed quantities,
// and with `receive` the still unreceived part of each billed quantity as a
// receipt linked to the bill. A failure leaves order, lines, receipts, stock
// and books as they were.
Result<std::int64_t> bill_purchase_order_lines(db::Database& db, const models::BillFromOrderRequest& request);

// Bills every line's received − billed quantity above 0.0005, receiving
// nothing, the quantities read in the billing's transaction. When none is
// left: "Everything received on purchase order {po_number} is already billed
// on {bills}." naming the bills made from it as above, and without any bill
// "Everything received on this purchase order has already been billed."
Result<std::int64_t> bill_unbilled_receipts(db::Database& db, const models::ConvertToBillRequest& request);

}  // namespace qv::purchases
