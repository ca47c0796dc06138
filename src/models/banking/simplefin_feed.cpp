/*
 * Maps the bank-feed records to their JSON keys, one field table per record. The bridge's reply is
 * read through the nested tables of set, accounts and transactions, while the row and sync tables
 * shape what the commands answer. A key must match the other side's spelling exactly, whatever the
 * member is called.
 */
#include "models/banking/simplefin_feed.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(SimplefinTransaction,
               field("id", &Self::id),
               field("posted", &Self::posted),
               field("amount", &Self::amount),
               field("description", &Self::description),
               field("payee", &Self::payee),
               field("memo", &Self::memo),
               field("transacted_at", &Self::transacted_at),
               field("pending", &Self::pending),
               field("extra", &Self::extra));

// The key "balance-date" carries Unix seconds here, while "balance_date" in the row table carries
// a day as text, so the two spellings must stay apart.
QV_JSON_RECORD(SimplefinAccount,
               field("org", &Self::org),
               field("id", &Self::id),
               field("name", &Self::name),
               field("currency", &Self::currency),
               field("balance", &Self::balance),
               field("available-balance", &Self::available_balance),
               field("balance-date", &Self::balance_date),
               field("transactions", &Self::transactions),
               field("extra", &Self::extra));

// "accounts" has no `defaulted` mark, so a reply without it is not mistaken for one with zero
// accounts.
QV_JSON_RECORD(SimplefinAccountSet,
               field("errors", &Self::errors, defaulted),
               field("accounts", &Self::accounts));

// The balance is a double here, unlike the bridge's text, and is the one field marked `money`.
QV_JSON_RECORD(SimplefinAccountRow,
               field("id", &Self::id),
               field("name", &Self::name),
               field("org_name", &Self::org_name),
               field("currency", &Self::currency),
               field("balance", &Self::balance, money),
               field("balance_date", &Self::balance_date),
               field("is_mapped", &Self::is_mapped),
               field("mapped_bank_account_id", &Self::mapped_bank_account_id),
               field("mapped_bank_account_name", &Self::mapped_bank_account_name));

QV_JSON_RECORD(SimplefinSyncResult,
               field("accounts_synced", &Self::accounts_synced),
               field("transactions_imported", &Self::transactions_imported),
               field("transactions_skipped", &Self::transactions_skipped),
               field("errors", &Self::errors),
               field("rules", &Self::rules));

QV_JSON_RECORD(MappingArgs, field("mapping", &Self::mapping));

}  // namespace qv::models
