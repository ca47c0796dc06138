/*
 * Maps the SMTP settings and their argument wrapper to JSON.
 */
#include "models/email/email_settings.hpp"

#include "json/record.hpp"

namespace qv::models {

// No field is `defaulted`, so the member initialisers do not stand in for missing required keys:
// leaving out "smtp_port" does not yield 587.
QV_JSON_RECORD(EmailSettings,
               field("id", &Self::id),
               field("smtp_host", &Self::smtp_host),
               field("smtp_port", &Self::smtp_port),
               field("smtp_username", &Self::smtp_username),
               field("smtp_password", &Self::smtp_password),
               field("smtp_encryption", &Self::smtp_encryption),
               field("from_email", &Self::from_email),
               field("from_name", &Self::from_name),
               field("reply_to_email", &Self::reply_to_email),
               field("is_configured", &Self::is_configured),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at));

// The explicit name replaces the C++ type name in messages, so renaming the struct leaves them
// unchanged.
QV_JSON_RECORD_NAMED(EmailSettingsArgs, "SettingsArgs", field("settings", &Self::settings));

}  // namespace qv::models
