#include "models/reports/tax_form.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_ENUM(TaxFormLineKind, {Self::Income, "income"}, {Self::Deduction, "deduction"});

QV_JSON_RECORD(TaxFormLine, field("code", &Self::code), field("label", &Self::label), field("kind", &Self::kind));

}  // namespace qv::models
