// Invoice payment links: the Stripe link and its payment check, the invoice's
// stored links, and links made outside the program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/sales/register.hpp"
#include "lib/command_binding.hpp"
#include "models/sales/payment_link_check.hpp"
#include "models/sales/sales_receipt.hpp"
#include "repositories/sales/payment_link_rows.hpp"
#include "services/sales/stripe_payment_links.hpp"

namespace qv::commands::sales_detail {

namespace {

// Both Stripe commands carry their error as a plain string, while the other commands of this group
// return Result or Status. The service's answer is passed on unchanged, so its error type has to
// stay std::string too.
std::expected<models::InvoicePaymentLink, std::string> create_stripe_payment_link(
    db::Database& db, net::SessionKey& key, lib::Arg<"invoiceId", std::int64_t> invoice_id) {
    return sales::stripe_create_payment_link(db, key, *invoice_id);
}

// Takes the same session key as create_stripe_payment_link and works from the invoice id alone;
// the caller names no link.
std::expected<models::PaymentLinkCheck, std::string> reconcile_invoice_payment(
    db::Database& db, net::SessionKey& key, lib::Arg<"invoiceId", std::int64_t> invoice_id) {
    return sales::stripe_check_payment(db, key, *invoice_id);
}

// The optional inside the Result keeps two answers apart: an empty value is a successful read that
// found no link, a failed read is an error.
Result<std::optional<models::InvoicePaymentLink>> get_active_payment_link(
    db::Database& db, lib::Arg<"invoiceId", std::int64_t> invoice_id) {
    return repo::load_active_payment_link(db, *invoice_id);
}

Result<std::vector<models::InvoicePaymentLink>> get_invoice_payment_links(
    db::Database& db, lib::Arg<"invoiceId", std::int64_t> invoice_id) {
    return repo::list_invoice_payment_links(db, *invoice_id);
}

// Stored as given, unchecked: a link made outside the program is never
// looked up at Stripe.
Result<std::int64_t> create_payment_link(db::Database& db, lib::Arg<"invoiceId", std::int64_t> invoice_id,
                                         lib::Arg<"linkUrl", std::string> link_url, lib::Arg<"amount", double> amount) {
    // Builds the row from the three arguments; currency and status are fixed here and cannot be
    // chosen by the caller. An amount of 250.0 is handed over as 250.0 with "usd" and "active",
    // with no conversion to cents.
    models::InvoicePaymentLink link;
    link.invoice_id = *invoice_id;
    link.link_url = *link_url;
    link.amount = *amount;
    link.currency = "usd";
    link.status = "active";
    return repo::insert_payment_link(db, link);
}

// The status text goes to the repository exactly as it was sent; this layer keeps no list of
// values.
Status update_payment_link_status(db::Database& db, lib::Arg<"linkId", std::int64_t> link_id,
                                  lib::Arg<"status", std::string> status) {
    return repo::update_payment_link_status_row(db, *link_id, *status);
}

}  // namespace

// The strings are the names callers use, so they must stay stable even when a function is renamed.
void register_payment_link_commands(lib::CommandRegistry& registry) {
    lib::add_command(registry, "create_stripe_payment_link", &create_stripe_payment_link);
    lib::add_command(registry, "reconcile_invoice_payment", &reconcile_invoice_payment);
    lib::add_command(registry, "get_active_payment_link", &get_active_payment_link);
    lib::add_command(registry, "get_invoice_payment_links", &get_invoice_payment_links);
    lib::add_command(registry, "create_payment_link", &create_payment_link);
    lib::add_command(registry, "update_payment_link_status", &update_payment_link_status);
}

}  // namespace qv::commands::sales_detail
