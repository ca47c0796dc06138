// Card payments of invoices through Stripe payment links: making a link for
// an invoice's balance, and asking Stripe later whether a checkout of the
// invoice's active link was paid, recording that payment once.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "models/sales/payment_link_check.hpp"
#include "models/sales/sales_receipt.hpp"  // InvoicePaymentLink

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::sales {

// Makes a price of the balance (cents rounded half away from zero, "usd",
// named "Invoice {number}") and a payment link selling one of it, then stores
// the link "active" with the balance unrounded. The secret key is checked
// before the invoice is read. Refuses a balance of 0.005 or less ("This
// invoice has no balance due.") and an invoice in another currency
// ("Validation error: Stripe payment links are made in US dollars; this
// invoice is in {code}."). Nothing is stored unless both Stripe objects were
// made; nothing made at Stripe is withdrawn on a later failure.
std::expected<models::InvoicePaymentLink, std::string> stripe_create_payment_link(db::Database& db,
                                                                                 const crypto::SessionKey& key,
                                                                                 std::int64_t invoice_id);

// Looks at up to 10 checkout sessions of the invoice's active link; the first
// paid one is recorded as a payment ("Stripe", the payment intent as
// reference, "Paid online via Stripe", into the payout bank account, today's
// local date) and the link marked "completed" in one transaction. Inside it
// the link is read again: a link no longer "active", or a payment intent
// already recorded on the invoice by "Stripe", records nothing and answers
// not paid, so overlapping checks of one checkout record it once. No active
// link, or one stored without a Stripe id: not paid, without any request.
std::expected<models::PaymentLinkCheck, std::string> stripe_check_payment(db::Database& db,
                                                                         const crypto::SessionKey& key,
                                                                         std::int64_t invoice_id);

}  // namespace qv::sales
