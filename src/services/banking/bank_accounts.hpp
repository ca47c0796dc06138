// The store of the company's bank accounts (table bank_accounts). A bank
// account is the bank-side view of one existing ledger account: the store
// never creates, changes or removes a ledger account, and "deleting" a bank
// account only retires its row (is_active = 0).
//
// Reads join the ledger account and show its running balance as the bank
// account's current_balance (the account's own stored balance when the
// ledger account row is missing or its balance is NULL).
//
// Locks: each operation takes the connection lock for its statements and
// opens no transaction of its own; inside a caller's transaction it joins it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "json/value.hpp"

namespace qv::db {
class Connection;
class Database;
}
namespace qv::models {
struct BankAccount;
}

namespace qv::banking {

// Inserts name, institution_name, account_type, account_number_last4,
// ledger_account_id, current_balance and is_active; gives the new id. Does
// not validate (callers run validate_bank_account first). An unknown ledger
// account fails on the foreign key ("Database error: FOREIGN KEY constraint
// failed").
Result<std::int64_t> insert_bank_account(db::Database& db, const models::BankAccount& account);

// Writes the seven editable columns and updated_at of row `account.id`.
// Without an id: Validation "Bank account ID required", nothing touched. An id
// that names no row changes nothing and is no error.
Status update_bank_account_row(db::Database& db, const models::BankAccount& account);

// Retires the row (is_active = 0, updated_at now). No existence check; its
// transactions, register entries, reconciliations and mappings stay.
Status deactivate_bank_account(db::Database& db, std::int64_t id);

// The active accounts (is_active = 1), by name in byte order. No paging.
Result<std::vector<models::BankAccount>> list_active_bank_accounts(db::Database& db);

// One account, active or not. Every failure is NotFound
// "Bank account {id} not found".
Result<models::BankAccount> load_bank_account(db::Database& db, std::int64_t id);

// The check before a save, first failure winning: the name not empty after
// trimming ("Validation error: Account name cannot be empty"); a present
// institution name not blank ("Validation error: Institution name cannot be
// blank"). Gives the display text of the failure, none when it passes.
std::optional<std::string> validate_bank_account(const models::BankAccount& account);

// The record as a JSON value in its record form (keys sorted), for the LAN
// host's replies. Building a value from a record cannot fail.
json::Value bank_account_to_json_value(const models::BankAccount& account);

// The ledger account behind bank account `id`, active or not. Every failure
// is NotFound "bank account {id} not found" (lower-case b).
Result<std::int64_t> bank_ledger_account_id(db::Database& db, std::int64_t bank_account_id);
// The same read on `conn` (the caller's lock held, or the company's
// reading connection).
Result<std::int64_t> bank_ledger_account_id(db::Connection& conn, std::int64_t bank_account_id);

// The review state of the account's imported transactions, as an object
// {excluded, matched, reconciled, total, unreconciled (32-bit counts),
// unreconciled_amount (the unrounded sum of the unreconciled amounts, 0 when
// none)}. The account is not looked up: an unknown id gives all zeros. The
// figures are read in one pass over the account's rows, so they agree.
Result<json::Value> bank_account_summary(db::Database& db, std::int64_t bank_account_id);

// Refuses `ledger_account_id` when another active bank account (not
// `except_bank_account_id`) is tied to it: Validation "That ledger account
// already belongs to the bank account "{name}". Link each bank account to a
// ledger account of its own." (the lowest such id names it).
Status ensure_ledger_account_unshared(db::Database& db, std::int64_t ledger_account_id,
                                      std::optional<std::int64_t> except_bank_account_id);

}  // namespace qv::banking
