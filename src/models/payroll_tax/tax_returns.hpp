// The figures of the annual federal unemployment return (Form 940) and the
// two hand-entered adjustment lines of a quarter's Form 941 (written only).
// Dollars. The Form 941 and 944/943 figures are models::Form941Figures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

struct Form940Figures {
    std::int32_t year = 0;
    std::string company_name;
    std::string ein;                      // "" without a tax id
    double total_payments = 0.0;          // line 3: the year's gross wages
    double exempt_payments = 0.0;         // line 4 = 4a + 4e
    double exempt_fringe_benefits = 0.0;  // line 4a: pre-tax health, HSA, owner's health; not FUTA-exempt staff
    double exempt_other = 0.0;            // line 4e: gross pay of FUTA-exempt employees
    double excess_payments = 0.0;         // line 5, never below 0
    double subtotal = 0.0;                // line 6 = 4 + 5
    double taxable_futa_wages = 0.0;      // line 7: each employee's wages up to the FUTA wage base
    double futa_tax = 0.0;                // line 8: line 7 at the year's FUTA rate
    double total_futa_after = 0.0;        // line 12
    double deposits = 0.0;                // line 13: "futa_940" payments of the year
    double balance_due = 0.0;             // line 14, never below 0
    double overpayment = 0.0;             // line 15, never below 0
    std::vector<double> quarterly_futa;   // 4: line 16a-d
    std::optional<std::string> prior_payroll_note;
};
QV_JSON_RECORD_DECLARE(Form940Figures);

// One year and quarter; a quarter without a stored row is 0, 0 and no note.
struct Form941Adjustments {
    double sick_pay = 0.0;  // line 8
    double tips_gtl = 0.0;  // line 9
    std::optional<std::string> note;
};
QV_JSON_RECORD_DECLARE(Form941Adjustments);

}  // namespace qv::models
