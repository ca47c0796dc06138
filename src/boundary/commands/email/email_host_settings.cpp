/*
 * Loads the stored mail settings and opens their password for a send, or masks it for a reply.
 */
#include "boundary/commands/email/email_host_settings.hpp"

#include "json/json.hpp"
#include "repositories/email/email_settings_rows.hpp"
#include "services/crypto/credential_slot.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/sealed_value.hpp"

namespace qv::boundary {

std::expected<models::EmailSettings, BoundaryError> load_email_settings_for_host(db::Database& db) {
    auto s = repo::load_email_settings(db);
    if (!s) return std::unexpected(boundary_error_from_app_error(s.error()));
    if (!s->smtp_password) return std::move(*s);
    auto key = crypto::session_data_key();
    // Only a sealed value needs the key, so a password stored unsealed passes this test on a
    // locked host. It must come before decrypt_field, which would otherwise get a sealed value and
    // no key.
    if (crypto::has_sealed_prefix(*s->smtp_password) && !key->has_value())
        return std::unexpected(host_locked_error("mail password"));
    s->smtp_password = crypto::decrypt_field(db, *key, *s->smtp_password);
    return std::move(*s);
}

json::Value email_settings_json(const models::EmailSettings& settings) {
    return json::build(repo::mask_smtp_password(settings));
}

}  // namespace qv::boundary
