// Row 1 of email_settings: the company's SMTP account. The password column
// holds what the caller sealed; nothing here opens or seals it.
#pragma once

#include <string_view>

#include "app_error.hpp"
#include "models/email/email_settings.hpp"

namespace qv::db {
class Database;
}

namespace qv::repo {

// The eight U+2022 bullets that stand for a stored password in every reply.
inline constexpr std::string_view kMaskedSmtpPassword = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

// Row 1 with a NULL port read as 587 and a NULL encryption as "tls"; the
// password exactly as stored. A missing row gives the default record (id 0,
// port 0, empty encryption, every optional field absent, not configured).
// Failures: database kind with the database library's own text.
Result<models::EmailSettings> load_email_settings(db::Database& db);

// Writes host, port, user name, password (already sealed by the caller),
// encryption, From address, From name and Reply-To into row 1. is_configured
// is computed, not taken from the record: 1 when host, user name, password
// and From address are all present (whatever their text).
Status store_email_settings(db::Database& db, const models::EmailSettings& settings);

// A copy whose present, non-empty password is replaced by kMaskedSmtpPassword;
// an absent or empty password is left as it is.
models::EmailSettings mask_smtp_password(models::EmailSettings settings);

}  // namespace qv::repo
