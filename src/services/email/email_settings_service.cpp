/*
 * Loads, checks and saves the SMTP settings, keeping the password in a different form for each
 * reader. Storage holds it sealed, the sending path gets it opened, and the screen gets a mask. A
 * save therefore has to tell a returned mask from a newly typed password before it writes, and it
 * ends by reading the row back through the screen path.
 */
#include "services/email/email_settings_service.hpp"

#include "db/connection.hpp"
#include "repositories/email/email_settings_rows.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "util/field_checks.hpp"

namespace qv::email {

Result<models::EmailSettings> email_settings_for_screen(db::Database& db) {
    auto s = repo::load_email_settings(db);
    if (!s) return fail(s.error());
    return repo::mask_smtp_password(std::move(*s));
}

Result<models::EmailSettings> email_settings_for_sending(db::Database& db, const crypto::SessionKey& key) {
    auto s = repo::load_email_settings(db);
    if (!s) return fail(s.error());
    // An absent password stays absent, and send_email then refuses with "SMTP password not
    // configured".
    if (s->smtp_password) s->smtp_password = crypto::decrypt_field(db, key, *s->smtp_password);
    return s;
}

// Stops at the first failure, so the order of the checks decides which message the user sees.
// Ports 1 and 65535 pass, 0 and 65536 do not.
Status check_email_settings(const models::EmailSettings& s) {
    if (s.smtp_port < 1 || s.smtp_port > 65535)
        return fail(AppError::validation("SMTP port must be between 1 and 65535"));
    if (auto r = require_one_of(s.smtp_encryption, {"none", "ssl", "tls"}, "SMTP encryption"); !r)
        return fail(r.error());
    if (auto r = validate_optional_email(s.from_email, "From email"); !r) return fail(r.error());
    if (auto r = validate_optional_email(s.reply_to_email, "Reply-to email"); !r) return fail(r.error());
    if (auto r = require_not_blank(s.smtp_host, "SMTP host"); !r) return fail(r.error());
    if (auto r = require_not_blank(s.smtp_username, "SMTP username"); !r) return fail(r.error());
    return {};
}

Result<models::EmailSettings> save_email_settings(db::Database& db, const crypto::SessionKey& key,
                                                  models::EmailSettings s) {
    // The checks run before the transaction opens, so refused input touches no stored data.
    if (auto r = check_email_settings(s); !r) return fail(r.error());

    // The kept password and the write are one transaction: a save racing
    // another one never stores a password it did not read.
    auto stored = db::with_transaction(db, [&]() -> Status {
        // The mask means "unchanged". Without this branch the mask text itself would be sealed and
        // stored as the password.
        if (s.smtp_password && *s.smtp_password == repo::kMaskedSmtpPassword) {
            auto current = repo::load_email_settings(db);
            if (!current) return fail(current.error());
            // The stored value is already sealed and is copied as it is; sealing it again would
            // wrap it twice.
            s.smtp_password = current->smtp_password;
        } else if (s.smtp_password) {
            auto sealed = crypto::encrypt_field(db, key, *s.smtp_password);
            // A password that cannot be sealed ends the save before the write, so it is not stored
            // as plain text.
            if (!sealed) return fail(sealed.error());
            s.smtp_password = std::move(*sealed);
        }
        return repo::store_email_settings(db, s);
    });
    if (!stored) return fail(stored.error());
    return email_settings_for_screen(db);
}

}  // namespace qv::email
