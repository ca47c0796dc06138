/*
 * Gives the two statuses their JSON words and the payment, credit and late-fee arguments their
 * keys and array order.
 */
#include "models/sales/payment_args.hpp"

#include "json/record.hpp"

namespace qv::models {

// The words, not the enumerators' order, are the JSON form; InvoiceFilter's `status` is matched
// against the same words as plain text, so changing one here affects that filter too.
QV_JSON_ENUM(InvoiceStatus, {Self::Draft, "draft"}, {Self::Sent, "sent"}, {Self::Viewed, "viewed"},
             {Self::Partial, "partial"}, {Self::Paid, "paid"}, {Self::Overdue, "overdue"}, {Self::Void, "void"});
QV_JSON_ENUM(EstimateStatus, {Self::Draft, "draft"}, {Self::Sent, "sent"}, {Self::Accepted, "accepted"},
             {Self::Rejected, "rejected"}, {Self::Converted, "converted"}, {Self::Expired, "expired"});

// The array must reach `created_at`, the thirteenth field, so the bank and deposit fields before
// it need a place there although `defaulted`. A 60.00 share of a 100.00 receipt has `amount` 60
// and `received_payment_amount` 100.
QV_JSON_RECORD(Payment, field("id", &Self::id), field("invoice_id", &Self::invoice_id),
               field("payment_date", &Self::payment_date), field("amount", &Self::amount, money),
               field("payment_method", &Self::payment_method), field("reference_number", &Self::reference_number),
               field("notes", &Self::notes), field("bank_account_id", &Self::bank_account_id, defaulted),
               field("to_undeposited_funds", &Self::to_undeposited_funds, defaulted),
               field("deposit_id", &Self::deposit_id, defaulted),
               field("deposit_number", &Self::deposit_number, defaulted),
               field("journal_entry_id", &Self::journal_entry_id), field("created_at", &Self::created_at),
               field("voided_at", &Self::voided_at, defaulted),
               field("received_payment_id", &Self::received_payment_id, defaulted),
               field("returns_payment_id", &Self::returns_payment_id, defaulted),
               field("returned", &Self::returned, defaulted),
               field("received_payment_amount", &Self::received_payment_amount, defaulted | money));
QV_JSON_RECORD(PaymentArgs, field("payment", &Self::payment));
QV_JSON_RECORD(PaymentIdArgs, field("payment_id", &Self::payment_id));
// Both ids are plain integers, so an array with them swapped would still read: [4, 9, 25] draws 25
// from credit 4 onto invoice 9.
QV_JSON_RECORD(ApplyCustomerCreditArgs, field("credit_id", &Self::credit_id), field("invoice_id", &Self::invoice_id),
               field("amount", &Self::amount, money));
QV_JSON_RECORD(WaiveArgs, field("invoice_id", &Self::invoice_id), field("date", &Self::date, defaulted));
// Not `defaulted`, unlike the waiver's `date`: an array needs the element, null for today.
QV_JSON_RECORD(LateFeeArgs, field("as_of", &Self::as_of));

}  // namespace qv::models
