/*
 * Removes a deposit, saves the 1099 account selection and inserts a bill, each on a held
 * connection and each handing back the first failure. The first two run several statements and
 * open no transaction here, so a caller that needs all or nothing must already have one open.
 */
#include "services/invoices/shared_bodies.hpp"

#include <string>

#include "db/connection.hpp"
#include "models/purchases/bill.hpp"
#include "repositories/rows/collect.hpp"
#include "services/ledger/journal_edit.hpp"
#include "services/purchases/bills.hpp"

namespace qv::invoices {

Status remove_deposit_tx(db::Database& db, std::int64_t deposit_id, std::string_view deposit_number,
                         std::optional<std::int64_t> journal_entry_id) {
    // The reversal comes first: if the ledger refuses it, the deposit and its links are still
    // untouched.
    if (journal_entry_id) {
        auto rev = ledger::reverse_posted_entry(db, *journal_entry_id, "Delete " + std::string(deposit_number));
        if (!rev) return fail(rev.error());
    }
    auto g = db::lock_connection(db);
    // Order matters: receipts and payments are released and the child rows deleted before the
    // deposits row they name, which enforced foreign keys would otherwise hold back.
    for (const char* sql : {"UPDATE sales_receipts SET deposit_id = NULL WHERE deposit_id = ?1",
                            "UPDATE payments SET deposit_id = NULL WHERE deposit_id = ?1",
                            "UPDATE received_payments SET deposit_id = NULL WHERE deposit_id = ?1",
                            "DELETE FROM deposit_items WHERE deposit_id = ?1",
                            "DELETE FROM deposit_fees WHERE deposit_id = ?1", "DELETE FROM deposits WHERE id = ?1"})
        if (auto r = rows::written(g->execute(sql, deposit_id)); !r) return r;
    return {};
}

Status save_form_1099_accounts_tx(db::Database& db, std::string_view counts, std::span<const std::int64_t> account_ids) {
    auto g = db::lock_connection(db);
    // Each id is checked before the first write, so an unknown account leaves the old selection in
    // place. EXISTS gives one row either way, so a missing account reads as false, not as an
    // absent row.
    for (const std::int64_t id : account_ids) {
        auto exists = rows::mapped(g->query_row("SELECT EXISTS (SELECT 1 FROM accounts WHERE id = ?1)",
                                                [](const db::Stmt& st) { return st.get_int64(0) != 0; }, id));
        if (!exists) return fail(exists.error());
        if (!*exists) return fail(AppError::not_found("account " + std::to_string(id) + " not found"));
    }
    if (auto r = rows::written(g->execute(
            "INSERT INTO form_1099_settings (id, counts, updated_at) VALUES (1, ?1, datetime('now')) "
            "ON CONFLICT(id) DO UPDATE SET counts = excluded.counts, updated_at = excluded.updated_at",
            counts));
        !r)
        return r;
    // Clearing first makes the given ids the complete selection; an empty span leaves none.
    if (auto r = rows::written(g->execute("DELETE FROM form_1099_accounts")); !r) return r;
    for (const std::int64_t id : account_ids)
        if (auto r = rows::written(g->execute("INSERT INTO form_1099_accounts (account_id) VALUES (?1)", id)); !r)
            return r;
    return {};
}

Result<std::int64_t> create_bill_body(db::Database& db, const models::Bill& bill) {
    auto g = db::lock_connection(db);
    return purchases::detail::insert_and_post_bill(db, g.conn(), bill);
}

}  // namespace qv::invoices
