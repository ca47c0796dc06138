/*
 * Binds the JSON keys of the books and reports commands to their argument structs, one table per
 * struct. Dates, modes and tax forms pass through as plain text, and no field is marked defaulted.
 */
#include "models/ledger/remote_books_args.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(FormArgs, field("form", &Self::form));
QV_JSON_RECORD(TaxFormArgs, field("form", &Self::form));
QV_JSON_RECORD(SetTaxLineArgs, field("account_id", &Self::account_id), field("form", &Self::form),
               field("line", &Self::line));
// A missing basis stays none after reading; "accrual" is not filled in here.
QV_JSON_RECORD(ComparativePlArgs, field("start_date", &Self::start_date), field("end_date", &Self::end_date),
               field("mode", &Self::mode), field("basis", &Self::basis), field("class_id", &Self::class_id));
QV_JSON_RECORD(CustomTransactionArgs, field("start_date", &Self::start_date), field("end_date", &Self::end_date),
               field("account_id", &Self::account_id), field("source_type", &Self::source_type),
               field("group_by", &Self::group_by));
// The filter is not defaulted, unlike the one in ClassListArgs, so its key must be sent even when
// nothing is to be filtered.
QV_JSON_RECORD(AuditArgs, field("filter", &Self::filter));
QV_JSON_RECORD(DateArgs, field("date", &Self::date));

}  // namespace qv::models
