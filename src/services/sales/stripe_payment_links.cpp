/*
 * Creates a Stripe payment link for what an invoice still owes and later turns a paid checkout of
 * it into a payment in the books. Making a link goes key, invoice, price, link, then one insert;
 * checking goes active link, key, sessions, then one transaction. The calls to Stripe come before
 * the write, so the transaction doesn't wait on the network. The two halves meet in the stored
 * link row: its Stripe id selects the sessions, and its status "active" is what allows a payment
 * to be recorded.
 */
#include "services/sales/stripe_payment_links.hpp"

#include <optional>

#include "db/connection.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/payment_args.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/sales/payment_link_rows.hpp"
#include "repositories/settings/payment_settings_rows.hpp"
#include "services/audit/bulk_audit.hpp"
#include "services/sales/invoice_payments.hpp"
#include "services/sales/stripe_client.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::sales {

namespace {

// What storing a link and the payment it brought writes.
constexpr std::string_view kLinkTables[] = {"invoice_payment_links", "payments", "journal_entries"};

// The reference stays empty when the session has no payment intent string, and cents stays 0 when
// no usable total was sent. For an empty reference stripe_check_payment leaves out its duplicate
// lookup.
struct StripePaidSession {
    std::string reference;
    std::int64_t cents = 0;
};

// The first session of `reply.data` whose payment_status is "paid".
std::optional<StripePaidSession> stripe_first_paid_session(const json::Value& reply) {
    const json::Value* data = reply.find("data");
    if (!data || !data->array_if()) return std::nullopt;
    for (const json::Value& session : *data->array_if()) {
        if (!session.is_object()) continue;
        const json::Value* status = session.find("payment_status");
        if (!status || !status->string_if() || *status->string_if() != "paid") continue;
        StripePaidSession paid;
        if (const json::Value* pi = session.find("payment_intent"); pi && pi->string_if()) paid.reference = *pi->string_if();
        if (const json::Value* total = session.find("amount_total")) {
            // An integer may be held as signed or as unsigned, so both are tried. An unsigned
            // total above INT64_MAX is not cast, since it doesn't fit the signed type, and cents
            // keeps its 0.
            if (const std::int64_t* neg = total->signed_if()) paid.cents = *neg;
            else if (const std::uint64_t* pos = total->unsigned_if();
                     pos && *pos <= static_cast<std::uint64_t>(INT64_MAX))
                paid.cents = static_cast<std::int64_t>(*pos);
        }
        return paid;
    }
    return std::nullopt;
}

// An invoice without a currency code counts as US dollars. Only the letters a to z are raised,
// whatever the locale, so "usd" and "Usd" pass while "EUR", or "USD" with a space after it, is
// refused.
bool stripe_currency_is_usd(const std::string& code) {
    if (code.empty()) return true;
    std::string upper;
    for (char ch : code) upper += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    return upper == "USD";
}

}  // namespace

std::expected<models::InvoicePaymentLink, std::string> stripe_create_payment_link(db::Database& db,
                                                                                 const crypto::SessionKey& key,
                                                                                 std::int64_t invoice_id) {
    auto secret = require_stripe_secret_key(db, key);
    if (!secret) return std::unexpected(secret.error());
    auto invoice = repo::load_invoice(db, invoice_id);
    if (!invoice) return std::unexpected(format_app_error(invoice.error()));
    if (!stripe_currency_is_usd(invoice->currency_code))
        return std::unexpected("Validation error: Stripe payment links are made in US dollars; this invoice is in " +
                               invoice->currency_code + ".");
    const double balance = invoice->balance_due;
    // Written as a negated comparison so that a NaN balance is refused too. A balance of 0.004
    // stops here, while 0.01 goes on as 1 cent.
    if (!(balance > 0.005)) return std::unexpected(std::string("This invoice has no balance due."));
    const std::int64_t cents = to_cents(balance);

    // The amount goes out in whole cents: a balance of 125.50 is sent as unit_amount 12550. The
    // link request needs the id of this price, so the two calls can't be swapped.
    auto price = stripe_request(*secret, "/prices",
                                {{"unit_amount", std::to_string(cents)},
                                 {"currency", "usd"},
                                 {"product_data[name]", "Invoice " + invoice->invoice_number}});
    if (!price) return std::unexpected(price.error());
    auto price_id = stripe_object_id(*price, "price");
    if (!price_id) return std::unexpected(price_id.error());

    auto made = stripe_request(*secret, "/payment_links",
                               {{"line_items[0][price]", *price_id}, {"line_items[0][quantity]", "1"}});
    if (!made) return std::unexpected(made.error());
    auto link_id = stripe_object_id(*made, "payment link");
    if (!link_id) return std::unexpected(link_id.error());
    const json::Value* url = made->find("url");
    if (!url || !url->string_if()) return std::unexpected(std::string("Stripe did not return a payment URL"));

    models::InvoicePaymentLink link;
    link.invoice_id = invoice_id;
    link.stripe_payment_link_id = *link_id;
    link.link_url = *url->string_if();
    link.amount = balance;
    link.currency = "usd";
    link.status = "active";
    // Logged in the short write that stores the link, after the calls to Stripe.
    const ledger::BulkAudit audit(db, ledger::kSourcePaymentLink, kLinkTables);
    if (!audit.ok()) return std::unexpected(format_app_error(audit.ok().error()));
    auto id = repo::insert_payment_link(db, link);
    if (!id) return std::unexpected(format_app_error(id.error()));
    link.id = *id;
    return link;
}

std::expected<models::PaymentLinkCheck, std::string> stripe_check_payment(db::Database& db,
                                                                         const crypto::SessionKey& key,
                                                                         std::int64_t invoice_id) {
    const models::PaymentLinkCheck not_paid{};
    auto active = repo::load_active_payment_link(db, invoice_id);
    if (!active) return std::unexpected(format_app_error(active.error()));
    if (!*active) return not_paid;
    const models::InvoicePaymentLink link = std::move(**active);
    // The Stripe id is needed for the query below and the row's own id for the status update, so a
    // link lacking either can't be checked.
    if (!link.stripe_payment_link_id || link.stripe_payment_link_id->empty() || !link.id) return not_paid;

    auto secret = require_stripe_secret_key(db, key);
    if (!secret) return std::unexpected(secret.error());
    auto sessions =
        stripe_get(*secret, "/checkout/sessions?payment_link=" + *link.stripe_payment_link_id + "&limit=10");
    if (!sessions) return std::unexpected(sessions.error());
    const auto paid = stripe_first_paid_session(*sessions);
    // Read for the payout account before the transaction starts. A failed read is reported even
    // when no session was paid.
    auto settings = repo::load_payment_settings(db);
    if (!settings) return std::unexpected(format_app_error(settings.error()));
    if (!paid) return not_paid;

    models::Payment payment;
    payment.invoice_id = invoice_id;
    payment.payment_date = dates::local_today();
    payment.amount = static_cast<double>(paid->cents) / 100.0;
    payment.payment_method = "Stripe";
    payment.reference_number = paid->reference;
    payment.notes = "Paid online via Stripe";
    payment.bank_account_id = settings->stripe_payout_account_id;

    const std::int64_t link_id = *link.id;
    const ledger::BulkAudit audit(db, ledger::kSourcePaymentLink, kLinkTables);
    if (!audit.ok()) return std::unexpected(format_app_error(audit.ok().error()));
    auto recorded = db::with_transaction(db, [&](db::Connection& c) -> Result<bool> {
        // The link was loaded before the request to Stripe, and another check may have completed
        // it meanwhile. This second read belongs to the same transaction as the writes, so a later
        // check finds "completed" and stops.
        auto status = repo::load_payment_link_status(c, link_id);
        if (!status) return fail(status.error());
        if (!*status || **status != "active") return false;
        if (!paid->reference.empty()) {
            auto seen = rows::mapped(c.query_optional(
                "SELECT 1 FROM payments WHERE invoice_id = ?1 AND payment_method = 'Stripe' AND reference_number = ?2",
                [](db::Stmt& s) { return s.get_int64(0); }, invoice_id, paid->reference));
            if (!seen) return fail(seen.error());
            if (*seen) {
                // The payment is already in the books, so only the link is closed. Returning false
                // instead of a failure lets this update stand, and the link is not taken as active
                // again.
                if (auto m = repo::update_payment_link_status_row(c, link_id, "completed"); !m) return fail(m.error());
                return false;
            }
        }
        // Payment and link status succeed or fail together: if the status update fails, the
        // payment is not kept either, and the link stays active for a later check.
        if (auto r = record_invoice_payment(db, payment); !r) return fail(r.error());
        if (auto m = repo::update_payment_link_status_row(c, link_id, "completed"); !m) return fail(m.error());
        return true;
    });
    if (!recorded) return std::unexpected(format_app_error(recorded.error()));
    if (!*recorded) return not_paid;
    return models::PaymentLinkCheck{true, payment.amount};
}

}  // namespace qv::sales
