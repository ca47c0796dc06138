/*
 * Ties the withholding notice to its JSON keys in the order the reply uses, marking its two totals
 * as money.
 */
#include "models/payroll_tax/withholding_reclass.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(WithholdingReclassNotice, field("acknowledged", &Self::acknowledged),
               field("periods", &Self::periods), field("total_state", &Self::total_state, money),
               field("total_federal", &Self::total_federal, money), field("unresolved", &Self::unresolved));

}  // namespace qv::models
