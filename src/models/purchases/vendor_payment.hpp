// Paying vendors across the command boundary: a vendor payment (one check or
// transfer settling one or more bills) with its lines, the argument records
// of the single bill payment, the vendor prepayment and the vendor credit
// commands. Amounts are dollars in the company currency unless a bill's own
// currency is named.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/open_bill.hpp"

namespace qv::models {

// One bill settled by a vendor payment (written only). `vendor_reference` is
// the bill's reference number, absent when blank; `discount` 0 when none.
struct VendorPaymentLine {
    std::int64_t bill_payment_id = 0;
    std::int64_t bill_id = 0;
    std::string bill_number;
    std::string bill_date;
    std::optional<std::string> vendor_reference;
    double amount = 0.0;
    double discount = 0.0;
};
QV_JSON_RECORD_DECLARE(VendorPaymentLine);

// One row of vendor_payments with the bills it paid (written only; 16 fields
// and `lines`). `vendor_name` is "" when the vendor has no company name.
struct VendorPayment {
    std::int64_t id = 0;
    std::string payment_number;
    std::int64_t vendor_id = 0;
    std::string vendor_name;
    std::string payment_date;
    double amount = 0.0;
    double discount_total = 0.0;
    std::optional<std::string> payment_method;
    std::optional<std::string> check_number;
    std::optional<std::int64_t> bank_account_id;
    std::optional<std::string> bank_account_name;
    std::optional<std::int64_t> journal_entry_id;
    std::optional<std::string> memo;
    std::optional<std::string> printed_at;
    std::optional<std::string> created_at;
    std::optional<std::string> voided_at;
    std::vector<VendorPaymentLine> lines;
};
QV_JSON_RECORD_DECLARE(VendorPayment);
using VendorPaymentDetail = VendorPayment;

// One open bill of the pay-bills list.
using PayableBill = OpenBillEntry;
using BillToPayRow = OpenBillEntry;

// Remote record_bill_payment.
struct BillPaymentArgs {
    BillPayment payment;  // required
};
QV_JSON_RECORD_DECLARE(BillPaymentArgs);

// Money paid to a vendor before any bill (7 fields); stored as a vendor
// credit marked as a prepayment.
struct VendorPrepayment {
    std::int64_t vendor_id = 0;                   // required
    std::string date;                             // required
    double amount = 0.0;                          // required
    std::int64_t bank_account_id = 0;             // required
    std::optional<std::string> payment_method;    // defaults to absent
    std::optional<std::string> reference_number;  // defaults to absent
    std::optional<std::string> memo;              // defaults to absent
};
QV_JSON_RECORD_DECLARE(VendorPrepayment);

// Remote record_vendor_prepayment.
struct PrepaymentArgs {
    VendorPrepayment prepayment;  // required
};
QV_JSON_RECORD_DECLARE(PrepaymentArgs);

// Remote apply_vendor_credit: `amount` dollars of the credit onto the bill.
struct ApplyVendorCreditArgs {
    std::int64_t credit_id = 0;  // required
    std::int64_t bill_id = 0;    // required
    double amount = 0.0;         // required
};
QV_JSON_RECORD_DECLARE(ApplyVendorCreditArgs);

// Remote list_vendor_credits: no vendor lists every vendor's credits.
struct VendorCreditListArgs {
    std::optional<std::int64_t> vendor_id;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(VendorCreditListArgs);

}  // namespace qv::models
