// The notice about withholding booked as "other deductions" on earlier
// paychecks: what has been moved into federal and state tax, by state and
// quarter, and the paychecks still holding an amount to sort out. The two row
// records are those of payroll_tax_settings.hpp.
#pragma once

#include <vector>

#include "json/declare.hpp"
#include "models/payroll_tax/payroll_tax_settings.hpp"

namespace qv::models {

using UnresolvedWithholdingPaycheck = WithholdingReclassPaycheck;
using WithholdingReclassItem = WithholdingReclassPaycheck;

// Reply of get_withholding_reclass_notice (5 fields, JSON keys in this order).
struct WithholdingReclassNotice {
    bool acknowledged = false;
    std::vector<WithholdingReclassPeriod> periods;
    double total_state = 0.0;  // the periods' sums, rounded to cents
    double total_federal = 0.0;
    std::vector<WithholdingReclassPaycheck> unresolved;
};
QV_JSON_RECORD_DECLARE(WithholdingReclassNotice);

}  // namespace qv::models
