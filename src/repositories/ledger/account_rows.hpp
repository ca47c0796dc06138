// The chart of accounts' queries and their row readers: accounts with their
// type, the account types, and the invoices and bills that carry an opening
// balance on an account. Every function runs on the caller's connection (the
// caller holds the connection lock, and may be inside a transaction); failures
// come back through the database-error mapper.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/ledger/account.hpp"
#include "repositories/rows/column.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// The account columns by name, resolved once per statement. The account query
// selects `a.*` of accounts, then the type's name (as type_name), category and
// normal balance joined with LEFT JOIN; `name` is the account's own name.
class AccountColumns : public rows::ColumnLookup {
public:
    AccountColumns();
};

// One account by column name. `is_system_account` and `is_active` are true
// only when they hold exactly 1; a NULL in either, or in `current_balance`,
// fails the row. The type's columns are optional (LEFT JOIN).
DbResult<models::Account> read_account_row(const db::Stmt& st, AccountColumns& cols);

// The account type columns by name (`SELECT * FROM account_types`).
class AccountTypeColumns : public rows::ColumnLookup {
public:
    AccountTypeColumns();
};
DbResult<models::AccountTypeRow> read_account_type_row(const db::Stmt& st, AccountTypeColumns& cols);

// Positions 0-6: id, number, party name, date, due date, total (as `amount`),
// balance due.
DbResult<models::OpeningDocumentRow> read_opening_balance_document_row(const db::Stmt& st);

// Every account, retired ones too, by account number.
Result<std::vector<models::Account>> list_all_accounts(db::Connection& conn);
// The accounts with is_active = 1, by account number.
Result<std::vector<models::Account>> list_active_accounts(db::Connection& conn);
// One account; no row is "Account {id} not found", a failing read stays a
// database error.
Result<models::Account> load_account(db::Connection& conn, std::int64_t id);
// "SELECT * FROM account_types ORDER BY id".
Result<std::vector<models::AccountTypeRow>> list_account_types(db::Connection& conn);

// Invoices (not void) with a line whose service has the code 'OPENING-BALANCE'
// and `income_account_id` as its income account, by invoice date and id. The
// party is the customer's trimmed company name, else the trimmed first and
// last name joined by a blank.
Result<std::vector<models::OpeningDocumentRow>> list_opening_balance_invoices(db::Connection& conn,
                                                                                  std::int64_t income_account_id);
// Bills (not void) with a line on `account_id`, by bill date and id; the party
// is the vendor's company name.
Result<std::vector<models::OpeningDocumentRow>> list_opening_balance_bills(db::Connection& conn,
                                                                               std::int64_t account_id);

}  // namespace qv::repo
