// The vendor credit record with its lines, and the requests that turn
// purchase orders into bills, receive their items and enter opening bills.
// Declared here for the vendor-credit, purchase-order and opening-balance
// commands; the bill services do not read them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One line of a vendor credit (7 fields).
struct VendorCreditLine {
    std::optional<std::int64_t> id;          // defaults to absent
    std::optional<std::int64_t> product_id;  // defaults to absent
    std::string description;                 // required
    double quantity = 0.0;                   // required
    double unit_cost = 0.0;                  // required
    std::optional<std::int64_t> account_id;  // defaults to absent
    double amount = 0.0;                     // defaults to 0
};
QV_JSON_RECORD_DECLARE(VendorCreditLine);

// A vendor credit or a vendor prepayment (22 fields). Only `credit_number`,
// `vendor_id`, `credit_date` and `amount` are required; every other field is
// defaulted (an array may end after `amount`).
struct VendorCredit {
    std::optional<std::int64_t> id;
    std::string credit_number;
    std::int64_t vendor_id = 0;
    std::optional<std::string> vendor_name;
    std::string credit_date;
    double amount = 0.0;
    double applied_amount = 0.0;
    std::optional<std::int64_t> expense_account_id;
    std::string status;                      // "open", "applied", "void" ... as stored
    std::optional<std::string> notes;
    double refunded_amount = 0.0;
    std::optional<std::int64_t> refund_account_id;
    std::optional<std::string> refund_date;
    std::optional<std::int64_t> journal_entry_id;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::vector<VendorCreditLine> lines;
    bool is_prepayment = false;
    std::optional<std::int64_t> paid_from_bank_account_id;
    std::optional<std::string> payment_method;
    std::optional<std::string> reference_number;
    std::optional<std::string> voided_at;
};
QV_JSON_RECORD_DECLARE(VendorCredit);

// Remote issue_vendor_credit.
struct IssueVendorCreditArgs {
    VendorCredit credit;  // required
};
QV_JSON_RECORD_DECLARE(IssueVendorCreditArgs);

// One purchase-order line to bill.
struct BillFromOrderLine {
    std::int64_t line_item_id = 0;  // required
    double quantity = 0.0;          // required
};
QV_JSON_RECORD_DECLARE(BillFromOrderLine);

// bill_purchase_order: lines of an order to bill, optionally received too.
struct BillFromOrderRequest {
    std::int64_t purchase_order_id = 0;          // required
    std::string bill_date;                       // required
    std::string due_date;                        // required
    std::optional<std::string> reference_number;
    std::vector<BillFromOrderLine> lines;        // defaults to empty
    bool receive = true;                         // defaults to true
};
QV_JSON_RECORD_DECLARE(BillFromOrderRequest);

// convert_purchase_order_to_bill: the whole order becomes one bill. The array
// form needs all four elements.
struct ConvertToBillRequest {
    std::int64_t purchase_order_id = 0;          // required
    std::string bill_date;                       // required
    std::string due_date;                        // required
    std::optional<std::string> reference_number;
};
QV_JSON_RECORD_DECLARE(ConvertToBillRequest);

struct ConvertToBillArgs {
    ConvertToBillRequest request;  // required
};
QV_JSON_RECORD_DECLARE(ConvertToBillArgs);

// One purchase-order line received.
struct ReceiveItemEntry {
    std::int64_t line_item_id = 0;  // required
    double quantity_received = 0.0; // required
};
QV_JSON_RECORD_DECLARE(ReceiveItemEntry);

// A vendor bill still open on the books' start date (add_opening_bill).
struct OpeningBill {
    std::int64_t vendor_id = 0;            // required
    std::optional<std::string> number;     // defaults to absent
    std::string date;                      // required
    std::optional<std::string> due_date;   // defaults to absent
    double amount = 0.0;                   // required
    std::optional<std::string> memo;       // defaults to absent
};
QV_JSON_RECORD_DECLARE(OpeningBill);

struct OpeningBillArgs {
    OpeningBill request;  // required
};
QV_JSON_RECORD_DECLARE(OpeningBillArgs);

}  // namespace qv::models
