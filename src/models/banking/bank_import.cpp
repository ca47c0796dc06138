/*
 * Binds the outcome of a bank import to JSON keys: the counts, the errors, the batch id and the
 * result of the rules.
 */
#include "models/banking/bank_import.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(BankImportResult,
               field("total_transactions", &Self::total_transactions),
               field("imported", &Self::imported),
               field("duplicates_skipped", &Self::duplicates_skipped),
               field("errors", &Self::errors),
               field("batch_id", &Self::batch_id),
               field("rules", &Self::rules));

}  // namespace qv::models
