// The rows of email_templates (one per kind of message, seeded by the
// migrations; never inserted or deleted here) and of email_log.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/email/email_template.hpp"

namespace qv::db {
class Database;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

// Columns id, template_type, subject, body_html, body_text, is_active,
// created_at, updated_at; is_active is true only for exactly 1.
DbResult<models::EmailTemplate> read_email_template_row(db::Stmt& st);

// The template of `template_type`. No such row: NotFound "There is no e-mail
// template for "{type}"" (no database text reaches the user); other
// failures are database-kind errors with the database library's own text.
Result<models::EmailTemplate> load_email_template(db::Database& db, std::string_view template_type);

// Every template, ordered by template_type.
Result<std::vector<models::EmailTemplate>> list_email_templates(db::Database& db);

// Sets subject, body_html, body_text and is_active of the row of the
// record's template_type. A type without a row changes nothing: NotFound
// "There is no e-mail template for "{type}"".
Status store_email_template(db::Database& db, const models::EmailTemplate& tpl);

// Columns id, entity_type, entity_id, recipient_email, recipient_name,
// subject, template_type, status, error_message, sent_at.
DbResult<models::EmailLogEntry> read_email_log_row(db::Stmt& st);

// Writes one attempt (its id and sent_at are ignored; sent_at is the time of
// the insert, UTC) and returns the new row's id.
Result<std::int64_t> insert_email_log(db::Database& db, const models::EmailLogEntry& entry);

// The attempts about one record, newest first (equal times: the later row
// first). Empty when the record was never e-mailed.
Result<std::vector<models::EmailLogEntry>> list_email_log(db::Database& db, std::string_view entity_type,
                                                          std::int64_t entity_id);

}  // namespace qv::repo
