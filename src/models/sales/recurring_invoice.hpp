// Recurring invoices: a schedule that makes a new invoice for one customer
// from an invoice template (stored as JSON text), its list row and filter, and
// the report of one invoice made from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"
#include "models/ledger/recurring_frequency.hpp"

namespace qv::models {

// 15 fields, in this order. `customer_name`, `last_run_date`, `created_at` and
// `updated_at` are filled when read from the books and ignored on input.
// Dates are plain text to the reader; the services check them.
struct RecurringInvoice {
    std::optional<std::int64_t> id;
    std::int64_t customer_id = 0;  // required
    std::optional<std::string> customer_name;
    RecurringFrequency frequency = RecurringFrequency::Monthly;  // defaults to monthly
    std::int32_t interval_count = 1;                            // defaults to 1
    std::string start_date;                                     // required
    std::optional<std::string> end_date;                        // none: no end
    std::string next_run_date;                                  // required
    std::optional<std::string> last_run_date;
    std::string template_data;  // required: an InvoiceTemplate as JSON text, kept unread
    bool auto_send = false;     // defaults to false; stored, not acted on
    bool is_active = true;      // defaults to true
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // The stored edit version, given with a single schedule read
    // (get_recurring_invoice) so that an edit form can send it back as
    // expected_row_version; never stored from a record. Absent elsewhere.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(RecurringInvoice);

// The remote create_recurring_invoice / update_recurring_invoice.
struct RecurringArgs {
    RecurringInvoice recurring;                         // required
    std::optional<std::int64_t> expected_row_version;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(RecurringArgs);

// The list's filter; every field absent or null reads as none, and a due-only
// none is the same as false.
struct RecurringInvoiceFilter {
    std::optional<std::int64_t> customer_id;
    std::optional<bool> is_active;
    std::optional<bool> due_only;
};
QV_JSON_RECORD_DECLARE(RecurringInvoiceFilter);

// The remote list_recurring_invoices: a missing filter is the empty one, a
// null one is refused.
struct RecurringListArgs {
    RecurringInvoiceFilter filter;  // defaulted
};
QV_JSON_RECORD_DECLARE(RecurringListArgs);

// One line of the recurring invoice list (9 keys, in this order).
struct RecurringInvoiceListEntry {
    std::int64_t id = 0;
    std::int64_t customer_id = 0;
    std::string customer_name;  // "" for a customer without any name
    RecurringFrequency frequency = RecurringFrequency::Monthly;
    std::int32_t interval_count = 1;
    std::string next_run_date;
    std::optional<std::string> last_run_date;
    bool auto_send = false;
    bool is_active = true;
};
QV_JSON_RECORD_DECLARE(RecurringInvoiceListEntry);

// One invoice made from a schedule (4 keys, in this order).
struct GeneratedInvoice {
    std::int64_t recurring_invoice_id = 0;
    std::int64_t invoice_id = 0;
    std::string invoice_number;
    std::string customer_name;  // "" when the schedule has none
    // Set when this schedule's run failed: the refusal's display text (no
    // invoice was made; invoice_id 0 and invoice_number "").
    std::optional<std::string> error;
};
QV_JSON_RECORD_DECLARE(GeneratedInvoice);

}  // namespace qv::models
