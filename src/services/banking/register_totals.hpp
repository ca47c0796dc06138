// What every line a register query matches adds up to, whatever page of them
// the screen shows: the figures of the register's count line. Only read.
#pragma once

#include <cstdint>

#include "app_error.hpp"
#include "models/banking/register_count_line.hpp"
#include "models/banking/register_query.hpp"

namespace qv::db {
class Database;
}

namespace qv::banking {

// The totals of exactly the lines list_bank_register_matching gives for the
// query with no limit: their number, and the payments and deposits of those
// not voided, added up exactly (as a running balance carries them) and
// rounded to cents once. For the register itself (no filter, its own order)
// from the ledger's kept totals of the account; from the register's kept
// keys when they answer the query (register_keys_answer, and the account's
// lines held); else from the one pass over the query's days. The query
// is checked as list_bank_register_matching checks it; an unknown bank
// account is NotFound "bank account {id} not found".
Result<models::RegisterTotals> register_totals(db::Database& db, std::int64_t bank_account_id,
                                               const models::RegisterQuery& query);

// register_totals with the number of every line of the account's register
// beside it (from the ledger's month totals when they can answer), both
// read under one lock.
Result<models::RegisterCountLine> register_count_line(db::Database& db, std::int64_t bank_account_id,
                                                      const models::RegisterQuery& query);

}  // namespace qv::banking
