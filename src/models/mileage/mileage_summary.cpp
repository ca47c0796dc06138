/*
 * Gives the JSON form of three results: the totals over trips, the totals of one group and the
 * outcome of a reimbursement. Dollar sums carry the money option, miles do not.
 */
#include "models/mileage/mileage_summary.hpp"

#include "json/record.hpp"

namespace qv::models {

// Under a status filter the three counts need not add up to total_entries, since they still cover
// the other statuses.
QV_JSON_RECORD(MileageSummary, field("total_entries", &Self::total_entries),
               field("total_miles", &Self::total_miles), field("total_amount", &Self::total_amount, money),
               field("pending_count", &Self::pending_count), field("approved_count", &Self::approved_count),
               field("reimbursed_count", &Self::reimbursed_count));

QV_JSON_RECORD(MileageGroupSummary, field("group_id", &Self::group_id), field("group_name", &Self::group_name),
               field("total_entries", &Self::total_entries), field("total_miles", &Self::total_miles),
               field("total_amount", &Self::total_amount, money));

// Repeated ids count once: a request for trips 4, 4 and 9 gives entries 2.
QV_JSON_RECORD(MileageReimbursement, field("journal_entry_id", &Self::journal_entry_id),
               field("entries", &Self::entries), field("total", &Self::total, money));

}  // namespace qv::models
