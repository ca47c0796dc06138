/*
 * Maps the replies of the late-fee, reminder, waiver and statement e-mail runs to JSON; the run
 * totals carry the count option and the dollar amounts the money option.
 */
#include "models/sales/collection_runs.hpp"

#include "json/record.hpp"

namespace qv::models {

// Five invoices found due a fee, one of them skipped, give processed 5, applied 4 and one text in
// skipped.
QV_JSON_RECORD(LateFeeRunResult, field("processed", &Self::processed, count), field("applied", &Self::applied, count),
               field("total_fees_applied", &Self::total_fees_applied, money), field("results", &Self::results),
               field("skipped", &Self::skipped));

QV_JSON_RECORD(ReminderRunResult, field("processed", &Self::processed, count), field("sent", &Self::sent, count),
               field("failed", &Self::failed, count), field("results", &Self::results));

QV_JSON_RECORD(LateFeeWaiveResult, field("invoice_id", &Self::invoice_id),
               field("invoice_number", &Self::invoice_number), field("amount_waived", &Self::amount_waived, money),
               field("new_balance_due", &Self::new_balance_due, money));

// missing_letters has both options, so the key may be missing on reading and is left out on
// writing when absent.
QV_JSON_RECORD(StatementEmailRow, field("customer_id", &Self::customer_id),
               field("customer_name", &Self::customer_name), field("email", &Self::email), field("sent", &Self::sent),
               field("message", &Self::message), field("missing_letters", &Self::missing_letters, defaulted | omitted_when_absent));

}  // namespace qv::models
