// The store of local taxes: definitions (local_tax_definitions), their
// brackets, employee assignments and the amounts of each paycheck. Every
// operation takes the connection lock across its statements (re-entrant: it
// joins a caller's transaction) and validates nothing beyond the columns'
// constraints and foreign keys. Database failures come back through the
// database-error mapper.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "models/payroll_tax/local_tax.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

// The tax's brackets by display_order, then min_income; none is an empty list.
Result<std::vector<models::LocalTaxBracket>> load_local_tax_brackets(db::Database& db, std::int64_t local_tax_id);

// Deletes the tax's brackets, then inserts the list in order under
// `local_tax_id` with display_order 0, 1, 2, ... by position (the brackets'
// own id, local_tax_id and display_order are ignored). Stops at the first
// failing statement; atomic only inside the caller's transaction
// (payroll_tax::save_local_tax_brackets wraps it).
Status replace_local_tax_brackets(db::Database& db, std::int64_t local_tax_id,
                                  const std::vector<models::LocalTaxBracket>& brackets);

// Inserts the definition (id, time stamps and bracket_count ignored); the new id.
Result<std::int64_t> insert_local_tax_definition(db::Database& db, const models::LocalTaxDefinition& definition);

// Deletes the definition with its brackets and assignments (cascades). No
// such row: NotFound "Local tax definition {id} not found". Callers check
// first that no paycheck names it.
Status remove_local_tax_definition(db::Database& db, std::int64_t id);

// Whether any payroll_local_taxes row names the definition.
Result<bool> local_tax_used_on_paychecks(db::Database& db, std::int64_t id);

// Rewrites the definition whose id is the record's (updated_at now; brackets
// untouched). Without id: the validation error "Local tax ID required" and no
// statement. An id without a row changes nothing and succeeds.
Status amend_local_tax_definition(db::Database& db, const models::LocalTaxDefinition& definition);

// The employee's active assignments with the definition's name, jurisdiction
// and default rate, by the definition's display_order, then name.
Result<std::vector<models::EmployeeLocalTax>> load_employee_local_taxes(db::Database& db, std::int64_t employee_id);

// The definitions passing the filter (is_active, is_employer_paid), by
// display_order then name (byte order), paged when page or per_page is given
// (per_page at least 1, default 50; page 2 and up skips (page - 1) pages);
// bracket_count filled.
Result<std::vector<models::LocalTaxDefinition>> list_local_tax_definitions(db::Database& db,
                                                                           const models::LocalTaxFilter& filter);

// One definition with bracket_count. No row: not found "Local tax definition
// {id} not found"; a database failure stays the database error.
Result<models::LocalTaxDefinition> load_local_tax_definition(db::Database& db, std::int64_t id);

// Inserts the (employee, tax) assignment, or overwrites rate_override,
// is_active and both dates of the existing row of the pair (active or not),
// keeping its id and created_at; the row id.
Result<std::int64_t> upsert_employee_local_tax(db::Database& db, const models::EmployeeLocalTax& assignment);

// The paycheck's local tax rows with the definition's name (database order).
Result<std::vector<models::PayrollLocalTax>> load_payroll_item_local_taxes(db::Database& db,
                                                                           std::int64_t payroll_item_id);

// Clears is_active of the assignment; the row stays. No row is no error.
Status deactivate_employee_local_tax(db::Database& db, std::int64_t employee_id, std::int64_t local_tax_id);

// Deletes the paycheck's local tax rows (before it is worked out again or deleted).
Status delete_payroll_item_local_taxes(db::Database& db, std::int64_t payroll_item_id);

// Every definition (display_order, then name) with the sums of taxable wages
// and tax over the paychecks of processed pay runs whose pay date lies in
// [start_date, end_date] (text comparison); zeros when it has none there.
Result<std::vector<models::LocalTaxSummaryRow>> local_tax_summary(db::Database& db, const std::string& start_date,
                                                                  const std::string& end_date);

}  // namespace qv::repo
