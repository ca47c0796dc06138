#include "repositories/sales/payment_link_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

DbResult<models::InvoicePaymentLink> read_payment_link_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::InvoicePaymentLink link;
    link.id = r.integer(0);
    link.invoice_id = r.integer(1);
    link.stripe_payment_link_id = r.opt_text(2);
    link.stripe_payment_intent_id = r.opt_text(3);
    link.link_url = r.text(4);
    link.amount = r.real(5);
    link.currency = r.opt_text(6).value_or("");
    link.status = r.opt_text(7).value_or("");
    link.expires_at = r.opt_text(8);
    link.created_at = r.opt_text(9);
    return r.finish(std::move(link));
}

}  // namespace

Result<std::optional<models::InvoicePaymentLink>> load_active_payment_link(db::Database& db,
                                                                           std::int64_t invoice_id) {
    auto guard = db::lock_connection(db);
    auto r = guard->query_optional(
        "SELECT id, invoice_id, stripe_payment_link_id, stripe_payment_intent_id, link_url, amount, currency, "
        "status, expires_at, created_at FROM invoice_payment_links WHERE invoice_id = ?1 AND status = 'active' "
        "AND (expires_at IS NULL OR expires_at > datetime('now')) ORDER BY created_at DESC LIMIT 1",
        &read_payment_link_row, invoice_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

}  // namespace qv::repo
