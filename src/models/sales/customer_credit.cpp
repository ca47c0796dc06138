/*
 * Maps customer credits, their refunds and the related command arguments to and from JSON. Wrapper
 * records hold a whole credit or refund under one key, and the inner record's own field rules then
 * apply to it. Amounts are carried as given: no balance is worked out from the applied or refunded
 * parts here.
 */
#include "models/sales/customer_credit.hpp"

#include "json/record.hpp"

namespace qv::models {

// A default lets an array end early just where no field without one follows. customer_name is
// fourth, yet credit_date and amount come after it, so six elements are needed; from
// applied_amount on, the rest may be missing. A new field therefore belongs at the end, with a
// default.
QV_JSON_RECORD(CustomerCredit, field("id", &Self::id), field("credit_number", &Self::credit_number),
               field("customer_id", &Self::customer_id), field("customer_name", &Self::customer_name, defaulted),
               field("credit_date", &Self::credit_date), field("amount", &Self::amount, money),
               field("applied_amount", &Self::applied_amount, defaulted | money),
               field("income_account_id", &Self::income_account_id, defaulted),
               field("location_id", &Self::location_id, defaulted), field("status", &Self::status, defaulted),
               field("notes", &Self::notes, defaulted),
               field("refunded_amount", &Self::refunded_amount, defaulted | money),
               field("refund_account_id", &Self::refund_account_id, defaulted),
               field("refund_date", &Self::refund_date, defaulted),
               field("refund_method", &Self::refund_method, defaulted),
               field("refund_reference", &Self::refund_reference, defaulted),
               field("journal_entry_id", &Self::journal_entry_id, defaulted),
               field("created_at", &Self::created_at, defaulted), field("updated_at", &Self::updated_at, defaulted),
               field("is_write_off", &Self::is_write_off, defaulted), field("lines", &Self::lines, defaulted),
               field("tax_amount", &Self::tax_amount, defaulted | money),
               field("voided_at", &Self::voided_at, defaulted));

QV_JSON_RECORD(CustomerCreditListArgs, field("customer_id", &Self::customer_id, defaulted));

// The three fields without a default come first, so [9, 25.0, date] reads with account, method and
// reference absent.
QV_JSON_RECORD(CustomerCreditRefund, field("credit_id", &Self::credit_id), field("amount", &Self::amount, money),
               field("refund_date", &Self::refund_date), field("bank_account_id", &Self::bank_account_id, defaulted),
               field("method", &Self::method, defaulted), field("reference", &Self::reference, defaulted));

QV_JSON_RECORD(RefundCustomerCreditArgs, field("refund", &Self::refund));
QV_JSON_RECORD(IssueCustomerCreditArgs, field("credit", &Self::credit));
QV_JSON_RECORD(CreditIdArgs, field("credit_id", &Self::credit_id));
// uses has no default: an empty list is accepted, but a missing key is an error.
QV_JSON_RECORD(ApplyCreditsArgs, field("customer_id", &Self::customer_id), field("uses", &Self::uses));

QV_JSON_RECORD(InvoiceCreditRow, field("credit_id", &Self::credit_id), field("credit_number", &Self::credit_number),
               field("amount", &Self::amount, money), field("applied_date", &Self::applied_date),
               field("is_write_off", &Self::is_write_off), field("notes", &Self::notes));

}  // namespace qv::models
