/*
 * Maps the command arguments to JSON; the nested brackets and class use the records of their own
 * types.
 */
#include "models/payroll_tax/remote_tax_table_args.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(LocalTaxArgs, field("local_tax_id", &Self::local_tax_id));
QV_JSON_RECORD(TableArgs, field("table_id", &Self::table_id));
QV_JSON_RECORD(TaxTypeArgs, field("tax_type", &Self::tax_type));
QV_JSON_RECORD(BracketsArgs, field("local_tax_id", &Self::local_tax_id), field("brackets", &Self::brackets));
// The key "class" is a C++ keyword, which is why the member cannot share its name.
QV_JSON_RECORD(WorkersCompClassArgs, field("class", &Self::workers_comp_class));

}  // namespace qv::models
