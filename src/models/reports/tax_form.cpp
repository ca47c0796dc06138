#include "models/reports/tax_form.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_ENUM(TaxFormLineKind, {Self::Income, "income"}, {Self::Deduction, "deduction"});

QV_JSON_RECORD(TaxFormLine, field("code", &Self::code), field("label", &Self::label), field("kind", &Self::kind));

QV_JSON_RECORD(TaxSummaryArgs,
               field("form", &Self::form),
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("basis", &Self::basis, defaulted));

}  // namespace qv::models
