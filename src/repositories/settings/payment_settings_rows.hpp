// Row 1 of payment_settings: the card-payment switch, the Stripe keys as
// stored (sealed while the company's encryption is on), the payment
// instructions and the payout bank account. Values are stored and returned
// exactly as given; sealing and masking are the callers'.
#pragma once

#include "app_error.hpp"
#include "models/settings/payment_settings.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::repo {

// The row (stripe_enabled true only for a stored 1); a missing row gives the
// default record (id 0, off, every other field absent). A failing statement
// is a database error.
Result<models::PaymentSettings> load_payment_settings(db::Connection& conn);
Result<models::PaymentSettings> load_payment_settings(db::Database& db);

// Writes stripe_enabled (1/0), the publishable key, the secret key, the
// webhook secret, the instructions and the payout account (absent as NULL)
// to row 1 and stamps updated_at; `id`, `created_at` and `updated_at` of the
// record are not used.
Status update_payment_settings_row(db::Connection& conn, const models::PaymentSettings& settings);

}  // namespace qv::repo
