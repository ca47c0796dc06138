// Customer credits (credit memos, overpayments kept as credit, write-offs):
// the credit with its lines, its list and refund arguments, and one credit
// applied to an invoice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/sales/sales_lines.hpp"  // CustomerCreditLine, CreditUse

namespace qv::models {

// One customer credit (23 fields). Required: credit_number, customer_id,
// credit_date, amount (the array form needs the first six elements; every
// later field may be left off). `status` is free text, empty when absent.
struct CustomerCredit {
    std::optional<std::int64_t> id;
    std::string credit_number;
    std::int64_t customer_id = 0;
    std::optional<std::string> customer_name;  // defaults to absent
    std::string credit_date;
    double amount = 0;
    double applied_amount = 0;
    std::optional<std::int64_t> income_account_id;
    std::optional<std::int64_t> location_id;
    std::string status;
    std::optional<std::string> notes;
    double refunded_amount = 0;
    std::optional<std::int64_t> refund_account_id;
    std::optional<std::string> refund_date;
    std::optional<std::string> refund_method;
    std::optional<std::string> refund_reference;
    std::optional<std::int64_t> journal_entry_id;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    bool is_write_off = false;
    std::vector<CustomerCreditLine> lines;
    double tax_amount = 0;
    std::optional<std::string> voided_at;
};
QV_JSON_RECORD_DECLARE(CustomerCredit);

// Remote list_customer_credits: none lists every customer's credits.
struct CustomerCreditListArgs {
    std::optional<std::int64_t> customer_id;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(CustomerCreditListArgs);

// Money paid back to a customer out of a credit. Required: credit_id, amount,
// refund_date (three array elements suffice).
struct CustomerCreditRefund {
    std::int64_t credit_id = 0;
    double amount = 0;  // dollars
    std::string refund_date;
    std::optional<std::int64_t> bank_account_id;
    std::optional<std::string> method;
    std::optional<std::string> reference;  // check or transaction number
};
QV_JSON_RECORD_DECLARE(CustomerCreditRefund);

// Remote issue_customer_credit.
struct IssueCustomerCreditArgs {
    CustomerCredit credit;  // required
};
QV_JSON_RECORD_DECLARE(IssueCustomerCreditArgs);

// Remote refund_customer_credit.
struct RefundCustomerCreditArgs {
    CustomerCreditRefund refund;
};
QV_JSON_RECORD_DECLARE(RefundCustomerCreditArgs);

// Remote void_customer_credit, void_vendor_prepayment, render_credit_memo_pdf,
// reverse_write_off.
struct CreditIdArgs {
    std::int64_t credit_id = 0;
};
QV_JSON_RECORD_DECLARE(CreditIdArgs);

// Remote apply_customer_credits.
struct ApplyCreditsArgs {
    std::int64_t customer_id = 0;
    std::vector<CreditUse> uses;  // required (may be empty)
};
QV_JSON_RECORD_DECLARE(ApplyCreditsArgs);

// One credit applied to an invoice (written only).
struct InvoiceCreditRow {
    std::int64_t credit_id = 0;
    std::string credit_number;
    double amount = 0;  // this application's amount
    std::string applied_date;
    bool is_write_off = false;
    std::optional<std::string> notes;  // the credit's notes
};
QV_JSON_RECORD_DECLARE(InvoiceCreditRow);

}  // namespace qv::models
