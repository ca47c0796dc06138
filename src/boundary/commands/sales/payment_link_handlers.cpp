// The host's Stripe payment links of invoices. Making a link and checking a
// payment call Stripe through block_on_service ("Stripe"), after the stored
// secret key passed require_readable_secret ("Stripe key"), so a locked host
// refuses before any network work and a silent Stripe answers `timeout`.
// The payment check first refuses an invoice another user is editing
// (record_busy; Stripe is not called), and afterwards books the invoice
// whether or not a payment was found.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "boundary/block_on_service.hpp"
#include "boundary/bookkeeping.hpp"
#include "boundary/host_key.hpp"
#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/sales/payment_link_check.hpp"
#include "models/sales/sales_receipt.hpp"
#include "models/settings/payment_settings.hpp"
#include "repositories/sales/payment_link_rows.hpp"
#include "repositories/settings/payment_settings_rows.hpp"
#include "services/crypto/session_key.hpp"
#include "services/sales/stripe_payment_links.hpp"

namespace qv::boundary {

namespace payment_link_handlers {

constexpr const char* kInvoices = "invoices";
constexpr const char* kStripe = "Stripe";

// The request's key once the stored Stripe secret key is readable.
std::expected<std::unique_ptr<crypto::SessionKey>, BoundaryError> stripe_key(db::Database& db) {
    auto stored = remote(repo::load_payment_settings(db));
    if (!stored) return std::unexpected(std::move(stored.error()));
    return require_readable_secret(stored->stripe_secret_key, "Stripe key");
}

RemoteResult remote_get_active_payment_link(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::payment_link::InvoiceArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto link = remote(repo::load_active_payment_link(db, a->invoice_id));
    if (!link) return std::unexpected(std::move(link.error()));
    return record_result(*link);
}

RemoteResult remote_create_stripe_payment_link(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::payment_link::InvoiceArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto key = stripe_key(db);
    if (!key) return std::unexpected(std::move(key.error()));
    const crypto::SessionKey& k = **key;
    auto link = block_on_service(kStripe, [&] { return sales::stripe_create_payment_link(db, k, a->invoice_id); });
    if (!link) return std::unexpected(std::move(link.error()));
    announce_row_change(db, kInvoices, a->invoice_id);
    return record_result(*link);
}

RemoteResult remote_reconcile_invoice_payment(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::payment_link::InvoiceArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = check_record_not_held(actor, db, kInvoices, a->invoice_id)) return std::unexpected(std::move(*held));
    auto key = stripe_key(db);
    if (!key) return std::unexpected(std::move(key.error()));
    const crypto::SessionKey& k = **key;
    auto check = block_on_service(kStripe, [&] { return sales::stripe_check_payment(db, k, a->invoice_id); });
    if (!check) return std::unexpected(std::move(check.error()));
    record_remote_change(actor, db, kInvoices, a->invoice_id);
    json::Value out = json::Value::object();
    out.set("amount", std::isfinite(check->amount) ? json::money_value(check->amount) : json::Value());
    out.set("paid", json::Value(check->paid));
    return out;
}

}  // namespace payment_link_handlers

void register_payment_link_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_active_payment_link", &payment_link_handlers::remote_get_active_payment_link);
    binder.bind("create_stripe_payment_link", &payment_link_handlers::remote_create_stripe_payment_link);
    binder.bind("reconcile_invoice_payment", &payment_link_handlers::remote_reconcile_invoice_payment);
}

}  // namespace qv::boundary
