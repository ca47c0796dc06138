// The state side of one paycheck: the primary state, the state tables it
// needs, the state income tax across work states and the employer's state
// unemployment tax (SUTA). The per-state formula is
// payroll::state_withholding_for_state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

#include "app_error.hpp"
#include "models/payroll/employee.hpp"
#include "models/payroll/paycheck.hpp"
#include "services/payroll/state_withholding.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// The paycheck's work state, else the employee's work state, else the home
// state, each only when not blank after trimming (the text itself is kept
// untrimmed); "XX" when none is set.
std::string paycheck_primary_state(const models::Employee& e, const models::PayrollInput& in);

// Hours times the base rate plus each fringe rate paid as cash.
double allocation_cash_pay(const models::WageAllocationInput& a);

// The newest active table (with its brackets) of the primary state and of
// every allocation's work state, keyed by the code as written; a state
// without an active table is left out. A Georgia 2026 table at 4.99 % is
// replaced, for pay dates before "2026-05-11", by the figures in force until
// then (5.19 %); the stored table is not changed. A failed read is returned.
Result<payroll::StateTaxTables> collect_paycheck_state_tables(db::Database& db, const models::Employee& e,
                                                              const models::PayrollInput& in,
                                                              std::string_view pay_date);

// The newest active table of one state code (as written) with its brackets
// and the Georgia adjustment; none without an active table.
Result<std::optional<payroll::LoadedStateTaxTable>> load_paycheck_state_table(db::Database& db, std::string_view code,
                                                                             std::string_view pay_date);

// The Georgia adjustment above, on one loaded table.
void adjust_georgia_table(models::StateTaxTable& t, std::string_view pay_date);

// The employee's state filing status text mapped to a filing status; no
// text or an unknown one gives the federal filing status.
models::FilingStatus state_filing_status_of(const models::Employee& e);

// The paycheck's state wages by state, in cents, adding up to `state_wages`
// rounded (gross pay less the pre-tax deductions: the one figure of boxes 1
// and 16, with allocation lines or without). Without an allocation naming a
// work state it all goes to the primary state. Otherwise gross pay is split
// first, each allocation's cash pay to its state (the primary one when it
// names none) and what gross pay holds beyond them to the primary state,
// and the state wages follow those shares, so each state bears its part of
// the pre-tax deductions; the primary state takes the rounding cent. States
// with no share are left out; sorted by code.
std::vector<std::pair<std::string, double>> paycheck_state_wages(const models::Employee& e,
                                                                 const models::PayrollInput& in, double gross_pay,
                                                                 double state_wages);

// The state income tax of the paycheck, rounded to cents: each state's
// formula on its part of paycheck_state_wages. An exempt employee is withheld
// only for other states (and nothing without an allocation naming one), with
// no reduction or extra; otherwise a CT employee's reduced withholding comes
// off (not below 0) and the extra withholding is added.
double paycheck_state_tax(const payroll::StateTaxTables& tables, const models::Employee& e,
                          const models::PayrollInput& in, double state_wages, double gross_pay);

// The employer's rate notice in force for a state and year.
struct SutaRateInForce {
    double rate = 0.027;        // fraction
    double wage_base = 7000.0;  // dollars per employee and year
};

// The notice of the state with the highest tax year not after `tax_year`;
// without one, 2.7 % of the first 7000. "XX" or a blank state matches none.
Result<SutaRateInForce> employer_suta_rate_in_force(db::Database& db, std::string_view state_code,
                                                    std::int32_t tax_year);

// An employer's tax on wages up to a yearly wage base (FUTA, SUTA), worked
// on the year to date: the tax through this paycheck, rate × the year's
// wages up to the base rounded to cents, less the same through the one
// before. The year's paychecks add up to the year's wages × rate rounded
// once, and the paycheck that reaches the base takes up the cents. 0 once
// `ytd_wages` (wages of the year before this paycheck) reached the base.
double year_to_date_wage_tax(double rate, double wage_base, double wages, double ytd_wages);

// The employer's SUTA on the paycheck's FICA wages by year_to_date_wage_tax;
// 0 when exempt.
double employer_suta_amount(const SutaRateInForce& rate, bool suta_exempt, double fica_wages, double ytd_fica_wages);

}  // namespace qv::payroll_tax
