// Turning recurring invoice schedules into invoices: the invoice a schedule
// would make now (built in memory), one invoice made and stored with the
// schedule moved on, and a run over every due schedule. `today` is the local
// civil day "%Y-%m-%d" (the commands pass dates::local_today()); it is the new
// invoice's date and the day the next run counts from.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}  // namespace qv::db
namespace qv::models {
struct Invoice;
struct RecurringInvoice;
struct GeneratedInvoice;
}  // namespace qv::models

namespace qv::sales {

// The e-mail of an invoice made while the company setting
// "auto_send_recurring_invoices" is on. The e-mail area installs the real
// sender; until then every send fails with "e-mail sending is not available
// yet". A failure never fails the generation: it is one line on standard error.
struct GeneratedInvoiceEmail {
    std::int64_t invoice_id = 0;
    std::string recipient_email;
    std::optional<std::string> recipient_name;
};
using GeneratedInvoiceSender = std::function<Status(db::Database&, const GeneratedInvoiceEmail&)>;
// Installs `sender` for later generations and gives the one it replaces (an
// empty function restores the built-in failing one).
GeneratedInvoiceSender install_generated_invoice_sender(GeneratedInvoiceSender sender);

// "Validation error: Repeat every 1 or more periods" for a count below 1.
Status check_recurring_interval(std::int32_t interval_count);
// The create/update checks of a schedule: the interval, then real
// zero-padded days for start_date ("Start date"), next_run_date ("Next
// invoice date") and a present end_date ("End date"), then template_data an
// invoice template (the refusal of build_recurring_preview's unreadable one).
Status validate_recurring_invoice(const models::RecurringInvoice& schedule);

// The unsaved invoice: status draft, number = invoice_prefix followed by
// next_invoice_number (nothing reserved), lines (each with the template
// line's product or service) and totals from the template unrounded; each
// taxable line (its product's, else its service's, flag) taxed (in cents, on
// its share of the discounted amount) at the rate chain's rate for the
// customer and the template's rate (sales_line_tax_rate; none for an exempt
// customer). Fails with "The recurring invoice's template is not an invoice
// the program can make ..." for an unreadable template, or the settings' or
// tax rates' read error.
Result<models::Invoice> build_recurring_preview(db::Database& db, const models::RecurringInvoice& schedule,
                                                std::string_view today);

// Stores one invoice from the schedule (draft, or sent when the company sends
// recurring invoices automatically; its lines taxed as in the preview), then sets the schedule's last run to `today` and its next run one
// period after it, all in one transaction. The invoice's audit row follows
// the commit, then the e-mail step when the setting is on. Refusals: the
// interval, "Recurring invoice missing ID", the store's own, a next run past
// the year 9999.
Result<models::GeneratedInvoice> generate_invoice_from_recurring(db::Database& db,
                                                                 const models::RecurringInvoice& schedule,
                                                                 std::string_view today);

// One invoice for every schedule due on `today` (active, next run on or
// before it, no end date or one on or after it), soonest first. A failing
// schedule is one line "Failed to process recurring invoice {id}: {error}" on
// standard error and an entry of the result with its `error` (a failure to
// read the schedule again included), and the run goes on; a schedule another
// run has meanwhile moved on (or switched off, or deleted) is skipped silently. One run at a time in the
// process; no lock is held between two schedules.
Result<std::vector<models::GeneratedInvoice>> process_due_recurring_invoices(db::Database& db,
                                                                             std::string_view today);

}  // namespace qv::sales
