/*
 * Loads and updates the single payment settings row, whose id is fixed at 1 in both statements.
 * One load takes the lock and forwards to the other, which expects a connection from its caller.
 * The update binds the record's fields directly and leaves created_at alone.
 */
#include "repositories/settings/payment_settings_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Columns are read by position, so this order and the SELECT list in load_payment_settings must
// change together: 6 is the payout account, 7 and 8 the time stamps.
DbResult<models::PaymentSettings> read_payment_settings_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::PaymentSettings s;
    s.id = r.integer(0);
    s.stripe_enabled = r.int64_is_one(1);
    s.stripe_publishable_key = r.opt_text(2);
    s.stripe_secret_key = r.opt_text(3);
    s.stripe_webhook_secret = r.opt_text(4);
    s.payment_instructions = r.opt_text(5);
    s.stripe_payout_account_id = r.opt_integer(6);
    s.created_at = r.opt_text(7);
    s.updated_at = r.opt_text(8);
    return r.finish(std::move(s));
}

}  // namespace

Result<models::PaymentSettings> load_payment_settings(db::Connection& conn) {
    auto row = rows::mapped(conn.query_optional(
        "SELECT id, stripe_enabled, stripe_publishable_key, stripe_secret_key, stripe_webhook_secret, "
        "payment_instructions, stripe_payout_account_id, created_at, updated_at FROM payment_settings WHERE id = 1",
        &read_payment_settings_row));
    if (!row) return fail(row.error());
    // A failed query has already returned above, so the default record stands only for a row that
    // does not exist.
    return row->value_or(models::PaymentSettings{});
}

Result<models::PaymentSettings> load_payment_settings(db::Database& db) {
    // The guard lives until the inner load has returned, which keeps the whole read under the
    // lock.
    auto guard = db::lock_connection(db);
    return load_payment_settings(guard.conn());
}

// Updates only, never inserts: if row 1 does not exist, nothing is stored and the call still
// succeeds.
Status update_payment_settings_row(db::Connection& conn, const models::PaymentSettings& s) {
    auto r = conn.execute(
        "UPDATE payment_settings SET stripe_enabled = ?1, stripe_publishable_key = ?2, stripe_secret_key = ?3, "
        "stripe_webhook_secret = ?4, payment_instructions = ?5, stripe_payout_account_id = ?6, "
        "updated_at = datetime('now') WHERE id = 1",
        s.stripe_enabled ? 1 : 0, s.stripe_publishable_key, s.stripe_secret_key, s.stripe_webhook_secret,
        s.payment_instructions, s.stripe_payout_account_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

}  // namespace qv::repo
