/*
 * Reads accounts, account types and opening-balance documents, each list or load function pairing
 * one SQL text with one row reader. Account and type rows are resolved by column name through a
 * lookup object that lives for one query, while document rows are read by position. `accounts_of`
 * and `documents_of` hold the shared query path, and `rows::mapped` or `rows::found_or` turns the
 * database result into the caller's Result.
 */
#include "repositories/ledger/account_rows.hpp"

#include <string>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Reading order of the account columns.
enum AccountCol : std::size_t {
    // These values index kAccountNames, so both lists must keep the same order: kAccountColBalance
    // is 9, and entry 9 there is "current_balance". An entry added to one alone shifts every later
    // column.
    kAccountColId, kAccountColNumber, kAccountColName, kAccountColTypeId, kAccountColParent, kAccountColDescription, kAccountColIsSystem, kAccountColSystemRole, kAccountColIsActive, kAccountColBalance,
    kAccountColCreatedAt, kAccountColUpdatedAt, kAccountColTypeName, kAccountColCategory, kAccountColNormalBalance,
};
constexpr std::string_view kAccountNames[] = {
    "id", "account_number", "name", "account_type_id", "parent_account_id", "description",
    "is_system_account", "system_role", "is_active", "current_balance", "created_at", "updated_at",
    "type_name", "category", "normal_balance",
};

// read_account_type_row uses the literal indexes 0 to 3 into this order.
constexpr std::string_view kAccountTypeNames[] = {"id", "name", "category", "normal_balance"};

// `a.*` already brings a `name`, so the type's name needs the alias to be found separately. LEFT
// JOIN keeps an account whose type row is missing.
#define QV_ACCOUNT_SELECT                                                                   \
    "SELECT a.*, at.name as type_name, at.category, at.normal_balance FROM accounts a " \
    "LEFT JOIN account_types at ON at.id = a.account_type_id"
constexpr std::string_view kListAllSql = QV_ACCOUNT_SELECT " ORDER BY a.account_number";
constexpr std::string_view kListActiveSql = QV_ACCOUNT_SELECT " WHERE a.is_active = 1 ORDER BY a.account_number";
constexpr std::string_view kLoadAccountSql = QV_ACCOUNT_SELECT " WHERE a.id = ?1";
#undef QV_ACCOUNT_SELECT

// The invoices not void by their standing (the same invoices as by their
// status), tested in the date/standing index walked for the order.
constexpr std::string_view kOpeningInvoicesSql =
    "SELECT i.id, i.invoice_number, "
    "CASE WHEN TRIM(COALESCE(c.company_name, '')) <> '' THEN TRIM(c.company_name) "
    "ELSE TRIM(TRIM(COALESCE(c.first_name, '')) || ' ' || TRIM(COALESCE(c.last_name, ''))) END, "
    "i.invoice_date, i.due_date, i.total, i.balance_due "
    "FROM invoices i JOIN customers c ON c.id = i.customer_id "
    "WHERE COALESCE(i.standing, '') <> 'void' AND EXISTS (SELECT 1 FROM invoice_line_items li "
    "JOIN services s ON s.id = li.service_id "
    "WHERE li.invoice_id = i.id AND s.code = 'OPENING-BALANCE' AND s.income_account_id = ?1) "
    "ORDER BY i.invoice_date, i.id";

// EXISTS lists a bill once, with its full total, even when two of its lines are on the account; a
// plain join would repeat it. COALESCE keeps bills with a NULL status, since NULL <> 'void' is not
// true in SQL. A bill whose vendor row is missing drops out through the inner join.
constexpr std::string_view kOpeningBillsSql =
    "SELECT b.id, b.bill_number, v.company_name, b.bill_date, b.due_date, b.total, b.balance_due "
    "FROM bills b JOIN vendors v ON v.id = b.vendor_id "
    "WHERE COALESCE(b.status, '') <> 'void' AND EXISTS (SELECT 1 FROM bill_line_items bl "
    "WHERE bl.bill_id = b.id AND bl.account_id = ?1) "
    "ORDER BY b.bill_date, b.id";

Result<std::vector<models::Account>> accounts_of(db::Connection& conn, std::string_view sql) {
    // A fresh lookup for each query, because resolved positions belong to one statement's columns.
    AccountColumns cols;
    return rows::mapped(conn.query_all(sql, [&](db::Stmt& st) { return read_account_row(st, cols); }));
}

Result<std::vector<models::OpeningDocumentRow>> documents_of(db::Connection& conn, std::string_view sql,
                                                                 std::int64_t account_id) {
    return rows::mapped(conn.query_all(sql, read_opening_balance_document_row, account_id));
}

}  // namespace

AccountColumns::AccountColumns() : rows::ColumnLookup(kAccountNames) {}
AccountTypeColumns::AccountTypeColumns() : rows::ColumnLookup(kAccountTypeNames) {}

DbResult<models::Account> read_account_row(const db::Stmt& st, AccountColumns& cols) {
    // Must run before any `cols[...]` below, which depend on the resolved positions. It is called
    // for every row, though the lookup is needed only once per statement.
    cols.resolve(st);
    rows::RowReader r(st);
    models::Account a;
    a.id = r.integer(cols[kAccountColId]);
    a.account_number = r.text(cols[kAccountColNumber]);
    a.name = r.text(cols[kAccountColName]);
    a.account_type_id = r.integer(cols[kAccountColTypeId]);
    a.parent_account_id = r.opt_integer(cols[kAccountColParent]);
    a.description = r.opt_text(cols[kAccountColDescription]);
    // A stored 2 reads as false here, in line with the `is_active = 1` test of the active list.
    a.is_system_account = r.int32_is_one(cols[kAccountColIsSystem]);
    a.system_role = r.opt_text(cols[kAccountColSystemRole]);
    a.is_active = r.int32_is_one(cols[kAccountColIsActive]);
    a.current_balance = r.real(cols[kAccountColBalance]);
    a.created_at = r.opt_text(cols[kAccountColCreatedAt]);
    a.updated_at = r.opt_text(cols[kAccountColUpdatedAt]);
    a.account_type_name = r.opt_text(cols[kAccountColTypeName]);
    a.category = r.opt_text(cols[kAccountColCategory]);
    a.normal_balance = r.opt_text(cols[kAccountColNormalBalance]);
    return r.finish(std::move(a));
}

DbResult<models::AccountTypeRow> read_account_type_row(const db::Stmt& st, AccountTypeColumns& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::AccountTypeRow t;
    t.id = r.integer(cols[0]);
    // Name, category and normal balance are read as required here, while the same values on an
    // account are optional because its join may find no type.
    t.name = r.text(cols[1]);
    t.category = r.text(cols[2]);
    t.normal_balance = r.text(cols[3]);
    return r.finish(std::move(t));
}

// Serves both the invoice and the bill query, so their seven selected columns must stay in this
// same order.
DbResult<models::OpeningDocumentRow> read_opening_balance_document_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::OpeningDocumentRow d;
    d.id = r.integer(0);
    d.number = r.text(1);
    d.party = r.text(2);
    d.date = r.text(3);
    d.due_date = r.text(4);
    d.amount = r.real(5);
    d.balance_due = r.real(6);
    return r.finish(std::move(d));
}

Result<std::vector<models::Account>> list_all_accounts(db::Connection& conn) { return accounts_of(conn, kListAllSql); }

Result<std::vector<models::Account>> list_active_accounts(db::Connection& conn) {
    return accounts_of(conn, kListActiveSql);
}

Result<models::Account> load_account(db::Connection& conn, std::int64_t id) {
    AccountColumns cols;
    // The id is bound as ?1. The LEFT JOIN means an account without a type row is still found.
    return rows::found_or(conn.query_optional(kLoadAccountSql, [&](db::Stmt& st) { return read_account_row(st, cols); }, id),
                          "Account " + std::to_string(id) + " not found");
}

Result<std::vector<models::AccountTypeRow>> list_account_types(db::Connection& conn) {
    AccountTypeColumns cols;
    // `SELECT *` follows the table's column order, which is why the rows are read by name.
    return rows::mapped(conn.query_all("SELECT * FROM account_types ORDER BY id",
                                       [&](db::Stmt& st) { return read_account_type_row(st, cols); }));
}

Result<std::vector<models::OpeningDocumentRow>> list_opening_balance_invoices(db::Connection& conn,
                                                                                  std::int64_t income_account_id) {
    // The party is never NULL: a company of only blanks with first name ' Ann ' and no last name
    // gives 'Ann', the outer TRIM removing the joining blank, and no names at all give ''.
    return documents_of(conn, kOpeningInvoicesSql, income_account_id);
}

Result<std::vector<models::OpeningDocumentRow>> list_opening_balance_bills(db::Connection& conn,
                                                                               std::int64_t account_id) {
    // Unlike the invoice query, no service code is tested, so any line on `account_id` is enough
    // to list the bill.
    return documents_of(conn, kOpeningBillsSql, account_id);
}

}  // namespace qv::repo
