// Whole-list edits of state and local tax tables, and the removal of a local
// tax: each runs in one transaction, so a failure leaves the stored rows as
// they were (withholding never meets a half-written schedule).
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

// Replaces every bracket of the state table with `brackets`, filed under
// `table_id` whatever they name. A repeated (filing status, order) or an
// unknown table fails and the old brackets stay.
Status save_state_tax_brackets(db::Database& db, std::int64_t table_id,
                               const std::vector<models::StateTaxBracket>& brackets);

// Replaces the local tax's brackets (numbered 0, 1, 2 by position), after
// check_local_tax_brackets (rate_checks.hpp). A failure keeps the old brackets.
Status save_local_tax_brackets(db::Database& db, std::int64_t local_tax_id,
                               const std::vector<models::LocalTaxBracket>& brackets);

// Saves the (employee, tax) assignment as repo::upsert_employee_local_tax
// does, after check_local_tax_assignment (rate_checks.hpp); the row id. An employee or local tax that does not exist is refused
// by name ("Employee {id} not found", then "Local tax {id} not found") before
// anything is written.
Result<std::int64_t> assign_local_tax_to_employee(db::Database& db, const models::EmployeeLocalTax& assignment);

// Deletes the local tax with its brackets and assignments, unless a paycheck
// withheld it: then the business-rule refusal kLocalTaxInUseMessage (past pay
// and W-2 boxes 18-20 must not change). No such row: success.
Status delete_local_tax_definition(db::Database& db, std::int64_t id);

inline constexpr const char* kLocalTaxInUseMessage =
    "This local tax was withheld on paychecks already, so it can't be deleted — past pay and W-2s would change. "
    "Make it inactive instead.";

}  // namespace qv::payroll_tax
