// Opening balances of accounts: what each account held on the day the books
// started here. Each is one journal entry of source ("opening_balance",
// account id) between the account and Opening Balance Equity (default number
// "3900"), numbered "OB-" + 8 characters and described "Opening balance —
// {number} {name}". Receivables, payables and undeposited funds get none
// (open invoices, unpaid bills and deposits carry those).
#pragma once

#include <cstdint>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct OpeningBalances;
}

namespace qv::ledger {

// Sets the account's opening balance as of `date` ("YYYY-MM-DD", label
// "Opening balance date"), replacing any earlier opening entry of the
// account; an amount below half a cent (after rounding to cents) leaves none.
// `amount` is in the direction of the account's normal balance: positive on
// its normal side, negative on the other (an overdrawn checking account).
// Refused before anything is written: a bad date, an unknown account
// (NotFound), the receivables, payables and undeposited-funds accounts, and
// Opening Balance Equity itself. The removal of the old entry and the posting
// of the new one are one transaction: a refusal of either (closed period,
// finalized reconciliation) leaves the old entry in place. An "UPDATE" audit
// row on ("accounts", id) follows the commit; its failure is not reported.
Status set_account_opening_balance(db::Database& db, std::int64_t account_id, std::string_view date, double amount);

// Everything entered as opening balances, read under one hold of the
// connection lock (one consistent picture). Changes nothing.
Result<models::OpeningBalances> read_opening_balances(db::Database& db);

}  // namespace qv::ledger
