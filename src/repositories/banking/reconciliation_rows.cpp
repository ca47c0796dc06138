/*
 * Fills one reconciliation or one worksheet line from the statement's current row, by position, so
 * the caller's SELECT has to list its columns in exactly this order. The columns go through one
 * RowReader, and finish gives back either the model or the row's error.
 */
#include "repositories/banking/reconciliation_rows.hpp"

#include "db/statement.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

DbResult<models::BankReconciliation> reconciliation_from_row(const db::Stmt& st, bool owed_orientation) {
    rows::RowReader r(st);
    models::BankReconciliation rec;
    rec.id = r.integer(0);
    rec.bank_account_id = r.integer(1);
    rec.statement_date = r.text(2);
    rec.statement_ending_balance = r.real(3);
    rec.beginning_balance = r.real(4);
    // Not a column of the row, so the positions run on without a gap: status is 5.
    rec.owed_orientation = owed_orientation;
    rec.status = r.text(5);
    rec.notes = r.opt_text(6);
    rec.finalized_at = r.opt_text(7);
    rec.created_at = r.opt_text(8);
    rec.updated_at = r.opt_text(9);
    return r.finish(std::move(rec));
}

DbResult<models::ReconciliationLine> reconciliation_line_from_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::ReconciliationLine l;
    l.journal_entry_line_id = r.integer(0);
    l.journal_entry_id = r.integer(1);
    l.entry_date = r.text(2);
    l.entry_number = r.text(3);
    l.description = r.opt_text(4);
    l.amount = r.real(5);
    l.source_type = r.opt_text(6);
    l.source_id = r.opt_integer(7);
    l.cleared = r.nonzero_flag(8);
    return r.finish(std::move(l));
}

}  // namespace qv::repo
