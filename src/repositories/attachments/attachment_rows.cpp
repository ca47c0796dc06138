/*
 * Reads the attachments table in two shapes: the whole row for one id, and a shorter summary for
 * the list of one record. Each query function holds the connection lock, gives its SQL and a row
 * reader to the connection, and passes on just the message text of a database error. The readers
 * take columns by position, so a SELECT list and its reader must be changed together.
 */
#include "repositories/attachments/attachment_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"
#include "json/record.hpp"

namespace qv::attachments {

// The key strings are what readers of the JSON see; renaming a member needs a change to its
// pointer alone.
QV_JSON_RECORD(AttachmentSummary,
               field("id", &Self::id),
               field("original_name", &Self::original_name),
               field("file_size", &Self::file_size),
               field("mime_type", &Self::mime_type),
               field("description", &Self::description),
               field("created_at", &Self::created_at));

namespace {

// Follows the twelve columns selected in load_attachment; mime_type, description and uploaded_by
// are the ones read as optional.
DbResult<AttachmentRow> read_whole_row(db::Stmt& st) {
    using namespace qv::db;
    AttachmentRow a;
    RowFields r(st);
    r.get(a.id, read_int64)
        .get(a.entity_type, read_text)
        .get(a.entity_id, read_int64)
        .get(a.file_name, read_text)
        .get(a.original_name, read_text)
        .get(a.file_path, read_text)
        .get(a.file_size, read_int64)
        .get(a.mime_type, read_optional_text)
        .get(a.description, read_optional_text)
        .get(a.is_encrypted, read_nonzero_flag)
        .get(a.uploaded_by, read_optional_text)
        .get(a.created_at, read_text);
    return r.finish(std::move(a));
}

}  // namespace

DbResult<AttachmentSummary> read_attachment_row(db::Stmt& st) {
    using namespace qv::db;
    AttachmentSummary a;
    RowFields r(st);
    r.get(a.id, read_int64)
        .get(a.original_name, read_text)
        .get(a.file_size, read_int64)
        .get(a.mime_type, read_optional_text)
        .get(a.description, read_optional_text)
        .get(a.created_at, read_text);
    return r.finish(std::move(a));
}

std::expected<std::optional<AttachmentRow>, std::string> load_attachment(db::Database& db, std::int64_t id) {
    auto guard = db::lock_connection(db);
    auto row = guard->query_optional(
        "SELECT id, entity_type, entity_id, file_name, original_name, file_path, file_size, mime_type, "
        "description, is_encrypted, uploaded_by, created_at FROM attachments WHERE id = ?1",
        read_whole_row, id);
    if (!row) return std::unexpected(row.error().message);
    // An empty optional passes through as success, so the caller can tell an unknown id from a
    // failed query.
    return std::move(*row);
}

std::expected<std::vector<AttachmentSummary>, std::string> list_attachments(db::Database& db,
                                                                           std::string_view entity_type,
                                                                           std::int64_t entity_id) {
    auto guard = db::lock_connection(db);
    // The two arguments after the reader bind ?1 and ?2 in that order. Rows with the same
    // created_at have no defined order among themselves, as nothing else is sorted on.
    auto rows = guard->query_all(
        "SELECT id, original_name, file_size, mime_type, description, created_at FROM attachments "
        "WHERE entity_type = ?1 AND entity_id = ?2 ORDER BY created_at DESC",
        read_attachment_row, entity_type, entity_id);
    if (!rows) return std::unexpected(rows.error().message);
    return std::move(*rows);
}

}  // namespace qv::attachments
