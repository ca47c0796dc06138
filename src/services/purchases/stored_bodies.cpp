/*
 * Replaces the stored 1099 account choice and stores new bills, each under the connection lock and
 * without opening a transaction here, so undoing a failure halfway is up to the caller's
 * transaction. The account choice is checked in full before its first write, while a bill goes
 * straight to the shared insert-and-post helper.
 */
#include "services/purchases/stored_bodies.hpp"

#include <string>

#include "db/connection.hpp"
#include "models/purchases/bill.hpp"
#include "repositories/rows/collect.hpp"
#include "services/purchases/bills.hpp"

namespace qv::purchases {

Status save_form_1099_accounts_tx(db::Database& db, std::string_view counts, std::span<const std::int64_t> account_ids) {
    auto g = db::lock_connection(db);
    for (const std::int64_t id : account_ids) {
        auto exists = rows::mapped(g->query_row("SELECT EXISTS (SELECT 1 FROM accounts WHERE id = ?1)",
                                                [](const db::Stmt& st) { return st.get_int64(0) != 0; }, id));
        if (!exists) return fail(exists.error());
        if (!*exists) return fail(AppError::not_found("account " + std::to_string(id) + " not found"));
    }
    // The settings live in the one row with id 1: the first save inserts it, later saves overwrite
    // it.
    if (auto r = rows::written(g->execute(
            "INSERT INTO form_1099_settings (id, counts, updated_at) VALUES (1, ?1, datetime('now')) "
            "ON CONFLICT(id) DO UPDATE SET counts = excluded.counts, updated_at = excluded.updated_at",
            counts));
        !r)
        return r;
    // The old list is cleared whole, so an empty `account_ids` leaves no account chosen.
    if (auto r = rows::written(g->execute("DELETE FROM form_1099_accounts")); !r) return r;
    for (const std::int64_t id : account_ids)
        if (auto r = rows::written(g->execute("INSERT INTO form_1099_accounts (account_id) VALUES (?1)", id)); !r)
            return r;
    return {};
}

Result<std::int64_t> create_bill_body(db::Database& db, const models::Bill& bill) {
    auto g = db::lock_connection(db);
    return detail::insert_and_post_bill(db, g.conn(), bill);
}

}  // namespace qv::purchases
