// Row readers of bank reconciliations and of the worksheet's candidate lines,
// by position. A column that cannot be read fails the row; callers fail the
// whole list with it.
#pragma once

#include "db/db_error.hpp"
#include "models/banking/reconciliation.hpp"

namespace qv::db {
class Stmt;
}

namespace qv::repo {

// Positions 0-9: id, bank_account_id, statement_date, statement_ending_balance,
// beginning_balance, status, notes, finalized_at, created_at, updated_at (the
// last four may be NULL). owed_orientation is the caller's.
DbResult<models::BankReconciliation> reconciliation_from_row(const db::Stmt& st, bool owed_orientation);

// Positions 0-8: line id, entry id, entry date, entry number, line
// description, amount, source type, source id (those three may be NULL), and
// the cleared flag (true when not 0).
DbResult<models::ReconciliationLine> reconciliation_line_from_row(const db::Stmt& st);

}  // namespace qv::repo
