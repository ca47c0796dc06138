// Purchase document statuses, the default currency of bills and invoices,
// and the small argument records of the LAN host's purchases commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// "unpaid", "partial", "paid", "void".
enum class BillStatus { Unpaid, Partial, Paid, Void };
QV_JSON_ENUM_DECLARE(BillStatus);

// "draft", "sent", "partial", "received", "cancelled"; a purchase order read
// without a status is refused (missing field).
enum class PurchaseOrderStatus { Draft, Sent, Partial, Received, Cancelled };
QV_JSON_ENUM_DECLARE(PurchaseOrderStatus);

// The currency of a bill or an invoice read without one: "USD".
std::string default_currency_code();

// get_vendor_expense_transactions: "cash" asks for cash-basis figures; none
// or any other text for accrual.
struct VendorExpenseArgs {
    std::int64_t vendor_id = 0;        // required
    std::string start_date;            // required
    std::string end_date;              // required
    std::optional<std::string> basis;  // defaulted to none: three elements make a complete array
};
QV_JSON_RECORD_DECLARE(VendorExpenseArgs);

// refund_vendor_credit: `amount` in dollars.
struct RefundVendorCreditArgs {
    std::int64_t credit_id = 0;   // required
    double amount = 0;            // required
    std::string refund_date;      // required
    std::optional<std::int64_t> bank_account_id;
};
QV_JSON_RECORD_DECLARE(RefundVendorCreditArgs);

// render_vendor_checks_pdf: the payments to print, in this order.
struct IdsArgs {
    std::vector<std::int64_t> ids;  // required
};
QV_JSON_RECORD_DECLARE(IdsArgs);

// One bill of a pay-bills run: the amount paid and the early-payment discount taken.
struct BillToPay {
    std::int64_t bill_id = 0;  // required
    double amount = 0;         // required
    double discount = 0;       // defaulted
};
QV_JSON_RECORD_DECLARE(BillToPay);

// Paying several bills at once.
struct PayBills {
    std::string payment_date;  // required
    std::optional<std::int64_t> bank_account_id;
    std::optional<std::string> payment_method;
    std::optional<std::string> first_check_number;
    std::optional<std::string> memo;
    std::vector<BillToPay> bills;  // required
};
QV_JSON_RECORD_DECLARE(PayBills);

// pay_bills.
struct PayBillsArgs {
    PayBills request;  // required
};
QV_JSON_RECORD_DECLARE(PayBillsArgs);

// get_bills_to_pay, get_vendor_payments: both may be null, absent or left off
// the end of the array form.
struct VendorFilterArgs {
    std::optional<std::int64_t> vendor_id;  // only this vendor's rows
    std::optional<std::int64_t> limit;      // most rows, where the command has a limit
};
QV_JSON_RECORD_DECLARE(VendorFilterArgs);

}  // namespace qv::models
