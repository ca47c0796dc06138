/*
 * Runs the SQL behind bank accounts: each store function takes the connection lock, executes its
 * statement and turns a database failure into an AppError. Listing and loading share one SELECT
 * that joins the ledger account, while the writes touch bank_accounts alone. Validation and the
 * sharing check are separate functions that the writes do not call, so a caller has to run them
 * first, the sharing check in the same transaction as the write. The summary reads
 * bank_transactions instead and returns JSON directly.
 */
#include "services/banking/bank_accounts.hpp"

#include <string>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "json/json.hpp"
#include "models/banking/bank_account.hpp"
#include "repositories/banking/bank_account_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/field_checks.hpp"
#include "util/text.hpp"

namespace qv::banking {

namespace {

// A macro because adjacent string literals join at compile time, which lets both queries below be
// constexpr and keep the same columns. The LEFT JOIN keeps a bank account whose ledger row is
// missing. live_balance has its own name because ba.* already brings a current_balance: with
// 250.00 on the ledger account and 100.00 stored here it is 250.00, and with no ledger balance it
// is 100.00.
#define QV_BANK_ACCOUNT_SELECT                                                                             \
    "SELECT ba.*, a.name as ledger_name, a.account_number as ledger_number, "                          \
    "COALESCE(a.current_balance, ba.current_balance) AS live_balance FROM bank_accounts ba "           \
    "LEFT JOIN accounts a ON a.id = ba.ledger_account_id"
constexpr std::string_view kListActiveSql = QV_BANK_ACCOUNT_SELECT " WHERE ba.is_active = 1 ORDER BY ba.name";
// Has no is_active condition, so a retired account can still be loaded, for instance for the audit
// values when it is retired again.
constexpr std::string_view kLoadBankAccountSql = QV_BANK_ACCOUNT_SELECT " WHERE ba.id = ?1";
#undef QV_BANK_ACCOUNT_SELECT

// Drops the changed-row count: zero rows is success here, so a caller that needs the row to exist
// has to load it first.
Status account_changed(DbResult<std::int64_t> r) {
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

// The account_type column holds the enum's JSON name, so changing that name would also change what
// is written to the database, while rows already stored keep the old text.
std::string type_name(models::BankAccountType t) { return std::string(json::enum_name(t)); }

}  // namespace

Result<std::int64_t> insert_bank_account(db::Database& db, const models::BankAccount& a) {
    auto g = db::lock_connection(db);
    // The ledger account is checked first: the insert's own refusal would be
    // the database's text.
    if (auto r = db::require_row(g.conn(), "accounts", a.ledger_account_id, "Account"); !r) return fail(r.error());
    auto r = g->execute(
        "INSERT INTO bank_accounts (name, institution_name, account_type, account_number_last4, ledger_account_id, "
        "current_balance, is_active) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        a.name, a.institution_name, type_name(a.account_type), a.account_number_last4, a.ledger_account_id,
        a.current_balance, a.is_active);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    // Read while the lock is still held: SQLite keeps one last rowid per connection, and another
    // insert in between would replace it.
    return g->last_insert_rowid();
}

Status update_bank_account_row(db::Database& db, const models::BankAccount& a) {
    // Tested before the lock is taken and before *a.id is read in the statement below.
    if (!a.id) return fail(AppError::validation("Bank account ID required"));
    auto g = db::lock_connection(db);
    // Same order as in the insert: an unknown ledger account is refused in the program's own words
    // before the UPDATE runs.
    if (auto r = db::require_row(g.conn(), "accounts", a.ledger_account_id, "Account"); !r) return r;
    // is_active is among the written columns, so a record sent with it set brings a retired
    // account back, and one sent without it retires the account.
    return account_changed(g->execute(
               "UPDATE bank_accounts SET name = ?1, institution_name = ?2, account_type = ?3, "
               "account_number_last4 = ?4, ledger_account_id = ?5, current_balance = ?6, is_active = ?7, "
               "updated_at = datetime('now') WHERE id = ?8",
               a.name, a.institution_name, type_name(a.account_type), a.account_number_last4, a.ledger_account_id,
               a.current_balance, a.is_active, *a.id));
}

Status deactivate_bank_account(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return account_changed(g->execute("UPDATE bank_accounts SET is_active = 0, updated_at = datetime('now') WHERE id = ?1", id));
}

Result<std::vector<models::BankAccount>> list_active_bank_accounts(db::Database& db) {
    auto g = db::lock_connection(db);
    auto st = g->prepare(kListActiveSql);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    return rows::mapped(repo::read_bank_account_rows(*st));
}

Result<models::BankAccount> load_bank_account(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    repo::BankAccountColumns cols;
    // With its edit version (the bank account's own: its columns come first).
    auto r = g->query_row(kLoadBankAccountSql,
                          rows::with_row_version([&](db::Stmt& st) { return repo::read_bank_account_row(st, cols); }),
                          id);
    if (!r) return fail(AppError::not_found("Bank account " + std::to_string(id) + " not found"));
    return std::move(*r);
}

std::optional<std::string> validate_bank_account(const models::BankAccount& a) {
    if (auto r = require_non_empty(a.name, "Account name"); !r) return format_app_error(r.error());
    if (auto r = require_not_blank(a.institution_name, "Institution name"); !r) return format_app_error(r.error());
    return std::nullopt;
}

json::Value bank_account_to_json_value(const models::BankAccount& account) { return json::build(account); }

// Holds the lock for the whole call to the overload below, which takes none itself.
Result<std::int64_t> bank_ledger_account_id(db::Database& db, std::int64_t bank_account_id) {
    auto g = db::lock_connection(db);
    return bank_ledger_account_id(g.conn(), bank_account_id);
}

Result<std::int64_t> bank_ledger_account_id(db::Connection& conn, std::int64_t bank_account_id) {
    auto r = conn.query_row("SELECT ledger_account_id FROM bank_accounts WHERE id = ?1",
                            [](db::Stmt& st) { return rows::read_integer(st, 0); }, bank_account_id);
    if (!r) return fail(AppError::not_found("bank account " + std::to_string(bank_account_id) + " not found"));
    return *r;
}

Result<json::Value> bank_account_summary(db::Database& db, std::int64_t bank_account_id) {
    // One pass over the account's rows (by idx_bank_txn_account) gives all six
    // figures at one moment; TOTAL is 0.0 for no rows and never NULL.
    struct Figures {
        // The four status counts need not add up to total: a row whose status is NULL or some
        // other text is counted in total alone.
        std::int32_t total = 0, unreconciled = 0, matched = 0, reconciled = 0, excluded = 0;
        double unreconciled_amount = 0.0;
    };
    auto g = db::lock_connection(db);
    // A CASE without ELSE yields NULL for the other rows, and COUNT and TOTAL skip NULL.
    // Unreconciled rows of -40.00 and 15.50 and a matched one of 100.00 give total 3, unreconciled
    // 2, matched 1 and an unreconciled sum of -24.50.
    auto r = g->query_row(
        "SELECT COUNT(*), COUNT(CASE WHEN reconciliation_status = 'unreconciled' THEN 1 END), "
        "COUNT(CASE WHEN reconciliation_status = 'matched' THEN 1 END), "
        "COUNT(CASE WHEN reconciliation_status = 'reconciled' THEN 1 END), "
        "COUNT(CASE WHEN reconciliation_status = 'excluded' THEN 1 END), "
        "TOTAL(CASE WHEN reconciliation_status = 'unreconciled' THEN amount END) "
        "FROM bank_transactions WHERE bank_account_id = ?1",
        [](db::Stmt& st) -> DbResult<Figures> {
            rows::RowReader rd(st);
            Figures f;
            // The indexes follow the order of the SELECT list, so a figure added to the query has
            // to be added at the same position here.
            f.total = rd.int32(0);
            f.unreconciled = rd.int32(1);
            f.matched = rd.int32(2);
            f.reconciled = rd.int32(3);
            f.excluded = rd.int32(4);
            f.unreconciled_amount = rd.real(5);
            return rd.finish(f);
        },
        bank_account_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    json::Value out = json::Value::object();
    out.set("excluded", json::Value(r->excluded));
    out.set("matched", json::Value(r->matched));
    out.set("reconciled", json::Value(r->reconciled));
    out.set("total", json::Value(r->total));
    out.set("unreconciled", json::Value(r->unreconciled));
    out.set("unreconciled_amount", json::money_value(r->unreconciled_amount));
    return out;
}

Status ensure_ledger_account_unshared(db::Database& db, std::int64_t ledger_account_id,
                                      std::optional<std::int64_t> except_bank_account_id) {
    auto g = db::lock_connection(db);
    // The test on ?2 lets one statement serve both callers: create passes no exception and every
    // active holder counts, update passes its own id. If active accounts 3 and 5 hold the ledger
    // account, no exception names 3, and excepting 3 names 5. Retired accounts do not block a
    // link.
    auto other = g->query_optional(
        "SELECT name FROM bank_accounts WHERE ledger_account_id = ?1 AND is_active = 1 AND (?2 IS NULL OR id <> ?2) "
        "ORDER BY id LIMIT 1",
        [](db::Stmt& st) { return rows::read_text(st, 0); }, ledger_account_id, except_bank_account_id);
    if (!other) return fail(AppError::from_sqlite(other.error()));
    // Two layers: the outer result says whether the query ran, the inner optional whether a holder
    // was found. An empty optional is the good case.
    if (*other)
        return fail(AppError::validation("That ledger account already belongs to the bank account \"" + **other +
                                         "\". Link each bank account to a ledger account of its own."));
    return {};
}

}  // namespace qv::banking
