#include "repositories/email/email_settings_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"

namespace qv::repo {

Result<models::EmailSettings> load_email_settings(db::Database& db) {
    using namespace qv::db;
    auto guard = lock_connection(db);
    auto row = guard->query_optional(
        "SELECT id, smtp_host, COALESCE(smtp_port, 587), smtp_username, smtp_password, "
        "COALESCE(smtp_encryption, 'tls'), from_email, from_name, reply_to_email, is_configured, created_at, "
        "updated_at FROM email_settings WHERE id = 1",
        [](Stmt& st) -> DbResult<models::EmailSettings> {
            models::EmailSettings s;
            RowFields r(st);
            r.get(s.id, read_int64)
                .get(s.smtp_host, read_optional_text)
                .get(s.smtp_port, read_int32)
                .get(s.smtp_username, read_optional_text)
                .get(s.smtp_password, read_optional_text)
                .get(s.smtp_encryption, read_text)
                .get(s.from_email, read_optional_text)
                .get(s.from_name, read_optional_text)
                .get(s.reply_to_email, read_optional_text)
                .get(s.is_configured, read_nonzero_flag)
                .get(s.created_at, read_optional_text)
                .get(s.updated_at, read_optional_text);
            return r.finish(std::move(s));
        });
    if (!row) return fail(db::database_failure(row.error()));
    if (!*row) {
        models::EmailSettings none;
        none.id = 0;
        none.smtp_port = 0;
        none.smtp_encryption.clear();
        none.is_configured = false;
        return none;
    }
    return std::move(**row);
}

Status store_email_settings(db::Database& db, const models::EmailSettings& s) {
    const bool configured = s.smtp_host && s.smtp_username && s.smtp_password && s.from_email;
    auto guard = db::lock_connection(db);
    auto r = guard->execute(
        "UPDATE email_settings SET smtp_host = ?1, smtp_port = ?2, smtp_username = ?3, smtp_password = ?4, "
        "smtp_encryption = ?5, from_email = ?6, from_name = ?7, reply_to_email = ?8, is_configured = ?9, "
        "updated_at = datetime('now') WHERE id = 1",
        s.smtp_host, s.smtp_port, s.smtp_username, s.smtp_password, s.smtp_encryption, s.from_email, s.from_name,
        s.reply_to_email, configured);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

models::EmailSettings mask_smtp_password(models::EmailSettings settings) {
    if (settings.smtp_password && !settings.smtp_password->empty())
        settings.smtp_password = std::string(kMaskedSmtpPassword);
    return settings;
}

}  // namespace qv::repo
