/*
 * Binds vendor payments and the arguments of the payment, prepayment and credit commands to their
 * JSON keys. VendorPayment goes out with its VendorPaymentLine entries nested, while the argument
 * records come in and mark with defaulted what a caller may leave out.
 */
#include "models/purchases/vendor_payment.hpp"

#include "json/record.hpp"

namespace qv::models {

// amount and discount are separate figures, and the discount is written as 0 when there was none.
QV_JSON_RECORD(VendorPaymentLine, field("bill_payment_id", &Self::bill_payment_id),
               field("bill_id", &Self::bill_id), field("bill_number", &Self::bill_number),
               field("bill_date", &Self::bill_date), field("vendor_reference", &Self::vendor_reference),
               field("amount", &Self::amount, money), field("discount", &Self::discount, money));

// Written only, so no field needs a default. The nested lines come after all the payment's own
// fields.
QV_JSON_RECORD(VendorPayment, field("id", &Self::id), field("payment_number", &Self::payment_number),
               field("vendor_id", &Self::vendor_id), field("vendor_name", &Self::vendor_name),
               field("payment_date", &Self::payment_date), field("amount", &Self::amount, money),
               field("discount_total", &Self::discount_total, money), field("payment_method", &Self::payment_method),
               field("check_number", &Self::check_number), field("bank_account_id", &Self::bank_account_id),
               field("bank_account_name", &Self::bank_account_name),
               field("journal_entry_id", &Self::journal_entry_id), field("memo", &Self::memo),
               field("printed_at", &Self::printed_at), field("created_at", &Self::created_at),
               field("voided_at", &Self::voided_at), field("lines", &Self::lines));

QV_JSON_RECORD(BillPaymentArgs, field("payment", &Self::payment));

// The four required fields come first, so an array may end after bank_account_id, leaving method,
// reference and memo absent.
QV_JSON_RECORD(VendorPrepayment, field("vendor_id", &Self::vendor_id), field("date", &Self::date),
               field("amount", &Self::amount, money), field("bank_account_id", &Self::bank_account_id),
               field("payment_method", &Self::payment_method, defaulted),
               field("reference_number", &Self::reference_number, defaulted),
               field("memo", &Self::memo, defaulted));

QV_JSON_RECORD(PrepaymentArgs, field("prepayment", &Self::prepayment));

// amount is required: a missing one is refused and never taken to mean the whole credit or the
// whole bill.
QV_JSON_RECORD(ApplyVendorCreditArgs, field("credit_id", &Self::credit_id), field("bill_id", &Self::bill_id),
               field("amount", &Self::amount, money));

QV_JSON_RECORD(VendorCreditListArgs, field("vendor_id", &Self::vendor_id, defaulted));

}  // namespace qv::models
