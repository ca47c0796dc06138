/*
 * Pairs the JSON member names of the payment settings and of their argument wrapper with the
 * struct fields.
 */
#include "models/settings/payment_settings.hpp"

#include "json/record.hpp"

namespace qv::models {

// The two secrets are listed like the other fields, so this record carries them as held.
QV_JSON_RECORD(PaymentSettings,
               field("id", &Self::id),
               field("stripe_enabled", &Self::stripe_enabled),
               field("stripe_publishable_key", &Self::stripe_publishable_key),
               field("stripe_secret_key", &Self::stripe_secret_key),
               field("stripe_webhook_secret", &Self::stripe_webhook_secret),
               field("payment_instructions", &Self::payment_instructions),
               field("stripe_payout_account_id", &Self::stripe_payout_account_id),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at));

QV_JSON_RECORD(PaymentSettingsArgs, field("settings", &Self::settings));

}  // namespace qv::models
