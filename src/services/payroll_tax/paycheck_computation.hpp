// Gross-to-net figures of one paycheck: pay by kind, benefits, federal and
// state income tax, Social Security and Medicare, FUTA and SUTA, total
// deductions and net pay. Local taxes and garnishments are settled by the
// caller afterwards (local_tax_withholding.hpp, garnishment_withholding.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app_error.hpp"
#include "models/payroll/employee.hpp"
#include "models/payroll/paycheck.hpp"
#include "services/payroll/state_withholding.hpp"
#include "services/payroll_tax/paycheck_state.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// What the computation reads from the company file.
struct PaycheckBooks {
    payroll::StateTaxTables state_tables;
    SutaRateInForce suta;
    std::string entity_type;  // company settings; "s_corp" / "llc_s_corp" move an owner's health insurance into pay
};

// The paycheck's figures from already loaded tables. Pure. The record's id
// and pay run are left empty for the caller; other_deductions and
// garnishment_amount are 0; advance_amount and advance_repayment are the
// input's (settled with the garnishments).
models::PayrollItem paycheck_figures(const models::Employee& e, const models::PayrollInput& in,
                                     std::int32_t tax_year, const PaycheckBooks& books);

// The wages federal and state income tax are figured on: gross pay less the
// pre-tax deductions (retirement deferral, HSA, and the premiums when the
// employee's are pre-tax), not below 0. Dollars, unrounded.
double income_tax_wages(const models::Employee& e, const models::PayrollItem& item);

// Reads the state tables of the paycheck's states, the company settings and
// the employer's SUTA notice, then paycheck_figures. Writes nothing. Any
// failed read is returned, unreadable company settings included (the
// S-corporation treatment of an owner's health insurance depends on them).
Result<models::PayrollItem> compute_paycheck(db::Database& db, const models::Employee& e,
                                             const models::PayrollInput& in, std::int32_t tax_year,
                                             std::string_view pay_date);

}  // namespace qv::payroll_tax
