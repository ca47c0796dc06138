// Rows of the attachments table: files the user attached to a record, kept in
// the company's "attachments" folder. Failures come back as the database's
// own text; callers word the rest (for example "Attachment not found").
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db_error.hpp"
#include "json/declare.hpp"

namespace qv::db {
class Database;
class Stmt;
}  // namespace qv::db

namespace qv::attachments {

// One whole row.
struct AttachmentRow {
    std::int64_t id = 0;
    std::string entity_type;  // the kind of record, as the callers name it
    std::int64_t entity_id = 0;
    std::string file_name;      // the stored file's name in the attachments folder
    std::string original_name;  // the name the user's file had
    std::string file_path;
    std::int64_t file_size = 0;  // bytes
    std::optional<std::string> mime_type;
    std::optional<std::string> description;
    bool is_encrypted = false;  // any non-zero stored value
    std::optional<std::string> uploaded_by;
    std::string created_at;

    bool operator==(const AttachmentRow&) const = default;
};

// One item of a record's attachment list.
struct AttachmentSummary {
    std::int64_t id = 0;
    std::string original_name;
    std::int64_t file_size = 0;
    std::optional<std::string> mime_type;
    std::optional<std::string> description;
    std::string created_at;

    bool operator==(const AttachmentSummary&) const = default;
};
// JSON: the six keys in member order; none is written as null.
QV_JSON_RECORD_DECLARE(AttachmentSummary);

// The row with `id`; none when there is no such row.
std::expected<std::optional<AttachmentRow>, std::string> load_attachment(db::Database& db, std::int64_t id);

// The attachments of one record (entity type compared exactly), newest
// created_at first; an empty list when there are none.
std::expected<std::vector<AttachmentSummary>, std::string> list_attachments(db::Database& db,
                                                                           std::string_view entity_type,
                                                                           std::int64_t entity_id);

// Reads one row of the list query (id, original_name, file_size, mime_type,
// description, created_at).
DbResult<AttachmentSummary> read_attachment_row(db::Stmt& st);

}  // namespace qv::attachments
