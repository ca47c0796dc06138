/*
 * Stores the currencies that invoices, bills, customers and vendors refer to by code, not by id.
 * Both writers run check_currency first and store the code in upper case, so spellings that differ
 * only in case become one code. Insert and update work under the connection lock alone, while
 * delete uses a transaction to keep its check for uses together with the removal.
 */
#include "services/ledger/currencies.hpp"

#include <string>

#include "db/connection.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "repositories/ledger/currency_location_service_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "util/field_checks.hpp"
#include "util/text_case.hpp"

namespace qv::ledger {

namespace {

// read_currency reads these columns by position, so a change in their order must be made there as
// well. The trailing space is needed because the callers append their WHERE directly.
constexpr std::string_view kCurrencyColumns =
    "SELECT id, code, name, symbol, decimal_places, is_active, created_at FROM currencies ";

DbResult<models::Currency> read_currency(const db::Stmt& st) {
    rows::RowReader r(st);
    models::Currency c;
    c.id = r.integer(0);
    c.code = r.text(1);
    c.name = r.text(2);
    c.symbol = r.text(3);
    c.decimal_places = r.int32(4);
    c.is_active = r.int32_is_one(5);
    c.created_at = r.opt_text(6);
    return r.finish(std::move(c));
}

}  // namespace

Result<models::Currency> load_currency(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return rows::found_or(g->query_optional(std::string(kCurrencyColumns) + "WHERE id = ?1", read_currency, id),
                          "Currency " + std::to_string(id) + " not found");
}

// The code is bound as given, without the upper-casing that the writers apply, so pass it in its
// stored form.
Result<models::Currency> load_currency_by_code(db::Database& db, std::string_view code) {
    auto g = db::lock_connection(db);
    return rows::found_or(g->query_optional(std::string(kCurrencyColumns) + "WHERE code = ?1", read_currency, code),
                          "Currency " + std::string(code) + " not found");
}

Result<std::vector<models::CurrencyListEntry>> list_currencies(db::Database& db, const models::CurrencyFilter& filter) {
    auto g = db::lock_connection(db);
    return repo::list_currencies(g.conn(), repo::CurrencyListQuery{filter.is_active, filter.search});
}

// Checks the code before the name, and each for emptiness before its text and length, so the first
// problem in that order is the one reported.
Status check_currency(const models::Currency& currency) {
    if (auto r = require_non_empty(currency.code, "Currency code"); !r) return r;
    if (auto r = require_plain_text(currency.code, kNameMaxChars, "Currency code"); !r) return r;
    if (auto r = require_non_empty(currency.name, "Currency name"); !r) return r;
    return require_plain_text(currency.name, kNameMaxChars, "Currency name");
}

Result<std::int64_t> insert_currency(db::Database& db, const models::Currency& currency) {
    if (auto ok = check_currency(currency); !ok) return fail(ok.error());
    // The lock is held from the duplicate check to the reading of the new id, so no other holder
    // of this lock can insert in between.
    auto g = db::lock_connection(db);
    // Converted before the lookup, so "usd" is found as a duplicate of a stored "USD". The same
    // string then goes into the message and the new row.
    const std::string code = util::to_upper_utf8(currency.code);
    auto taken = g->query_optional("SELECT 1 FROM currencies WHERE code = ?1", [](db::Stmt& s) { return s.get_int64(0); },
                                   code);
    if (!taken) return fail(AppError::from_sqlite(taken.error()));
    if (*taken) return fail(AppError::validation("A currency with the code \"" + code + "\" already exists."));
    auto ins = g->execute(
        "INSERT INTO currencies (code, name, symbol, decimal_places, is_active) VALUES (?1, ?2, ?3, ?4, ?5)",
        code, currency.name, currency.symbol, currency.decimal_places, currency.is_active ? 1 : 0);
    if (!ins) return fail(AppError::from_sqlite(ins.error()));
    return g->last_insert_rowid();
}

// A missing id and bad text are refused before the lock is taken. Whether the currency exists is
// learned from the update itself, without a read beforehand.
Status update_currency_row(db::Database& db, const models::Currency& currency) {
    if (!currency.id) return fail(AppError::validation("Currency ID required"));
    if (auto ok = check_currency(currency); !ok) return fail(ok.error());
    auto g = db::lock_connection(db);
    auto up = g->execute(
        "UPDATE currencies SET code = ?1, name = ?2, symbol = ?3, decimal_places = ?4, is_active = ?5 WHERE id = ?6",
        util::to_upper_utf8(currency.code), currency.name, currency.symbol, currency.decimal_places,
        currency.is_active ? 1 : 0, *currency.id);
    if (!up) return fail(AppError::from_sqlite(up.error()));
    // SQLite counts the rows matched, even when the new values equal the old ones, so 0 means that
    // no currency has this id.
    if (*up == 0) return fail(AppError::not_found("Currency " + std::to_string(*currency.id) + " not found"));
    return {};
}

Status delete_currency_row(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // The four tables hold the code, so each branch looks it up from the id. Two invoices and
        // one customer in the currency give 3, and the delete is refused. For an unknown id the
        // lookup gives null, which equals nothing, so the count is 0.
        auto uses = c.query_row(
            "SELECT COUNT(*) FROM ("
            "SELECT 1 FROM invoices WHERE currency_code = (SELECT code FROM currencies WHERE id = ?1) "
            "UNION ALL SELECT 1 FROM bills WHERE currency_code = (SELECT code FROM currencies WHERE id = ?1) "
            "UNION ALL SELECT 1 FROM customers WHERE default_currency_code = (SELECT code FROM currencies WHERE id = ?1) "
            "UNION ALL SELECT 1 FROM vendors WHERE default_currency_code = (SELECT code FROM currencies WHERE id = ?1))",
            [](db::Stmt& st) { return st.get_int64(0); }, id);
        if (!uses) return fail(AppError::from_sqlite(uses.error()));
        if (*uses > 0) return fail(AppError::validation("Cannot delete currency that is in use. Deactivate it instead."));
        // Runs in the same transaction as the count, so the uses just counted still hold when the
        // row goes.
        auto del = c.execute("DELETE FROM currencies WHERE id = ?1", id);
        if (!del) return fail(AppError::from_sqlite(del.error()));
        return {};
    });
}

}  // namespace qv::ledger
