// Opening payroll figures an employee already had in the company's previous
// payroll system for one tax year, up to the last pay date it covered (at most
// one per employee and tax year). Money amounts in dollars.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// Read: every key but `id` required.
struct PriorPayroll {
    std::optional<std::int64_t> id;
    std::int64_t employee_id = 0;
    std::int32_t tax_year = 0;
    std::string as_of;  // "%Y-%m-%d"
    double gross_wages = 0.0;
    double box1_wages = 0.0;
    double federal_tax = 0.0;
    double state_tax = 0.0;
    double state_wages = 0.0;
    double ss_taxable_wages = 0.0;
    double employee_ss_tax = 0.0;
    double medicare_taxable_wages = 0.0;
    double employee_medicare_tax = 0.0;
    double ss_tips = 0.0;
    double employer_ss_tax = 0.0;
    double employer_medicare_tax = 0.0;
    double employer_futa = 0.0;
};
QV_JSON_RECORD_DECLARE(PriorPayroll);

// check_prior_payroll and set_prior_payroll on the LAN host.
struct PriorPayrollArgs {
    PriorPayroll prior;
};
QV_JSON_RECORD_DECLARE(PriorPayrollArgs);

}  // namespace qv::models
