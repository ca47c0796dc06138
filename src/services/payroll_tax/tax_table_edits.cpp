/*
 * Puts the checks and the transaction around repository calls that replace, assign or delete tax
 * table rows. Rules that depend only on the input are tested before a transaction is opened; rules
 * that depend on stored rows are tested inside it, next to the write they protect. A failure
 * returned from the lambda is what makes the transaction roll back.
 */
#include "services/payroll_tax/tax_table_edits.hpp"

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/payroll_tax/local_tax_rows.hpp"
#include "repositories/payroll_tax/state_tax_table_rows.hpp"
#include "services/payroll_tax/rate_checks.hpp"

namespace qv::payroll_tax {

Status save_state_tax_brackets(db::Database& db, std::int64_t table_id,
                               const std::vector<models::StateTaxBracket>& brackets) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Refuses an unknown table before the stored brackets are touched, even when the new list
        // is empty.
        if (auto r = db::require_row(c, "state_tax_tables", table_id, "State tax table"); !r) return r;
        return repo::replace_state_tax_brackets(db, table_id, brackets);
    });
}

Status save_local_tax_brackets(db::Database& db, std::int64_t local_tax_id,
                               const std::vector<models::LocalTaxBracket>& brackets) {
    // A bad list is turned away here without opening a transaction.
    if (auto r = check_local_tax_brackets(brackets); !r) return r;
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (auto r = db::require_row(c, "local_tax_definitions", local_tax_id, "Local tax"); !r) return r;
        return repo::replace_local_tax_brackets(db, local_tax_id, brackets);
    });
}

Result<std::int64_t> assign_local_tax_to_employee(db::Database& db, const models::EmployeeLocalTax& assignment) {
    if (auto r = check_local_tax_assignment(assignment); !r) return fail(r.error());
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        // The order of this list decides which missing row is named when both are absent.
        if (auto r = db::require_rows(c, {{"employees", assignment.employee_id, "Employee"},
                                          {"local_tax_definitions", assignment.local_tax_id, "Local tax"}});
            !r)
            return fail(r.error());
        return repo::upsert_employee_local_tax(db, assignment);
    });
}

Status delete_local_tax_definition(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&]() -> Status {
        // The usage test shares the transaction with the delete, so the answer still holds when
        // the rows go. A failed query is returned as an error and not taken as "unused".
        auto used = repo::local_tax_used_on_paychecks(db, id);
        if (!used) return fail(used.error());
        if (*used) return fail(AppError::business_rule(kLocalTaxInUseMessage));
        return repo::remove_local_tax_definition(db, id);
    });
}

}  // namespace qv::payroll_tax
