// E-mailing an employee's pay statement for one pay run as a PDF, with an
// e-mail log row for every attempt that reaches the SMTP server.
#pragma once

#include <cstdint>

#include "app_error.hpp"
#include "models/email/email_send.hpp"
#include "models/email/email_settings.hpp"

namespace qv::db {
class Database;
}

namespace qv::email {

// `settings` carry the password as email_settings_for_sending opened it.
// Results with success false and no log row: e-mail not configured (nothing
// else is read), the stored password still sealed because the app is locked,
// the employee without an e-mail address. A send failure is success false
// with the "failed" log row's id; a sent message success true with its row.
// Errors: the employee, pay run, company or PDF reads, and the log write.
Result<models::EmailSendResult> send_pay_stub_email(db::Database& db, std::int64_t pay_run_id,
                                                    std::int64_t employee_id, const models::EmailSettings& settings);

}  // namespace qv::email
