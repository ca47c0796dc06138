// The payment-settings commands. Replies carry the Stripe secrets masked
// (services/settings/payment_settings.hpp), local replies included.
#include "commands/settings/settings_commands.hpp"
#include "models/settings/payment_settings.hpp"
#include "services/settings/payment_settings.hpp"

namespace qv::commands {

namespace {

// Nothing is masked here: the reply is passed on as the service gives it, so this must stay on the
// masked load.
Result<models::PaymentSettings> get_payment_settings(db::Database& db) {
    return settings::load_masked_payment_settings(db);
}

// Unlike the read, saving needs the session key, which is handed on to the service. The settings
// are moved out of `sent`, so it must not be read after the call.
Result<models::PaymentSettings> update_payment_settings(db::Database& db, net::SessionKey& key,
                                                        lib::Arg<"settings", models::PaymentSettings> sent) {
    return settings::save_payment_settings(db, key, std::move(*sent));
}

}  // namespace

void register_payment_settings_commands(lib::CommandRegistry& registry) {
    lib::add_command(registry, "get_payment_settings", &get_payment_settings);
    lib::add_command(registry, "update_payment_settings", &update_payment_settings);
}

}  // namespace qv::commands
