// The customer payment record as the front end and the LAN host read it, the
// invoice and estimate statuses, and the small argument records of the
// host's payment, credit and late-fee commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// "draft", "sent", "viewed", "partial", "paid", "overdue", "void"; an invoice
// read without a status is a draft.
enum class InvoiceStatus { Draft, Sent, Viewed, Partial, Paid, Overdue, Void };
QV_JSON_ENUM_DECLARE(InvoiceStatus);

// "draft", "sent", "accepted", "rejected", "converted", "expired"; an
// estimate read without a status is a draft.
enum class EstimateStatus { Draft, Sent, Accepted, Rejected, Converted, Expired };
QV_JSON_ENUM_DECLARE(EstimateStatus);

// One payment received against an invoice. Amounts in dollars. Required:
// invoice_id, payment_date, amount. The array form needs the first 13
// elements (through created_at); the fields marked "defaults" may be left off.
struct Payment {
    std::optional<std::int64_t> id;
    std::int64_t invoice_id = 0;  // required
    std::string payment_date;     // required
    double amount = 0;            // required
    std::optional<std::string> payment_method;
    std::optional<std::string> reference_number;
    std::optional<std::string> notes;
    std::optional<std::int64_t> bank_account_id;  // defaults to absent
    bool to_undeposited_funds = false;  // defaulted
    std::optional<std::int64_t> deposit_id;  // defaults to absent
    std::optional<std::string> deposit_number;  // defaults to absent
    std::optional<std::int64_t> journal_entry_id;
    std::optional<std::string> created_at;
    std::optional<std::string> voided_at;  // defaults to absent
    std::optional<std::int64_t> received_payment_id;  // defaults to absent
    std::optional<std::int64_t> returns_payment_id;  // defaults to absent
    bool returned = false;  // defaulted
    // The whole received payment this payment is a share of, when it is one;
    // more than `amount` when the rest paid other invoices or was left over.
    std::optional<double> received_payment_amount;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(Payment);

// record_payment.
struct PaymentArgs {
    Payment payment;  // required
};
QV_JSON_RECORD_DECLARE(PaymentArgs);

// delete_payment (a customer payment) and delete_bill_payment (a bill payment).
struct PaymentIdArgs {
    std::int64_t payment_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(PaymentIdArgs);

// apply_customer_credit: draw `amount` (dollars, checked by the service) of
// the credit onto the invoice.
struct ApplyCustomerCreditArgs {
    std::int64_t credit_id = 0;   // required
    std::int64_t invoice_id = 0;  // required
    double amount = 0;            // required
};
QV_JSON_RECORD_DECLARE(ApplyCustomerCreditArgs);

// waive_invoice_late_fees: none dates the waiver today (local date).
struct WaiveArgs {
    std::int64_t invoice_id = 0;      // required
    std::optional<std::string> date;  // defaulted to none: the array may stop after the invoice
};
QV_JSON_RECORD_DECLARE(WaiveArgs);

// process_pending_late_fees: the date as of which due fees apply; none: today.
struct LateFeeArgs {
    std::optional<std::string> as_of;
};
QV_JSON_RECORD_DECLARE(LateFeeArgs);

}  // namespace qv::models
