/*
 * Maps a register row to JSON under keys equal to the member names.
 */
#include "models/payroll_tax/filing.hpp"

#include "json/record.hpp"

namespace qv::models {

// total_wages is the only money field and is also optional, so the flag sits on a value that may
// be absent; record_count stays a plain integer.
QV_JSON_RECORD(FilingRow,
               field("id", &Self::id),
               field("form_type", &Self::form_type),
               field("tax_year", &Self::tax_year),
               field("channel", &Self::channel),
               field("status", &Self::status),
               field("file_name", &Self::file_name),
               field("record_count", &Self::record_count),
               field("total_wages", &Self::total_wages, money),
               field("generated_at", &Self::generated_at),
               field("marked_submitted_at", &Self::marked_submitted_at));

}  // namespace qv::models
