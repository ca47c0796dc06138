// The host's card-payment settings: read by any signed-in user, changed by an
// administrator. The Stripe secret key and webhook secret never leave the
// host: replies show "••••••••" for a stored one and null for none, and a
// mask sent back keeps the stored secret byte for byte. Only a new secret
// (present, not empty, not the mask) needs the host unlocked when the
// company's encryption is on ("Stripe key").
#include <string>
#include <string_view>

#include "boundary/host_key.hpp"
#include "boundary/remote_command_table.hpp"
#include "boundary/versioned_save.hpp"
#include "models/settings/payment_settings.hpp"
#include "services/crypto/credential_slot.hpp"
#include "services/crypto/session_key.hpp"
#include "services/settings/payment_settings.hpp"

namespace qv::boundary {

namespace payment_settings_handlers {

constexpr std::string_view kPaymentSettingsTable = "payment_settings";

bool is_new_secret(const std::optional<std::string>& sent) {
    return sent && !sent->empty() && *sent != settings::kSecretMask;
}

RemoteResult remote_get_payment_settings(const SessionActor&, db::Database& db, json::Value) {
    auto s = remote(settings::load_masked_payment_settings(db));
    if (!s) return std::unexpected(std::move(s.error()));
    return with_contents_version(db, kPaymentSettingsTable, record_result(*s));
}

RemoteResult remote_update_payment_settings(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PaymentSettingsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    std::unique_ptr<crypto::SessionKey> key;
    if (is_new_secret(a->settings.stripe_secret_key) || is_new_secret(a->settings.stripe_webhook_secret)) {
        auto checked = require_host_data_key(db, "Stripe key");
        if (!checked) return std::unexpected(std::move(checked.error()));
        key = std::move(*checked);
    } else {
        key = crypto::session_data_key();
    }
    return remote_at_contents_version(db, kPaymentSettingsTable, expected_row_version_of(args), [&]() -> RemoteResult {
        auto saved = remote(settings::save_payment_settings(db, *key, std::move(a->settings)));
        if (!saved) return std::unexpected(std::move(saved.error()));
        return record_result(*saved);
    });
}

}  // namespace payment_settings_handlers

void register_payment_settings_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_payment_settings", &payment_settings_handlers::remote_get_payment_settings);
    binder.bind("update_payment_settings", &payment_settings_handlers::remote_update_payment_settings);
}

}  // namespace qv::boundary
