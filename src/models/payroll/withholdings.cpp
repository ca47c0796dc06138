/*
 * Maps the owed withholding rows and the tax payment filter to JSON.
 */
#include "models/payroll/withholdings.hpp"

#include "json/record.hpp"

namespace qv::models {

// With 500 withheld, 250 from the employer and 800 paid, `owed` is -50, so readers must accept
// negative amounts.
QV_JSON_RECORD(WithholdingOwedRow, field("kind", &Self::kind), field("label", &Self::label),
               field("withheld", &Self::withheld, money), field("employer", &Self::employer, money),
               field("paid", &Self::paid, money),
               field("owed", &Self::owed, money));

QV_JSON_RECORD(TaxPaymentFilter, field("tax_type", &Self::tax_type, defaulted), field("year", &Self::year, defaulted),
               field("page", &Self::page, defaulted), field("per_page", &Self::per_page, defaulted));

}  // namespace qv::models
