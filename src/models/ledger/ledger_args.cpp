/*
 * Maps the small argument records of the ledger commands to JSON; leaving out a defaulted field is
 * valid input and leaves the optional empty.
 */
#include "models/ledger/ledger_args.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(DateRangeArgs,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("basis", &Self::basis, defaulted));

QV_JSON_RECORD(PeriodArgs, field("start_date", &Self::start_date), field("end_date", &Self::end_date));

// The date stays first because an array holding only the date is accepted.
QV_JSON_RECORD(AsOfArgs, field("as_of_date", &Self::as_of_date), field("basis", &Self::basis, defaulted));

QV_JSON_RECORD(IdArgs, field("id", &Self::id));

QV_JSON_RECORD(BasisArgs, field("basis", &Self::basis, defaulted));

QV_JSON_RECORD(CloseThroughArgs, field("date", &Self::date));

// Unlike the closing date above, this one may be missing, which clears the closing date.
QV_JSON_RECORD(ReopenArgs, field("date", &Self::date, defaulted));

QV_JSON_RECORD(LastForPayeeArgs,
               field("payee", &Self::payee, defaulted),
               field("vendor_id", &Self::vendor_id, defaulted));

QV_JSON_RECORD(EntityArgs, field("entity_type", &Self::entity_type), field("entity_id", &Self::entity_id));

QV_JSON_RECORD(LimitArgs, field("limit", &Self::limit, defaulted));

}  // namespace qv::models
