/*
 * Binds vendor credits, the requests made on purchase orders and opening bills to their JSON keys.
 * VendorCredit nests its VendorCreditLine entries and BillFromOrderRequest its BillFromOrderLine
 * entries, while the Args records wrap one request under a single key. The tables decide which
 * fields may be missing and do no arithmetic or cross-checking between fields.
 */
#include "models/purchases/vendor_credit.hpp"

#include "json/record.hpp"

namespace qv::models {

// A missing amount reads as 0 and is not worked out from the other fields: quantity 3 at unit_cost
// 4.5 without an amount gives 0, not 13.5. Flags combine with |, so amount is both defaulted and
// money.
QV_JSON_RECORD(VendorCreditLine,
               field("id", &Self::id, defaulted),
               field("product_id", &Self::product_id, defaulted),
               field("description", &Self::description),
               field("quantity", &Self::quantity),
               field("unit_cost", &Self::unit_cost),
               field("account_id", &Self::account_id, defaulted),
               field("amount", &Self::amount, defaulted | money));

// Every field after amount is defaulted, which is what lets an array stop there. A new field
// without the flag, placed further down, would make those short arrays fail. When missing,
// applied_amount and refunded_amount read as 0 and lines as an empty list.
QV_JSON_RECORD(VendorCredit,
               field("id", &Self::id),
               field("credit_number", &Self::credit_number),
               field("vendor_id", &Self::vendor_id),
               field("vendor_name", &Self::vendor_name, defaulted),
               field("credit_date", &Self::credit_date),
               field("amount", &Self::amount, money),
               field("applied_amount", &Self::applied_amount, defaulted | money),
               field("expense_account_id", &Self::expense_account_id, defaulted),
               field("status", &Self::status, defaulted),
               field("notes", &Self::notes, defaulted),
               field("refunded_amount", &Self::refunded_amount, defaulted | money),
               field("refund_account_id", &Self::refund_account_id, defaulted),
               field("refund_date", &Self::refund_date, defaulted),
               field("journal_entry_id", &Self::journal_entry_id, defaulted),
               field("created_at", &Self::created_at, defaulted),
               field("updated_at", &Self::updated_at, defaulted),
               field("lines", &Self::lines, defaulted),
               field("is_prepayment", &Self::is_prepayment, defaulted),
               field("paid_from_bank_account_id", &Self::paid_from_bank_account_id, defaulted),
               field("payment_method", &Self::payment_method, defaulted),
               field("reference_number", &Self::reference_number, defaulted),
               field("voided_at", &Self::voided_at, defaulted));

// The credit must sit under its own key; its fields placed directly in the outer object leave the
// required credit missing.
QV_JSON_RECORD(IssueVendorCreditArgs, field("credit", &Self::credit));

QV_JSON_RECORD(BillFromOrderLine, field("line_item_id", &Self::line_item_id), field("quantity", &Self::quantity));

// An array may end after reference_number: lines is then empty and receive is true. A caller that
// wants the order billed but not received must therefore send receive as false.
QV_JSON_RECORD(BillFromOrderRequest,
               field("purchase_order_id", &Self::purchase_order_id),
               field("bill_date", &Self::bill_date),
               field("due_date", &Self::due_date),
               field("reference_number", &Self::reference_number),
               field("lines", &Self::lines, defaulted),
               field("receive", &Self::receive, defaulted));

// The same first four fields as BillFromOrderRequest, without lines or receive. None is defaulted,
// so an array must hold a place for reference_number even when there is none.
QV_JSON_RECORD(ConvertToBillRequest,
               field("purchase_order_id", &Self::purchase_order_id),
               field("bill_date", &Self::bill_date),
               field("due_date", &Self::due_date),
               field("reference_number", &Self::reference_number));

QV_JSON_RECORD(ConvertToBillArgs, field("request", &Self::request));

// The quantity key here is quantity_received, whereas BillFromOrderLine uses quantity, so the two
// entries are not interchangeable.
QV_JSON_RECORD(ReceiveItemEntry,
               field("line_item_id", &Self::line_item_id),
               field("quantity_received", &Self::quantity_received));

// number and due_date stand before required fields, so leaving them out works in the object form;
// an array must still fill their places to reach date and amount.
QV_JSON_RECORD(OpeningBill,
               field("vendor_id", &Self::vendor_id),
               field("number", &Self::number, defaulted),
               field("date", &Self::date),
               field("due_date", &Self::due_date, defaulted),
               field("amount", &Self::amount, money),
               field("memo", &Self::memo, defaulted));

QV_JSON_RECORD(OpeningBillArgs, field("request", &Self::request));

}  // namespace qv::models
