// The saves of state unemployment and local tax settings with their figures
// checked first: rates as fractions between 0 and 1, wage bases and amounts
// not negative and within the limit, years and dates real, the rows named
// found. A refusal writes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "app_error.hpp"
#include "models/payroll_tax/local_tax.hpp"
#include "models/payroll_tax/state_tax_table.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// "Enter the year the table is for." outside 2000..2100, the rates ("Minimum
// rate must be a fraction between 0 and 1") and the wage base, then
// repo::save_state_suta_table.
Result<std::int64_t> store_state_suta_table(db::Database& db, const models::StateSutaTable& table);

// The wage base within the limit, then repo::store_employer_suta_rate (which
// checks the state, year, rate and a wage base above 0).
Result<std::int64_t> store_employer_suta_rate(db::Database& db, const models::EmployerSutaRate& rate);

// "Name cannot be empty", the default rate, the wage-base limit; an update's
// unknown id refused by name ("Local tax definition 9 not found"). The stored row's id.
Result<std::int64_t> store_local_tax_definition(db::Database& db, const models::LocalTaxDefinition& definition);

// Each bracket's incomes and base amount, and its rate ("Bracket 2 rate ...").
Status check_local_tax_brackets(const std::vector<models::LocalTaxBracket>& brackets);

// The override rate, the effective and end dates ("The assignment ends before
// it starts").
Status check_local_tax_assignment(const models::EmployeeLocalTax& assignment);

}  // namespace qv::payroll_tax
