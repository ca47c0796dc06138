/*
 * Reads and writes the rows of invoice_payment_links. The insert and the status update share one
 * status check, so both accept the same four words, and both refuse bad values before any SQL
 * runs. Overloads that take a Database lock the connection first, then either pass it to the
 * Connection overload of the same name or run their statements under that guard. Statement
 * failures come back as AppError values inside the result.
 */
#include "repositories/sales/payment_link_rows.hpp"

#include <cmath>
#include <cstddef>
#include <string_view>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/giving_rows.hpp"
#include "util/field_checks.hpp"

namespace qv::repo {

namespace {

// The longest web address a link keeps.
constexpr std::size_t kLinkMaxChars = 2048;

// The states a payment link can be in.
Status check_payment_link_status(std::string_view status) {
    return require_one_of(status, {"active", "completed", "expired", "cancelled"}, "Payment link status");
}

}  // namespace

namespace {

std::optional<std::string> payment_link_text_or_null(const std::optional<std::string>& v) {
    // Only the empty string counts as absent; a text of blanks is passed on as it stands.
    if (!v || v->empty()) return std::nullopt;
    return v;
}

}  // namespace

Result<std::optional<models::InvoicePaymentLink>> load_active_payment_link(db::Database& db,
                                                                           std::int64_t invoice_id) {
    auto guard = db::lock_connection(db);
    return load_active_payment_link(guard.conn(), invoice_id);
}

Result<std::vector<models::InvoicePaymentLink>> list_invoice_payment_links(db::Database& db, std::int64_t invoice_id) {
    auto guard = db::lock_connection(db);
    return rows::mapped(guard->query_all(
        "SELECT id, invoice_id, stripe_payment_link_id, stripe_payment_intent_id, link_url, amount, currency, status, "
        "expires_at, created_at FROM invoice_payment_links WHERE invoice_id = ?1 ORDER BY created_at DESC, id DESC",
        &read_payment_link_row, invoice_id));
}

Result<std::int64_t> insert_payment_link(db::Database& db, const models::InvoicePaymentLink& link) {
    if (auto r = require_non_empty(link.link_url, "The payment link's address"); !r) return fail(r.error());
    if (auto r = require_plain_text(link.link_url, kLinkMaxChars, "The payment link's address"); !r)
        return fail(r.error());
    // Infinity would pass the test against zero, so the finite test has to stand beside it. An
    // amount of 0 or -5 fails the second test.
    if (!std::isfinite(link.amount) || !(link.amount > 0))
        return fail(AppError::validation("A payment link asks for an amount above zero"));
    if (auto r = check_payment_link_status(link.status); !r) return fail(r.error());
    // One guard covers the invoice lookup, the insert and the read of the new id.
    // last_insert_rowid belongs to the connection, so another insert on it in between would change
    // the answer.
    auto guard = db::lock_connection(db);
    auto known = guard->query_optional("SELECT 1 FROM invoices WHERE id = ?1", [](db::Stmt& s) { return s.get_int64(0); },
                                       link.invoice_id);
    // The result has two layers: the outer one fails when the statement fails, the inner one is
    // empty when no invoice has this id. The outer must be tested before it is dereferenced.
    if (!known) return fail(AppError::from_sqlite(known.error()));
    if (!*known) return fail(AppError::not_found("Invoice " + std::to_string(link.invoice_id) + " not found"));
    auto r = guard->execute(
        "INSERT INTO invoice_payment_links (invoice_id, stripe_payment_link_id, stripe_payment_intent_id, link_url, "
        "amount, currency, status, expires_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        link.invoice_id, payment_link_text_or_null(link.stripe_payment_link_id),
        payment_link_text_or_null(link.stripe_payment_intent_id), link.link_url, link.amount, link.currency,
        link.status, payment_link_text_or_null(link.expires_at));
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return guard->last_insert_rowid();
}

Status update_payment_link_status_row(db::Connection& conn, std::int64_t link_id, std::string_view status) {
    // Checked here rather than in the Database overload, so that both ways in refuse an unknown
    // word before the row is touched.
    if (auto r = check_payment_link_status(status); !r) return r;
    return rows::written_one(conn.execute("UPDATE invoice_payment_links SET status = ?1 WHERE id = ?2", status, link_id),
                             "Payment link", link_id);
}

Status update_payment_link_status_row(db::Database& db, std::int64_t link_id, std::string_view status) {
    auto guard = db::lock_connection(db);
    return update_payment_link_status_row(guard.conn(), link_id, status);
}

Result<std::optional<std::string>> load_payment_link_status(db::Connection& conn, std::int64_t link_id) {
    // A NULL status reads as 'active', so an empty result can only mean that the row does not
    // exist.
    auto r = rows::mapped(conn.query_optional("SELECT COALESCE(status, 'active') FROM invoice_payment_links WHERE id = ?1",
                                              [](db::Stmt& s) { return s.get_text(0); }, link_id));
    if (!r) return fail(r.error());
    return *r;
}

}  // namespace qv::repo
