/*
 * Fixes the JSON words of the two purchase statuses and the keys of the small purchases arguments,
 * and holds the one default currency. PayBillsArgs wraps PayBills, which in turn holds a list of
 * BillToPay.
 */
#include "models/purchases/purchase_args.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_ENUM(BillStatus, {Self::Unpaid, "unpaid"}, {Self::Partial, "partial"}, {Self::Paid, "paid"},
             {Self::Void, "void"});
// The same words are spelled out in parse_purchase_order_status and purchase_order_status_word; a
// new status has to be added to all three.
QV_JSON_ENUM(PurchaseOrderStatus, {Self::Draft, "draft"}, {Self::Sent, "sent"}, {Self::Partial, "partial"},
             {Self::Received, "received"}, {Self::Cancelled, "cancelled"});

// Changing this also changes how a bill or invoice without a currency is read.
std::string default_currency_code() { return "USD"; }

QV_JSON_RECORD(VendorExpenseArgs, field("vendor_id", &Self::vendor_id), field("start_date", &Self::start_date),
               field("end_date", &Self::end_date), field("basis", &Self::basis, defaulted));
QV_JSON_RECORD(RefundVendorCreditArgs, field("credit_id", &Self::credit_id), field("amount", &Self::amount, money),
               field("refund_date", &Self::refund_date), field("bank_account_id", &Self::bank_account_id));
QV_JSON_RECORD(IdsArgs, field("ids", &Self::ids));
// {"bill_id": 7, "amount": 90} reads with a discount of 0.
QV_JSON_RECORD(BillToPay, field("bill_id", &Self::bill_id), field("amount", &Self::amount, money),
               field("discount", &Self::discount, defaulted | money));
QV_JSON_RECORD(PayBills, field("payment_date", &Self::payment_date), field("bank_account_id", &Self::bank_account_id),
               field("payment_method", &Self::payment_method),
               field("first_check_number", &Self::first_check_number), field("memo", &Self::memo),
               field("bills", &Self::bills));
QV_JSON_RECORD(PayBillsArgs, field("request", &Self::request));
QV_JSON_RECORD(VendorFilterArgs, field("vendor_id", &Self::vendor_id, defaulted),
               field("limit", &Self::limit, defaulted));

}  // namespace qv::models
