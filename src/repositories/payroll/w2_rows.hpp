// The reads behind the W-2 figures of one tax year: the processed payroll per
// employee, the opening balances with their employee, the local taxes
// withheld per employee and the employer's identification. Each function
// takes the connection lock for its own statement and joins a caller's
// transaction; the W-2 service runs them all in one read transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/payroll/prior_payroll.hpp"
#include "models/payroll/w2_report.hpp"

namespace qv::db {
class Database;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// One employee's W-2 entry before the Social Security number is chosen, with
// the stored number (maybe sealed) and its last four digits.
struct W2Source {
    models::W2Employee entry;  // boxes unrounded; employee_ssn unset
    std::optional<std::string> ssn_stored;
    std::optional<std::string> ssn_last_four;
};

// One row of the payroll-totals query, by column name, with the box rules
// applied: box 1 = gross - retirement - HSA - pre-tax health (premiums count
// as pre-tax unless `health_insurance_pretax` reads false; NULL is pre-tax),
// not below 0; box 7 = the smaller of tips and SS taxable wages, box 3 = SS
// taxable wages - box 7, both not below 0; box 12 "D"/"E"/"F"/"S" for the plan
// type's deferrals and "W" for HSA (each above half a cent, rounded to cents);
// box 14 "S-corp health"; box 13 unless the plan type is "none"; box 16 =
// box 1. A column that cannot be read fails the row.
DbResult<W2Source> read_w2_totals_row(const db::Stmt& st, std::int32_t tax_year);

// Employees with paychecks on processed runs paid in the year, by last then
// first name. A row that cannot be read fails the whole list.
Result<std::vector<W2Source>> w2_payroll_totals(db::Database& db, std::int32_t tax_year);

// An opening-balance row of the year with its employee's name, address and
// stored numbers (entry boxes left at 0).
struct W2OpeningRow {
    models::PriorPayroll prior;
    W2Source employee;
    std::string state_code;
};
// The year's opening balances by id, each with its employee and the state
// they count in (the employee's work state, else home state, upper-cased;
// "" when none is known); a row whose
// employee no longer exists is left out. A row that cannot be read fails the list.
Result<std::vector<W2OpeningRow>> w2_opening_balances(db::Database& db, std::int32_t tax_year);

// One employee's pay of the year for work in one state (the paycheck's state
// of repositories/payroll/paycheck_state_sql.hpp): box 16 by the box 1 rule
// over those paychecks only, and the state tax withheld on them. Unrounded.
struct W2StatePay {
    std::int64_t employee_id = 0;
    std::string state_code;  // "" when no state is known
    double state_wages = 0.0;
    double state_tax = 0.0;
};
// One row per employee and state on processed runs paid in the year, by
// employee, then the state's first pay date, then the state.
Result<std::vector<W2StatePay>> w2_state_pay(db::Database& db, std::int32_t tax_year);

// One employee's local income tax of the year under one local tax
// (employer-paid ones left out).
struct W2LocalTaxes {
    std::int64_t employee_id = 0;
    std::int64_t local_tax_id = 0;
    double taxable_wages = 0.0;
    double tax = 0.0;
    std::string locality;  // the local tax's name ("" when its definition is gone)
};
// One row per employee and local tax on processed runs paid in the year, by
// employee, then locality name.
Result<std::vector<W2LocalTaxes>> w2_local_taxes(db::Database& db, std::int32_t tax_year);

// The employer's identification from the company settings.
struct W2Employer {
    std::optional<std::string> ein;       // tax_id, none when blank
    std::optional<std::string> name;      // company_name
    std::optional<std::string> address;   // first address line, line break, "City, ST ZIP"; none when empty
    std::string home_state;               // the company's state, trimmed and upper-cased ("" when not set)
};
// No settings row gives an employer with every field empty. The employer's
// IDs by state and locality are repo::employer_tax_id_maps.
Result<W2Employer> w2_employer(db::Database& db);

}  // namespace qv::repo
