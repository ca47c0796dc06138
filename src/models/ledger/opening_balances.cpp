/*
 * Gives the opening balance overview its JSON form, with account rows mapped here and nested in
 * the combined record.
 */
#include "models/ledger/opening_balances.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(OpeningBalanceRow,
               field("account_id", &Self::account_id),
               field("account_number", &Self::account_number),
               field("name", &Self::name),
               field("category", &Self::category),
               field("amount", &Self::amount, money),
               field("date", &Self::date),
               field("journal_entry_id", &Self::journal_entry_id));

// equity_balance is signed: credits of 500.00 against debits of 200.00 give 300.00, and the
// reverse gives -300.00.
QV_JSON_RECORD(OpeningBalances,
               field("as_of", &Self::as_of),
               field("accounts", &Self::accounts),
               field("invoices", &Self::invoices),
               field("bills", &Self::bills),
               field("equity_balance", &Self::equity_balance, money),
               field("equity_account_id", &Self::equity_account_id));

}  // namespace qv::models
