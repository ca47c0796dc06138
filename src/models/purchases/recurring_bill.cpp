/*
 * Maps recurring bills, the result of raising one, and the stored line template to JSON. The same
 * bill lines appear in two shapes: inside RecurringBill for clients and alone in
 * RecurringBillTemplate for storage.
 */
#include "models/purchases/recurring_bill.hpp"

#include "json/record.hpp"

namespace qv::models {

// template_error is left out of this list on purpose: listing it would send it to clients and let
// them set it.
QV_JSON_RECORD(RecurringBill, field("id", &Self::id), field("name", &Self::name),
               field("vendor_id", &Self::vendor_id), field("vendor_name", &Self::vendor_name),
               field("frequency", &Self::frequency, defaulted),
               field("interval_count", &Self::interval_count, defaulted),
               field("next_run_date", &Self::next_run_date), field("end_date", &Self::end_date),
               field("last_run_date", &Self::last_run_date), field("due_days", &Self::due_days),
               field("reference_number", &Self::reference_number), field("notes", &Self::notes),
               field("tax_amount", &Self::tax_amount, defaulted | money), field("lines", &Self::lines, defaulted),
               field("is_active", &Self::is_active, defaulted), field("total", &Self::total, defaulted | money),
               field("created_at", &Self::created_at), field("updated_at", &Self::updated_at),
               field("row_version", &Self::row_version, defaulted));

QV_JSON_RECORD(RecurringBillRunResult, field("recurring_bill_id", &Self::recurring_bill_id),
               field("name", &Self::name), field("bill_id", &Self::bill_id), field("bill_number", &Self::bill_number),
               field("bill_date", &Self::bill_date), field("total", &Self::total, money));

// lines has no default here, unlike in RecurringBill: {"lines": []} is an empty template, while {}
// is refused.
QV_JSON_RECORD(RecurringBillTemplate, field("lines", &Self::lines));

// The version to check against is this outer field, not the row_version inside the recurring bill.
QV_JSON_RECORD(RecurringBillArgs, field("recurring", &Self::recurring),
               field("expected_row_version", &Self::expected_row_version, defaulted));

}  // namespace qv::models
