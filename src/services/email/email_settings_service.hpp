// The company's SMTP settings as the screen sees them (the password only
// ever as a mask) and as the senders need them (the password opened).
#pragma once

#include "app_error.hpp"
#include "models/email/email_settings.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::email {

// The stored settings with the password masked (repo::mask_smtp_password).
Result<models::EmailSettings> email_settings_for_screen(db::Database& db);

// The stored settings with the password opened by decrypt_field (a password
// that cannot be opened stays sealed; send_email refuses it).
Result<models::EmailSettings> email_settings_for_sending(db::Database& db, const crypto::SessionKey& key);

// The field checks of a save, in order, the first failure a validation error:
// SMTP port 1..65535, encryption one of none, ssl, tls, the two addresses,
// host and user name not blank when given.
Status check_email_settings(const models::EmailSettings& settings);

// The save of the settings screen. Checks, in order, each a validation error
// and nothing stored: "SMTP port must be between 1 and 65535"; encryption one
// of none, ssl, tls; "From email" and "Reply-to email" valid when not blank;
// "SMTP host" and "SMTP username" not blank when given. The password: equal to
// the mask keeps the stored value untouched, none clears it, any other text is
// sealed with encrypt_field. Answers the stored settings, masked.
Result<models::EmailSettings> save_email_settings(db::Database& db, const crypto::SessionKey& key,
                                                  models::EmailSettings settings);

}  // namespace qv::email
