/*
 * Ties the records of money received and written off to JSON. A request comes in as
 * NewReceivedPayment inside ReceivePaymentArgs, or as WriteOff inside WriteOffArgs;
 * ReceivedPayment with its lines and CustomerPaymentRow only go out, so their tables have no
 * `defaulted` fields.
 */
#include "models/sales/received_payment.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(ReceivedPaymentLine, field("payment_id", &Self::payment_id), field("invoice_id", &Self::invoice_id),
               field("invoice_number", &Self::invoice_number), field("amount", &Self::amount, money));

// With 100.00 received and 70.00 applied to invoices, `unapplied_amount` is 30; once 10.00 of that
// credit is used, `credit_remaining` is 20 while `unapplied_amount` stays 30.
QV_JSON_RECORD(ReceivedPayment, field("id", &Self::id), field("receipt_number", &Self::receipt_number),
               field("customer_id", &Self::customer_id), field("customer_name", &Self::customer_name),
               field("payment_date", &Self::payment_date), field("amount", &Self::amount, money),
               field("payment_method", &Self::payment_method), field("reference_number", &Self::reference_number),
               field("bank_account_id", &Self::bank_account_id),
               field("to_undeposited_funds", &Self::to_undeposited_funds), field("deposit_id", &Self::deposit_id),
               field("deposit_number", &Self::deposit_number), field("credit_id", &Self::credit_id),
               field("unapplied_amount", &Self::unapplied_amount, money),
               field("credit_remaining", &Self::credit_remaining, money),
               field("journal_entry_id", &Self::journal_entry_id), field("notes", &Self::notes),
               field("created_at", &Self::created_at), field("bounced_at", &Self::bounced_at),
               field("lines", &Self::lines));

// The three required fields come first, so an array may stop after `amount`. Without
// `applications` and `credit_uses` both lists are empty, and the request itself names no invoice
// to pay.
QV_JSON_RECORD(NewReceivedPayment, field("customer_id", &Self::customer_id),
               field("payment_date", &Self::payment_date), field("amount", &Self::amount, money),
               field("payment_method", &Self::payment_method, defaulted),
               field("reference_number", &Self::reference_number, defaulted),
               field("bank_account_id", &Self::bank_account_id, defaulted),
               field("to_undeposited_funds", &Self::to_undeposited_funds, defaulted),
               field("notes", &Self::notes, defaulted), field("applications", &Self::applications, defaulted),
               field("credit_uses", &Self::credit_uses, defaulted));

QV_JSON_RECORD(ReceivePaymentArgs, field("payment", &Self::payment));

// `amount` is in the currency of `currency_code`, so sums over invoices in several currencies need
// `home_amount`.
QV_JSON_RECORD(CustomerPaymentRow, field("id", &Self::id), field("invoice_id", &Self::invoice_id),
               field("invoice_number", &Self::invoice_number), field("payment_date", &Self::payment_date),
               field("amount", &Self::amount, money), field("payment_method", &Self::payment_method),
               field("reference_number", &Self::reference_number), field("voided_at", &Self::voided_at),
               field("currency_code", &Self::currency_code), field("home_amount", &Self::home_amount, money));

// A missing `amount` stays absent instead of becoming 0, since absent stands for the whole
// balance. An array that gives a memo but no amount needs null in the third place.
QV_JSON_RECORD(WriteOff, field("invoice_id", &Self::invoice_id), field("write_off_date", &Self::write_off_date),
               field("amount", &Self::amount, defaulted | money), field("memo", &Self::memo, defaulted));

// The key is `request`, not `payment` as in ReceivePaymentArgs.
QV_JSON_RECORD(WriteOffArgs, field("request", &Self::request));

}  // namespace qv::models
