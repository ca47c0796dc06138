// The customer invoice as it crosses the command boundary: the whole record
// with its lines, the remote save wrapper, the invoice list's filter and row,
// and the open invoice offered to a received payment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/documents/line_attribute.hpp"
#include "models/sales/payment_args.hpp"  // InvoiceStatus

namespace qv::models {

// One line of an invoice (16 fields). Only `description` is required; in the
// array form the first 10 elements (through tax_rate_id) must be there and the
// last six may be left off. Amounts in the invoice's currency.
struct InvoiceLineItem {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> invoice_id;
    std::optional<std::int64_t> product_id;
    std::optional<std::int64_t> service_id;  // defaults to absent
    std::int32_t line_order = 0;             // defaulted
    std::string description;                 // required (may be empty here; the services refuse it)
    double quantity = 1.0;                   // defaulted: 1, not 0
    double unit_price = 0;
    double discount_percent = 0;             // 0 to 100
    std::optional<std::int64_t> tax_rate_id;
    std::vector<LineAttribute> attributes;   // defaulted: none
    std::optional<std::int64_t> sales_order_line_item_id;
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> location_id;
    double tax_amount = 0;
    double line_total = 0;
};
QV_JSON_RECORD_DECLARE(InvoiceLineItem);

// One invoice (43 fields). Required in the object form: invoice_number,
// customer_id, invoice_date and due_date (the first missing one, in this
// order, is named). Dates are "%Y-%m-%d" text, not checked here. The array
// form needs at least the first 41 elements (updated_at, the 41st, has no
// default).
struct Invoice {
    std::optional<std::int64_t> id;
    std::string invoice_number;               // required; empty asks the create service for the next number
    std::int64_t customer_id = 0;             // required
    std::string currency_code = "USD";        // defaulted
    double exchange_rate = 1.0;               // defaulted
    std::optional<std::int64_t> estimate_id;
    std::optional<std::int64_t> sales_order_id;  // defaults to absent
    std::optional<std::int64_t> project_id;      // defaults to absent
    std::optional<std::int64_t> tax_rate_id;     // defaults to absent
    std::string invoice_date;                 // required
    std::string due_date;                     // required
    InvoiceStatus status = InvoiceStatus::Draft;  // defaulted
    double subtotal = 0;
    double tax_amount = 0;
    double discount_amount = 0;
    double discount_percent = 0;
    double total = 0;
    double amount_paid = 0;
    double balance_due = 0;
    double freight_amount = 0;
    std::optional<std::string> notes;
    std::optional<std::string> terms;
    std::optional<std::string> ship_via;
    std::optional<std::string> customer_po_number;  // defaults to absent
    std::optional<std::string> expected_date;       // defaults to absent
    std::optional<std::string> bill_to;             // defaults to absent
    std::optional<std::string> ship_to;             // defaults to absent
    std::optional<std::string> footer;
    std::optional<std::string> sent_at;
    std::optional<std::string> viewed_at;
    std::optional<std::string> paid_at;
    std::optional<std::int64_t> journal_entry_id;
    std::vector<InvoiceLineItem> line_items;  // defaulted: none
    std::optional<std::string> customer_name;  // output only: the customer's display name
    std::optional<std::string> last_reminder_sent_at;
    std::int32_t reminder_count = 0;           // defaulted
    std::optional<std::string> next_reminder_date;
    double late_fee_amount = 0;                // defaulted
    std::optional<std::string> late_fee_applied_at;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // The stored edit version, given with a single invoice read (get_invoice)
    // so that an edit form can send it back as expected_row_version; never
    // stored from a record. Absent elsewhere.
    std::optional<std::int64_t> row_version;
    // Dollars of the goods or services the customer receives in return (an
    // auction lot's stay), as the invoice states it: 0 to `total`; none when
    // not stated, and giving statements work it out from the income accounts.
    std::optional<double> goods_services_value{};  // defaults to absent
};
QV_JSON_RECORD_DECLARE(Invoice);

// Remote create_invoice / update_invoice: the invoice, the row version the
// client read (update only) and the time entries to mark billed (create only).
// Only `invoice` is required, also in the array form.
struct InvoiceArgs {
    Invoice invoice;
    std::optional<std::int64_t> expected_row_version;  // defaults to absent
    std::vector<std::int64_t> time_entry_ids;           // defaulted: none
};
QV_JSON_RECORD_DECLARE(InvoiceArgs);

// The invoice list's filter (10 fields, all optional; the array form needs all
// ten, null for none). `status` is plain text compared with the stored word;
// `sort_dir` "asc" in any case is ascending, anything else descending.
struct InvoiceFilter {
    std::optional<std::string> status;
    std::optional<std::int64_t> customer_id;
    std::optional<std::string> date_from;  // invoice date on or after, compared as text
    std::optional<std::string> date_to;    // invoice date on or before, compared as text
    std::optional<std::string> search;     // LIKE "%text%" on the number or the company name
    std::optional<bool> overdue_only;      // true: only `overdue`; false sets no condition
    std::optional<std::int32_t> page;      // from 1
    std::optional<std::int32_t> per_page;  // 50 when only `page` is given
    std::optional<std::string> sort_by;    // number, date, due, customer, status, total, balance
    std::optional<std::string> sort_dir;
};
QV_JSON_RECORD_DECLARE(InvoiceFilter);

// One line of the invoice list (written only). `customer_name` is the
// customer's display name, empty when the customer has none.
struct InvoiceListRow {
    std::int64_t id = 0;
    std::string invoice_number;
    std::int64_t customer_id = 0;
    std::string customer_name;
    std::string invoice_date;
    std::string due_date;
    InvoiceStatus status = InvoiceStatus::Draft;
    double total = 0;
    double balance_due = 0;
    std::string currency_code;  // the invoice's own, which total and balance are in
    // What the invoice leaves open in the home currency as its postings have
    // it (its share of Accounts Receivable); balance_due for a home invoice.
    // Totals across the list add these, never balance_due.
    double home_balance_due = 0;
    // The total in the home currency as posted (total at the invoice's rate,
    // to cents); total for a home invoice. Totals across the list add these.
    double home_total = 0;
};
QV_JSON_RECORD_DECLARE(InvoiceListRow);

// One open invoice of a customer offered to a received payment (written
// only). `foreign_currency` is the invoice's currency code as stored when it
// is not the company's home currency; absent otherwise.
struct OpenInvoiceForPayment {
    std::int64_t id = 0;
    std::string invoice_number;
    std::string invoice_date;
    std::string due_date;
    double total = 0;
    double balance_due = 0;
    std::optional<std::string> foreign_currency;
};
QV_JSON_RECORD_DECLARE(OpenInvoiceForPayment);

}  // namespace qv::models
