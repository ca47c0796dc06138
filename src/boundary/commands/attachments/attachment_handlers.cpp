// The host's attachment commands. The command table lets any signed-in user
// call them; what a user may do follows the kind of record the file belongs
// to, so each handler checks the area of the entity type itself
// (check_attachment_access) and uploads and deletes make the maintenance
// check. A download reads the row, checks access on its entity type, and
// only then opens the file, so a user without the area's grant never makes
// the host read an attached file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "boundary/area_access.hpp"
#include "boundary/bookkeeping.hpp"
#include "boundary/commands/attachments/upload_bytes.hpp"
#include "boundary/maintenance.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/attachments/attachment_args.hpp"
#include "models/ledger/ledger_args.hpp"
#include "repositories/attachments/attachment_rows.hpp"
#include "services/attachments/attachment_store.hpp"

namespace qv::boundary {

// The area of an attachment's entity type, compared exactly (letter case
// included); none for a kind that is not shared over the network.
std::optional<Area> attachment_entity_area(std::string_view entity_type) {
    struct Kind {
        std::string_view type;
        Area area;
    };
    static constexpr Kind kKinds[] = {
        {"invoice", Area::Sales},        {"estimate", Area::Sales},         {"customer", Area::Sales},
        {"sales_order", Area::Sales},    {"sales_receipt", Area::Sales},    {"customer_credit", Area::Sales},
        {"bill", Area::Purchasing},      {"vendor", Area::Purchasing},      {"vendor_credit", Area::Purchasing},
        {"purchase_order", Area::Purchasing}, {"deposit", Area::Banking},   {"bank_account", Area::Banking},
        {"bank_transaction", Area::Banking},  {"pay_run", Area::Payroll},   {"employee", Area::Payroll},
        {"account", Area::Books},        {"product", Area::Books},          {"service", Area::Books},
        {"project", Area::Books},        {"journal_entry", Area::Books},
    };
    for (const auto& k : kKinds)
        if (k.type == entity_type) return k.area;
    return std::nullopt;
}

// A local actor passes; otherwise the entity type's area must be in the
// actor's write (writing) or read set. Administrators go through the same
// steps (they hold every area).
std::optional<BoundaryError> check_attachment_access(const SessionActor& actor, std::string_view entity_type,
                                                     bool writing) {
    if (actor.is_local) return std::nullopt;
    const auto area = attachment_entity_area(entity_type);
    if (!area)
        return boundary_error(std::string(codes::kNotPermitted), "Attachments on that kind of record aren't shared.");
    return check_area_access(actor, *area, writing ? AreaUse::Change : AreaUse::Read);
}

namespace attachment_handlers {

constexpr const char* kAttachments = "attachments";

BoundaryError internal_text(std::string text) { return boundary_error(std::string(codes::kInternal), std::move(text)); }

std::optional<BoundaryError> maintenance_check(db::Database& db, const SessionActor& actor) {
    if (maintenance_block(db, actor)) return maintenance_handler_error();
    return std::nullopt;
}

RemoteResult remote_get_attachments(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::EntityArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto refused = check_attachment_access(actor, a->entity_type, false)) return std::unexpected(std::move(*refused));
    auto rows = attachments::list_attachments(db, a->entity_type, a->entity_id);
    if (!rows) return std::unexpected(internal_text(std::move(rows.error())));
    return record_result(*rows);
}

RemoteResult remote_upload_attachment(const SessionActor& actor, db::Database& db, json::Value args) {
    auto bytes = read_upload_bytes(args);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    auto a = read_remote_args<models::UploadAttachmentArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto refused = check_attachment_access(actor, a->entity_type, true)) return std::unexpected(std::move(*refused));
    if (auto closed = maintenance_check(db, actor)) return std::unexpected(std::move(*closed));
    auto folder = require_attachments_folder(db);
    if (!folder) return std::unexpected(std::move(folder.error()));
    auto id = attachments::store_attachment(db, *folder, a->entity_type, a->entity_id, a->original_name, *bytes,
                                            attachments::mime_type_for_extension(a->original_name), a->description);
    if (!id) return std::unexpected(internal_text(std::move(id.error())));
    record_remote_change(actor, db, kAttachments, *id);
    return integer_result(*id);
}

RemoteResult remote_download_attachment(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::AttachmentIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto row = attachments::load_attachment(db, a->attachment_id);
    if (!row) return std::unexpected(internal_text(std::move(row.error())));
    if (!*row) return std::unexpected(internal_text("Attachment not found"));
    if (auto refused = check_attachment_access(actor, (*row)->entity_type, false))
        return std::unexpected(std::move(*refused));
    auto content = attachments::read_attachment(db, a->attachment_id);
    if (!content) return std::unexpected(internal_text(std::move(content.error())));
    json::Value out = json::Value::object();
    out.set("original_name", json::Value(content->row.original_name));
    out.set("mime_type", content->row.mime_type ? json::Value(*content->row.mime_type) : json::Value());
    out.set("data_base64", bytes_result(content->bytes));
    return out;
}

RemoteResult remote_delete_attachment(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::AttachmentIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto row = attachments::load_attachment(db, a->attachment_id);
    if (!row) return std::unexpected(internal_text(std::move(row.error())));
    if (!*row) return std::unexpected(boundary_error(std::string(codes::kNotFound), "That attachment isn't there."));
    if (auto refused = check_attachment_access(actor, (*row)->entity_type, true))
        return std::unexpected(std::move(*refused));
    if (auto closed = maintenance_check(db, actor)) return std::unexpected(std::move(*closed));
    if (auto r = attachments::remove_attachment(db, a->attachment_id); !r)
        return std::unexpected(internal_text(std::move(r.error())));
    record_remote_change(actor, db, kAttachments, a->attachment_id);
    return json::Value();
}

}  // namespace attachment_handlers

void register_attachment_handlers(RemoteHandlerBinder& binder) {
    using namespace attachment_handlers;
    binder.bind("get_attachments", &remote_get_attachments);
    binder.bind("upload_attachment", &remote_upload_attachment);
    binder.bind("download_attachment", &remote_download_attachment);
    binder.bind("delete_attachment", &remote_delete_attachment);
}

}  // namespace qv::boundary
