// Row readers of bank accounts and of the bank-feed account mappings. Columns
// are read by name; a list fails as a whole on its first failing row (or a
// failure while stepping), and the caller maps the failure to its error.
#pragma once

#include <string_view>
#include <vector>

#include "db/db_error.hpp"
#include "models/banking/bank_account.hpp"
#include "repositories/rows/column.hpp"

namespace qv::db {
class Stmt;
}

namespace qv::repo {

// The stored account_type as a kind: lower-cased (nothing trimmed), then
// "checking", "savings", "loan", "investment", "credit_card", and also
// "credit" and "creditcard" (credit card); any other text is `other`.
models::BankAccountType parse_bank_account_type(std::string_view stored);

// The bank account columns by name, resolved once per statement. The account
// query selects ba.* of bank_accounts, then the ledger account's name as
// ledger_name, its account_number as ledger_number and
// COALESCE(a.current_balance, ba.current_balance) AS live_balance.
class BankAccountColumns : public rows::ColumnLookup {
public:
    BankAccountColumns();
};

// The shown balance of a bank account row: live_balance read as a real when
// that read succeeds, else the row's own current_balance (whose failure, e.g.
// a NULL, fails the row).
DbResult<double> read_bank_account_balance(const db::Stmt& st, BankAccountColumns& cols);

// One bank account by column name. A NULL account_type, id, name or
// ledger_account_id, or an is_active outside 32 bits, fails the row;
// is_active is true only for exactly 1.
DbResult<models::BankAccount> read_bank_account_row(const db::Stmt& st, BankAccountColumns& cols);

// Every row of a prepared and bound bank account query, in query order.
DbResult<std::vector<models::BankAccount>> read_bank_account_rows(db::Stmt& st);

// Every row of a prepared and bound mapping query (sm.* of
// simplefin_account_mappings, then the bank account's name as bank_name).
DbResult<std::vector<models::SimplefinAccountMapping>> read_simplefin_mapping_rows(db::Stmt& st);

}  // namespace qv::repo
