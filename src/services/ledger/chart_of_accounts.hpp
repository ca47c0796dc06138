// The chart of accounts: reading, creating, changing and deleting accounts,
// with the rules that keep built-in accounts (is_system_account, or a
// system_role) in place. Every operation holds the connection lock for its
// statements; the writers run their checks and their write in one
// transaction (joining the caller's when one is open).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Account;
struct AccountTypeRow;
}  // namespace qv::models

namespace qv::ledger {

// One account with its type's name, category and normal balance;
// NotFound "Account {id} not found" when no account has the id.
Result<models::Account> load_account(db::Database& db, std::int64_t id);
// Every account, retired ones too, by account_number as plain text.
Result<std::vector<models::Account>> list_all_accounts(db::Database& db);
// The accounts with is_active = 1, by account_number as plain text.
Result<std::vector<models::Account>> list_active_accounts(db::Database& db);
// The rows of account_types by id.
Result<std::vector<models::AccountTypeRow>> load_account_types(db::Database& db);

// None when the account may be stored; otherwise the display text of the
// refusal: "Validation error: Account number cannot be empty", then
// "... Account name cannot be empty" (both after trimming).
std::optional<std::string> validate_account(const models::Account& account);

// Inserts number, name, type, parent, description and is_active; gives the
// new id. is_system_account is always stored false: only the built-in chart
// makes built-in accounts. Refused before the insert: a number in use (the
// text of update_account_row), an unknown type (NotFound "Account type {id}
// not found") or parent (NotFound "Account {id} not found").
Result<std::int64_t> insert_account(db::Database& db, const models::Account& account);

// Changes the stored account `account.id`, refusing (Validation, before
// anything is written): no id ("Account ID required"); a number another
// account uses ("Account number {number} is already used by {name}. Account
// numbers must be unique."); for any other account an unknown type or parent
// (NotFound), or a parent that is the account itself or one of its
// sub-accounts ("An account can't be placed under itself or one of its own
// sub-accounts."); for a built-in account a new type, then a new
// parent ("The {type|parent account} of a built-in account can't be changed
// — ..."), and hiding it while it is in use (check_account_can_be_hidden).
// A built-in account gets number, name, description and is_active written;
// any other account also its type and parent.
Status update_account_row(db::Database& db, const models::Account& account);

// Validation when the stored account has a balance above 0.005 in size, or
// journal lines: "{number} — {name} has {count} transaction{s} posted to it,
// so it can't be hidden. ..."
Status check_account_can_be_hidden(db::Database& db, const models::Account& stored);

// Deletes an account that nothing uses, refusing in this order: unknown id
// (NotFound), built in, journal lines or a non-zero balance, sub-accounts,
// then any other record that names it, by kind ("This account is in use by
// bank accounts and products, ...", db/row_holders.hpp).
Status delete_account_row(db::Database& db, std::int64_t id);

// The number of rows in other tables that point at the account (each product
// counted once however many of its three account columns name it).
Result<std::int64_t> count_account_references(db::Database& db, std::int64_t id);

}  // namespace qv::ledger
