/*
 * Ties the recurring invoice, its save and list arguments, its list row and the result of
 * generating an invoice to JSON. RecurringArgs wraps the full record for saving, and
 * RecurringListArgs wraps the filter.
 */
#include "models/sales/recurring_invoice.hpp"

#include "json/record.hpp"

namespace qv::models {

// `template_data` holds the InvoiceTemplate as JSON text, so reading this record does not check
// the template's own fields. `updated_at` is the last field without `defaulted`; an array may
// leave off only `row_version`.
QV_JSON_RECORD(RecurringInvoice, field("id", &Self::id), field("customer_id", &Self::customer_id),
               field("customer_name", &Self::customer_name), field("frequency", &Self::frequency, defaulted),
               field("interval_count", &Self::interval_count, defaulted), field("start_date", &Self::start_date),
               field("end_date", &Self::end_date), field("next_run_date", &Self::next_run_date),
               field("last_run_date", &Self::last_run_date), field("template_data", &Self::template_data),
               field("auto_send", &Self::auto_send, defaulted), field("is_active", &Self::is_active, defaulted),
               field("created_at", &Self::created_at), field("updated_at", &Self::updated_at),
               field("row_version", &Self::row_version, defaulted));

QV_JSON_RECORD(RecurringArgs, field("recurring", &Self::recurring),
               field("expected_row_version", &Self::expected_row_version, defaulted));

// With nothing `defaulted`, an array filter needs all three elements.
QV_JSON_RECORD(RecurringInvoiceFilter, field("customer_id", &Self::customer_id), field("is_active", &Self::is_active),
               field("due_only", &Self::due_only));

// The filter as a whole may be left off, though its own fields have no defaults.
QV_JSON_RECORD(RecurringListArgs, field("filter", &Self::filter, defaulted));

// Leaves out the template, the start and end dates and the row version, so an edit needs the full
// RecurringInvoice.
QV_JSON_RECORD(RecurringInvoiceListEntry, field("id", &Self::id), field("customer_id", &Self::customer_id),
               field("customer_name", &Self::customer_name), field("frequency", &Self::frequency),
               field("interval_count", &Self::interval_count), field("next_run_date", &Self::next_run_date),
               field("last_run_date", &Self::last_run_date), field("auto_send", &Self::auto_send),
               field("is_active", &Self::is_active));

// `error` sits beside the invoice's id and number, so one record can report either outcome for its
// recurring invoice.
QV_JSON_RECORD(GeneratedInvoice, field("recurring_invoice_id", &Self::recurring_invoice_id),
               field("invoice_id", &Self::invoice_id), field("invoice_number", &Self::invoice_number),
               field("customer_name", &Self::customer_name), field("error", &Self::error));

}  // namespace qv::models
