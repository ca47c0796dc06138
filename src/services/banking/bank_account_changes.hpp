// The front end's changes of a bank account: each runs its checks, the store
// call, its "bank_accounts" audit row and the read-back in one transaction,
// so a refused or failed change leaves the books as they were. The audit
// values are the compact object {"institution_name":...,"name":...}; a failed
// audit insert is only reported on standard error and the change stands.
// Failures come back as the display text the command rejects with.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace qv::db {
class Database;
}
namespace qv::models {
struct BankAccount;
}

namespace qv::banking {

// validate_bank_account; the ledger account not already used by another
// active bank account; insert; audit "INSERT" (new values from the record as
// sent); the stored account read back.
std::expected<models::BankAccount, std::string> create_bank_account(db::Database& db,
                                                                    const models::BankAccount& account);

// validate_bank_account; "Bank account ID required" (bare) without an id;
// "Not found: Bank account {id} not found" for an id that names no row; when
// ledger_account_id changes, the ledger account not used by another active
// bank account; the update; audit "UPDATE" (old values from the stored row,
// new from the record); the account read back.
std::expected<models::BankAccount, std::string> update_bank_account(db::Database& db,
                                                                    const models::BankAccount& account);

// Retires the account: "Not found: Bank account {id} not found" for an id that
// names no row; an account already retired is retired again. Audit "DELETE"
// with the old values.
std::expected<void, std::string> retire_bank_account(db::Database& db, std::int64_t id);

}  // namespace qv::banking
