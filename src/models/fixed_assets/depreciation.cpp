/*
 * Gives the schedule row, the posting and the run their JSON keys; a run carries its postings as
 * nested records under entries.
 */
#include "models/fixed_assets/depreciation.hpp"

#include "json/record.hpp"

namespace qv::models {

// For a cost of 1200, no prior depreciation and 100 a month, the second row holds amount 100,
// accumulated 200 and book_value 1000.
QV_JSON_RECORD(DepreciationRow,
               field("period_end", &Self::period_end),
               field("amount", &Self::amount, money),
               field("accumulated", &Self::accumulated, money),
               field("book_value", &Self::book_value, money),
               field("posted", &Self::posted));

QV_JSON_RECORD(DepreciationPosting,
               field("period_end", &Self::period_end),
               field("journal_entry_id", &Self::journal_entry_id),
               field("amount", &Self::amount, money),
               field("assets", &Self::assets));

QV_JSON_RECORD(DepreciationRun, field("entries", &Self::entries), field("total", &Self::total, money));

}  // namespace qv::models
