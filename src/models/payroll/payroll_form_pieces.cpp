/*
 * Maps the Schedule B entry and the filing rows to JSON, and forces the Schedule B grid to its
 * fixed size just before it is written.
 */
#include "models/payroll/payroll_form_pieces.hpp"

#include "json/json.hpp"
#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(ScheduleBEntry, field("year", &Self::year), field("quarter", &Self::quarter),
               field("months", &Self::months, money), field("month_totals", &Self::month_totals, money),
               field("total", &Self::total, money));

QV_JSON_RECORD(PayrollFilingEntry, field("id", &Self::id), field("form_type", &Self::form_type),
               field("channel", &Self::channel), field("status", &Self::status), field("tax_year", &Self::tax_year),
               field("file_name", &Self::file_name), field("record_count", &Self::record_count),
               field("total_wages", &Self::total_wages, money), field("generated_at", &Self::generated_at),
               field("marked_submitted_at", &Self::marked_submitted_at));

// Works on its own copy, so the caller's entry keeps its shape. The totals are not recomputed: a
// day cut off here still counts in total.
ScheduleBEntry shaped_schedule_b(ScheduleBEntry entry) {
    // Must precede the loop, so that months added here as empty rows get their 31 days too. Two
    // rows of 30 days become three rows of 31, the third all zeros.
    entry.months.resize(3);
    for (auto& month : entry.months) month.resize(31, 0.0);
    entry.month_totals.resize(3, 0.0);
    return entry;
}

std::string schedule_b_entry(const std::optional<ScheduleBEntry>& entry) {
    if (!entry) return "null";
    return json::write(shaped_schedule_b(*entry));
}

}  // namespace qv::models
