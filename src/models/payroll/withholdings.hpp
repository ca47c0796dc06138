// Money withheld from paychecks (or added by the employer) that is owed to
// someone else, against what was paid over; and the filter of the recorded
// tax payments. Dollars.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// One kind of withholding for a period; `kind` is also the `tax_type` of its
// payments.
struct WithholdingOwedRow {
    std::string kind;   // "retirement_plan", "health_insurance", "hsa", "garnishment", "other_deduction"
    std::string label;
    double withheld = 0.0;
    double employer = 0.0;
    double paid = 0.0;
    double owed = 0.0;  // withheld + employer - paid; negative when more was paid
};
QV_JSON_RECORD_DECLARE(WithholdingOwedRow);

// list_tax_payments: every key may be missing.
struct TaxPaymentFilter {
    std::optional<std::string> tax_type;  // exact
    std::optional<std::int32_t> year;     // of period_start
    std::optional<std::int32_t> page;
    std::optional<std::int32_t> per_page;
};
QV_JSON_RECORD_DECLARE(TaxPaymentFilter);

}  // namespace qv::models
