#include "repositories/email/email_template_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"

namespace qv::repo {

namespace {

constexpr const char* kEmailTemplateColumns =
    "SELECT id, template_type, subject, body_html, body_text, is_active, created_at, updated_at "
    "FROM email_templates ";

}  // namespace

DbResult<models::EmailTemplate> read_email_template_row(db::Stmt& st) {
    using namespace qv::db;
    models::EmailTemplate t;
    std::int64_t id = 0;
    RowFields r(st);
    r.get(id, read_int64)
        .get(t.template_type, read_text)
        .get(t.subject, read_text)
        .get(t.body_html, read_text)
        .get(t.body_text, read_optional_text)
        .get(t.is_active, read_flag)
        .get(t.created_at, read_optional_text)
        .get(t.updated_at, read_optional_text);
    t.id = id;
    return r.finish(std::move(t));
}

Result<models::EmailTemplate> load_email_template(db::Database& db, std::string_view template_type) {
    auto guard = db::lock_connection(db);
    auto row = guard->query_optional(std::string(kEmailTemplateColumns) + "WHERE template_type = ?1",
                                     read_email_template_row, template_type);
    if (!row) return fail(db::database_failure(row.error()));
    if (!*row) return fail(AppError::not_found("There is no e-mail template for \"" + std::string(template_type) + "\""));
    return std::move(**row);
}

Result<std::vector<models::EmailTemplate>> list_email_templates(db::Database& db) {
    auto guard = db::lock_connection(db);
    auto rows = guard->query_all(std::string(kEmailTemplateColumns) + "ORDER BY template_type",
                                 read_email_template_row);
    if (!rows) return fail(AppError::from_sqlite(rows.error()));
    return std::move(*rows);
}

Status store_email_template(db::Database& db, const models::EmailTemplate& t) {
    auto guard = db::lock_connection(db);
    auto r = guard->execute(
        "UPDATE email_templates SET subject = ?1, body_html = ?2, body_text = ?3, is_active = ?4, "
        "updated_at = datetime('now') WHERE template_type = ?5",
        t.subject, t.body_html, t.body_text, t.is_active, t.template_type);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    if (*r == 0) return fail(AppError::not_found("There is no e-mail template for \"" + t.template_type + "\""));
    return {};
}

DbResult<models::EmailLogEntry> read_email_log_row(db::Stmt& st) {
    using namespace qv::db;
    models::EmailLogEntry e;
    RowFields r(st);
    r.get(e.id, read_int64)
        .get(e.entity_type, read_text)
        .get(e.entity_id, read_int64)
        .get(e.recipient_email, read_text)
        .get(e.recipient_name, read_optional_text)
        .get(e.subject, read_text)
        .get(e.template_type, read_optional_text)
        .get(e.status, read_text)
        .get(e.error_message, read_optional_text)
        .get(e.sent_at, read_optional_text);
    return r.finish(std::move(e));
}

Result<std::int64_t> insert_email_log(db::Database& db, const models::EmailLogEntry& e) {
    auto guard = db::lock_connection(db);
    auto r = guard->execute(
        "INSERT INTO email_log (entity_type, entity_id, recipient_email, recipient_name, subject, template_type, "
        "status, error_message) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        e.entity_type, e.entity_id, e.recipient_email, e.recipient_name, e.subject, e.template_type, e.status,
        e.error_message);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return guard->last_insert_rowid();
}

Result<std::vector<models::EmailLogEntry>> list_email_log(db::Database& db, std::string_view entity_type,
                                                          std::int64_t entity_id) {
    auto guard = db::lock_connection(db);
    auto rows = guard->query_all(
        "SELECT id, entity_type, entity_id, recipient_email, recipient_name, subject, template_type, status, "
        "error_message, sent_at FROM email_log WHERE entity_type = ?1 AND entity_id = ?2 "
        "ORDER BY sent_at DESC, id DESC",
        read_email_log_row, entity_type, entity_id);
    if (!rows) return fail(db::database_failure(rows.error()));
    return std::move(*rows);
}

}  // namespace qv::repo
