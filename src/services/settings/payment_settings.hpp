// The payment settings as the user sees and saves them. The two Stripe
// secrets (secret key, webhook secret) never leave the program: every reply
// writes a stored non-empty secret as the mask "••••••••" and an empty or
// absent one as null. A save that sends the mask back keeps the stored
// secret untouched (no password needed), null clears it, any other text is
// sealed (encrypt_field) before it is stored. The publishable key is not a
// secret and is shown as stored.
#pragma once

#include <string_view>

#include "app_error.hpp"
#include "models/settings/payment_settings.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::settings {

// Eight U+2022 characters (24 bytes).
inline constexpr std::string_view kSecretMask = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

// The record with both secrets masked.
models::PaymentSettings mask_payment_secrets(models::PaymentSettings settings);

// Row 1 (or the default record), masked.
Result<models::PaymentSettings> load_masked_payment_settings(db::Database& db);

// Saves `settings` to row 1 (its id, created_at and updated_at are not used)
// and answers the reloaded row, masked. A secret that must be sealed while
// encryption is on and no password is held fails with encrypt_field's
// validation error, and nothing is stored; a payout account that is no
// bank account is NotFound "Bank account {id} not found".
Result<models::PaymentSettings> save_payment_settings(db::Database& db, const crypto::SessionKey& key,
                                                      models::PaymentSettings settings);

}  // namespace qv::settings
