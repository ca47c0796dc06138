// The five attachment commands: files attached to invoices, bills, purchase
// orders (any entity type text is taken). Failures are the store's texts and
// the database's own, unchanged.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/storage_faults.hpp"
#include "lib/app_state.hpp"
#include "lib/command_binding.hpp"
#include "lib/command_registry.hpp"
#include "repositories/attachments/attachment_rows.hpp"
#include "services/attachments/attachment_store.hpp"

namespace qv::commands::attachment_detail {

namespace {

namespace at = attachments;

// Entity type and id go to the store exactly as received, and nothing here checks that such a
// record exists. `*` takes the value out of each named argument.
std::expected<std::vector<at::AttachmentSummary>, std::string> get_attachments(
    db::Database& db, lib::Arg<"entityType", std::string> entity_type, lib::Arg<"entityId", std::int64_t> entity_id) {
    return at::list_attachments(db, *entity_type, *entity_id);
}

// The MIME type is worked out from `originalName` alone, never from the bytes, so a file sent as
// "scan.pdf" gets whatever type that name maps to, whatever it contains. The open company's folder
// is passed along because the store needs a place on disk as well as the database. The answer is
// the number the store returns.
std::expected<std::int64_t, std::string> upload_attachment(
    db::Database& db, const lib::ActiveCompanyDir& dir, lib::Arg<"entityType", std::string> entity_type,
    lib::Arg<"entityId", std::int64_t> entity_id, lib::Arg<"originalName", std::string> original_name,
    lib::Arg<"fileData", std::vector<std::uint8_t>> file_data,
    lib::Arg<"description", std::optional<std::string>> description) {
    return at::store_attachment(db, dir.path, *entity_type, *entity_id, *original_name, *file_data,
                                at::mime_type_for_extension(*original_name), *description);
}

std::expected<at::AttachmentDownload, std::string> download_attachment(db::Database& db,
                                                                       lib::Arg<"attachmentId", std::int64_t> id) {
    auto content = at::read_attachment(db, *id);
    // Has to come before any use of `content->`, since a failed read holds only the error text.
    // That text is moved out unchanged.
    if (!content) return std::unexpected(std::move(content.error()));
    // Name, type and bytes are moved rather than copied, which matters for a large file; `content`
    // must not be read after this line.
    return at::AttachmentDownload{std::move(content->row.original_name), std::move(content->row.mime_type),
                                  std::move(content->bytes)};
}

std::expected<void, std::string> delete_attachment(db::Database& db, lib::Arg<"attachmentId", std::int64_t> id) {
    return at::remove_attachment(db, *id);
}

// No audit row. An unknown id changes nothing and is refused "Attachment not
// found", as a download or delete of it is.
std::expected<void, std::string> update_attachment_description(
    db::Database& db, lib::Arg<"attachmentId", std::int64_t> id,
    lib::Arg<"description", std::optional<std::string>> description) {
    // The guard stays alive to the end of the function, so the connection is held from the UPDATE
    // until its row count has been judged.
    auto guard = db::lock_connection(db);
    // The column is overwritten whatever the argument holds, so a call without a description
    // clears the earlier text instead of leaving it.
    auto r = guard->execute("UPDATE attachments SET description = ?1 WHERE id = ?2", *description, *id);
    if (!r) return std::unexpected(db::books_failure_text(r.error()));
    // SQLite counts the rows an UPDATE matched, not those whose value differed. Saving the same
    // text twice therefore gives 1 and succeeds, and 0 can only mean that no row has this id.
    if (*r == 0) return std::unexpected(std::string("Attachment not found"));
    return {};
}

}  // namespace

}  // namespace qv::commands::attachment_detail

namespace qv::commands {

// The handlers sit in an unnamed namespace, so this function is the only way to them from outside.
// The name strings are what callers use: renaming a function is harmless, changing its string is
// not.
void register_attachment_commands(lib::CommandRegistry& r) {
    using namespace attachment_detail;
    lib::add_command(r, "get_attachments", &get_attachments);
    lib::add_command(r, "upload_attachment", &upload_attachment);
    lib::add_command(r, "download_attachment", &download_attachment);
    lib::add_command(r, "delete_attachment", &delete_attachment);
    lib::add_command(r, "update_attachment_description", &update_attachment_description);
}

}  // namespace qv::commands
