// Bills as they cross the command boundary: the bill with its lines, its
// payments as read back, the bill list's filter and row, and the argument
// wrappers of the bill commands. Amounts are in the bill's own currency.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/declare.hpp"
#include "models/purchases/purchase_args.hpp"

namespace qv::models {

// One line of a bill (12 fields); also the line of a recurring bill.
struct BillLineItem {
    std::optional<std::int64_t> id;          // ignored on input
    std::optional<std::int64_t> bill_id;     // ignored on input
    std::int64_t account_id = 0;             // required: the account debited
    std::optional<std::string> account_name; // filled when read
    std::string description;                 // required
    double quantity = 0.0;                   // required; a product line's stock
    double unit_price = 0.0;                 // required
    double line_total = 0.0;                 // required; posted as sent
    std::int32_t line_order = 0;             // required; replaced by the position on store
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> location_id;
    std::optional<std::int64_t> product_id;
};
QV_JSON_RECORD_DECLARE(BillLineItem);

// One bill (25 fields, in this order).
struct Bill {
    std::optional<std::int64_t> id;                   // absent on create
    std::string bill_number;                          // required; never changed by an update
    std::int64_t vendor_id = 0;                       // required
    std::string currency_code = "USD";                // defaults to "USD"
    double exchange_rate = 1.0;                       // defaults to 1.0; set by the store
    std::optional<std::string> vendor_name;           // filled when read
    std::string bill_date;                            // required
    std::string due_date;                             // required
    BillStatus status = BillStatus::Unpaid;           // required
    double subtotal = 0.0;                            // required
    double tax_amount = 0.0;                          // required
    double total = 0.0;                               // required
    double amount_paid = 0.0;                         // required
    double balance_due = 0.0;                         // required
    std::optional<std::string> reference_number;
    std::optional<std::string> notes;
    std::optional<std::string> attachment_path;
    std::optional<std::int64_t> journal_entry_id;     // set by the store
    std::optional<std::int64_t> related_invoice_id;   // stored at creation only
    std::optional<std::int64_t> project_id;           // the project whose costs the bill counts in
    std::optional<std::int64_t> purchase_order_id;    // stored at creation only; such a bill moves no stock
    std::optional<std::string> purchase_order_number; // filled when read
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::vector<BillLineItem> line_items;             // defaults to empty
    // The stored edit version, given with a single bill read (get_bill) so
    // that an edit form can send it back as expected_row_version; never
    // stored from a record. Absent elsewhere.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(Bill);

// Remote create_bill / update_bill.
struct BillArgs {
    Bill bill;                                          // required
    std::optional<std::int64_t> expected_row_version;   // defaults to absent
};
QV_JSON_RECORD_DECLARE(BillArgs);

// The bill list's filter; every field optional. `status` is compared with the
// stored text exactly; the dates as text. The page fields page as the invoice
// list does (every bill when both are absent); the array form may leave them
// out.
struct BillFilter {
    std::optional<std::int64_t> vendor_id;
    std::optional<std::string> status;
    std::optional<std::string> date_from;
    std::optional<std::string> date_to;
    std::optional<std::int32_t> page;      // from 1
    std::optional<std::int32_t> per_page;  // 50 when only `page` is given
    // true: only the overdue bills (neither paid nor void, half a cent or
    // more owed, due before today); false sets no condition. Last, and
    // defaulted, so a peer's array of the earlier fields still reads.
    std::optional<bool> overdue_only;
};
QV_JSON_RECORD_DECLARE(BillFilter);

// Remote list_bills: a missing filter (or an empty array) is the empty filter.
struct BillListArgs {
    BillFilter filter;  // defaulted
};
QV_JSON_RECORD_DECLARE(BillListArgs);

// Remote list_bill_payments / bill_discount_offer.
struct BillIdArgs {
    std::int64_t bill_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(BillIdArgs);

// Remote list_purchase_order_receipts.
struct PoIdArgs {
    std::int64_t po_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(PoIdArgs);

// One line of the bill list (written only).
struct BillSummary {
    std::int64_t id = 0;
    std::string bill_number;
    std::int64_t vendor_id = 0;
    std::string vendor_name;
    std::string bill_date;
    std::string due_date;
    BillStatus status = BillStatus::Unpaid;
    double total = 0.0;
    double balance_due = 0.0;
    std::string currency_code;  // the bill's own, which total and balance are in
    // What the bill leaves open in the home currency as its postings have it
    // (its share of Accounts Payable); balance_due for a home bill. Totals
    // across bills add these, never balance_due.
    double home_balance_due = 0;
};
QV_JSON_RECORD_DECLARE(BillSummary);

// The bill list's four figures over every bill its filter selects (its
// paging aside), in the home currency as the bills' postings carry them
// (written only). Open bills are those neither paid nor void.
struct BillListTotals {
    double total_unpaid = 0.0;     // what the open bills leave owing
    double due_this_week = 0.0;    // the same, due from today through today + 7
    double overdue = 0.0;          // the same, due before today
    double paid_this_month = 0.0;  // totals of paid bills dated from the month's first day
};
QV_JSON_RECORD_DECLARE(BillListTotals);
using BillListItem = BillSummary;
using BillListEntry = BillSummary;

// One row of bill_payments (14 fields). A voiding row carries the negated
// amounts and names the payment it voids; `voided` is computed when read.
struct BillPayment {
    std::optional<std::int64_t> id;
    std::int64_t bill_id = 0;                    // required
    std::string payment_date;                    // required
    double amount = 0.0;                         // required
    std::optional<std::string> payment_method;
    std::optional<std::string> reference_number;
    std::optional<std::int64_t> bank_account_id;
    double discount_amount = 0.0;                // defaults to 0
    std::optional<std::string> notes;
    std::optional<std::int64_t> journal_entry_id;
    std::optional<std::string> created_at;
    std::optional<std::int64_t> vendor_payment_id;
    std::optional<std::int64_t> voids_payment_id;
    bool voided = false;                         // defaults to false
    // What left the bank, in its (the home) currency: the payment's posted
    // cash line, in the bill's payment list; a check is written for this.
    std::optional<double> bank_amount;
};
QV_JSON_RECORD_DECLARE(BillPayment);

// A stored status text: lower-cased, "partial", "paid" and "void" give those
// cases, any other text unpaid.
BillStatus parse_bill_status(std::string_view stored);
// The status as stored and sent: "unpaid", "partial", "paid", "void".
std::string_view bill_status_word(BillStatus status);

}  // namespace qv::models
