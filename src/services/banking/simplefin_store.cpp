/*
 * Reads and writes the two bank-feed tables with plain SQL, turning database errors into the
 * program's own. Each function takes the connection lock itself, and a caller that already holds
 * it, or has a transaction open, can still call in. Disconnecting spans two tables and is the one
 * operation here that opens a transaction of its own.
 */
#include "services/banking/simplefin_store.hpp"

#include <string>
#include <utility>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "models/banking/bank_account.hpp"
#include "models/banking/simplefin.hpp"
#include "repositories/banking/bank_account_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::banking {

namespace {

// Reads by position: 0 to 4 must follow the column order of the SELECT in
// load_simplefin_connection, so change both together.
DbResult<models::SimplefinConnection> read_simplefin_connection_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::SimplefinConnection c;
    c.access_url = r.text(0);
    c.is_active = r.int32_is_one(1);
    c.last_synced_at = r.opt_text(2);
    c.created_at = r.opt_text(3);
    c.updated_at = r.opt_text(4);
    return r.finish(std::move(c));
}

std::int64_t mapping_active_flag(const models::SimplefinAccountMapping& m) { return m.is_active ? 1 : 0; }

}  // namespace

Result<models::SimplefinConnection> load_simplefin_connection(db::Database& db) {
    auto g = db::lock_connection(db);
    auto row = g.conn().query_row(
        "SELECT access_url, is_active, last_synced_at, created_at, updated_at FROM simplefin_connection WHERE id = 1",
        &read_simplefin_connection_row);
    // The database's own error is dropped here; callers can't tell a missing row from a failed
    // read.
    if (!row) return fail(AppError::not_found("SimpleFIN connection not found"));
    return std::move(*row);
}

Result<std::vector<models::SimplefinAccountMapping>> list_simplefin_mappings(db::Database& db) {
    auto g = db::lock_connection(db);
    // The LEFT JOIN keeps a mapping whose bank account is gone, with a NULL bank_name; an inner
    // join would hide it from the list.
    auto st = g.conn().prepare(
        "SELECT sm.*, ba.name AS bank_name FROM simplefin_account_mappings sm "
        "LEFT JOIN bank_accounts ba ON ba.id = sm.bank_account_id ORDER BY sm.simplefin_account_name");
    if (!st) return fail(AppError::from_sqlite(st.error()));
    return rows::mapped(repo::read_simplefin_mapping_rows(*st));
}

Result<std::int64_t> insert_simplefin_mapping(db::Database& db, const models::SimplefinAccountMapping& m) {
    auto g = db::lock_connection(db);
    auto r = rows::written(g.conn().execute(
        "INSERT INTO simplefin_account_mappings (simplefin_account_id, bank_account_id, simplefin_account_name, "
        "simplefin_org_name, simplefin_currency, is_active) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        m.simplefin_account_id, m.bank_account_id, m.simplefin_account_name, m.simplefin_org_name,
        m.simplefin_currency, mapping_active_flag(m)));
    if (!r) return fail(r.error());
    // The last row id belongs to the connection, so it is read while the lock is still held; after
    // release another insert could have replaced it.
    return g.conn().last_insert_rowid();
}

Status update_simplefin_mapping_row(db::Database& db, const models::SimplefinAccountMapping& m) {
    if (!m.id) return fail(AppError::validation("Mapping ID required"));
    auto g = db::lock_connection(db);
    // simplefin_account_id is left out of the SET list, so a value changed by the caller is not
    // stored.
    return rows::written(g.conn().execute(
        "UPDATE simplefin_account_mappings SET bank_account_id = ?1, simplefin_account_name = ?2, "
        "simplefin_org_name = ?3, simplefin_currency = ?4, is_active = ?5, updated_at = datetime('now') "
        "WHERE id = ?6",
        m.bank_account_id, m.simplefin_account_name, m.simplefin_org_name, m.simplefin_currency,
        mapping_active_flag(m), *m.id));
}

Status delete_simplefin_mapping_row(db::Database& db, std::int64_t mapping_id) {
    auto g = db::lock_connection(db);
    // A DELETE that matches no row succeeds in SQLite, so the row is looked for first, under the
    // same lock, to give an unknown id its NotFound.
    if (auto r = db::require_row(g.conn(), "simplefin_account_mappings", mapping_id, "SimpleFIN account mapping"); !r) return r;
    return rows::written(g.conn().execute("DELETE FROM simplefin_account_mappings WHERE id = ?1", mapping_id));
}

Status disconnect_simplefin(db::Database& db) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // The row is emptied rather than deleted: load_simplefin_connection still finds it, and a
        // sync then answers that SimpleFIN is not connected instead of NotFound.
        if (auto r = rows::written(c.execute("UPDATE simplefin_connection SET access_url = '', is_active = 0, "
                                             "updated_at = datetime('now') WHERE id = 1"));
            !r)
            return r;
        return rows::written(c.execute("DELETE FROM simplefin_account_mappings"));
    });
}

}  // namespace qv::banking
