// Money received from customers: a received payment with the invoices it
// paid, the request that records one, a customer's payment list row, and the
// write-off of an invoice's balance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/sales/sales_lines.hpp"  // PaymentApplication, CreditUse

namespace qv::models {

// One invoice a received payment paid (written only).
struct ReceivedPaymentLine {
    std::int64_t payment_id = 0;  // the payments row that applied the money
    std::int64_t invoice_id = 0;
    std::string invoice_number;
    double amount = 0;
};
QV_JSON_RECORD_DECLARE(ReceivedPaymentLine);

// One payment received from a customer (written only). `customer_name` is the
// display name, empty when the customer has none; `unapplied_amount` is the
// amount of the credit made from what no invoice took and `credit_remaining`
// what is left of it (rounded to cents), both 0 without a credit.
struct ReceivedPayment {
    std::int64_t id = 0;
    std::string receipt_number;
    std::int64_t customer_id = 0;
    std::string customer_name;
    std::string payment_date;
    double amount = 0;
    std::optional<std::string> payment_method;
    std::optional<std::string> reference_number;
    std::optional<std::int64_t> bank_account_id;
    bool to_undeposited_funds = false;
    std::optional<std::int64_t> deposit_id;
    std::optional<std::string> deposit_number;
    std::optional<std::int64_t> credit_id;
    double unapplied_amount = 0;
    double credit_remaining = 0;
    std::optional<std::int64_t> journal_entry_id;
    std::optional<std::string> notes;
    std::optional<std::string> created_at;
    std::optional<std::string> bounced_at;  // when its check came back
    std::vector<ReceivedPaymentLine> lines;
};
QV_JSON_RECORD_DECLARE(ReceivedPayment);

// A payment received from one customer and how it is spread over the
// customer's open invoices. Required: customer_id, payment_date, amount (the
// array form needs these three; the seven others take their defaults).
struct NewReceivedPayment {
    std::int64_t customer_id = 0;
    std::string payment_date;
    double amount = 0;  // dollars; any number, the service decides
    std::optional<std::string> payment_method;
    std::optional<std::string> reference_number;
    std::optional<std::int64_t> bank_account_id;  // none: Undeposited Funds or the default deposit account
    bool to_undeposited_funds = false;
    std::optional<std::string> notes;
    std::vector<PaymentApplication> applications;
    std::vector<CreditUse> credit_uses;
};
QV_JSON_RECORD_DECLARE(NewReceivedPayment);

// Remote receive_customer_payment.
struct ReceivePaymentArgs {
    NewReceivedPayment payment;  // required
};
QV_JSON_RECORD_DECLARE(ReceivePaymentArgs);

// One payment on a customer's invoices (written only).
struct CustomerPaymentRow {
    std::int64_t id = 0;
    std::int64_t invoice_id = 0;
    std::string invoice_number;
    std::string payment_date;
    double amount = 0;
    std::optional<std::string> payment_method;
    std::optional<std::string> reference_number;
    std::optional<std::string> voided_at;
    std::string currency_code;  // its invoice's, which the amount is in
    // What it took off the receivables in the home currency: the amount at
    // its invoice's rate, to cents (the amount for a home invoice).
    double home_amount = 0;
};
QV_JSON_RECORD_DECLARE(CustomerPaymentRow);

// The write-off of an invoice's balance. Required: invoice_id and
// write_off_date; amount (none: the whole balance) and memo default to absent.
struct WriteOff {
    std::int64_t invoice_id = 0;
    std::string write_off_date;
    std::optional<double> amount;
    std::optional<std::string> memo;
};
QV_JSON_RECORD_DECLARE(WriteOff);

// Remote write_off_invoice.
struct WriteOffArgs {
    WriteOff request;  // required
};
QV_JSON_RECORD_DECLARE(WriteOffArgs);

}  // namespace qv::models
