// The company's online-payment settings (row 1 of payment_settings) and the
// remote argument record of update_payment_settings. The two Stripe secrets
// are held here as stored (sealed when field encryption is on); replies to
// remote clients mask them, which is the handler's job, not the record's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

struct PaymentSettings {
    std::int64_t id = 0;          // required; 1 for the stored row, 0 when the row is missing
    bool stripe_enabled = false;  // required
    std::optional<std::string> stripe_publishable_key;
    std::optional<std::string> stripe_secret_key;
    std::optional<std::string> stripe_webhook_secret;
    std::optional<std::string> payment_instructions;
    std::optional<std::int64_t> stripe_payout_account_id;  // none: the default cash account
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
};
QV_JSON_RECORD_DECLARE(PaymentSettings);

// Remote update_payment_settings.
struct PaymentSettingsArgs {
    PaymentSettings settings;  // required
};
QV_JSON_RECORD_DECLARE(PaymentSettingsArgs);

}  // namespace qv::models
