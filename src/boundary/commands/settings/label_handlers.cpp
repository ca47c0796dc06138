// The host's label commands of the office table: the giving statement texts
// (read by any signed-in user, changed and reset by administrators) and the
// invoice texts (read by any signed-in user, changed and reset by
// administrators). They call the label store of
// the local commands; labels leave no audit row and send no notice.
#include "boundary/handler.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/documents/invoice_labels.hpp"
#include "models/sales/sales_notices.hpp"
#include "repositories/documents/document_labels.hpp"

namespace qv::boundary {

namespace {

RemoteResult remote_get_giving_labels(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(settings::load_giving_labels(db));
}

// Texts left out are stored as their built-in defaults.
RemoteResult remote_update_giving_labels(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::GivingLabelsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(settings::save_giving_labels(db, a->labels));
}

RemoteResult remote_reset_giving_labels(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(settings::clear_giving_labels(db));
}

RemoteResult remote_get_invoice_labels(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(settings::load_invoice_labels(db));
}

// Texts left out take their built-in words; the store trims what it keeps.
RemoteResult remote_update_invoice_labels(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::InvoiceLabelsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(settings::save_invoice_labels(db, a->labels));
}

RemoteResult remote_reset_invoice_labels(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(settings::clear_invoice_labels(db));
}

}  // namespace

void register_label_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_giving_labels", &remote_get_giving_labels);
    binder.bind("update_giving_labels", &remote_update_giving_labels);
    binder.bind("reset_giving_labels", &remote_reset_giving_labels);
    binder.bind("get_invoice_labels", &remote_get_invoice_labels);
    binder.bind("update_invoice_labels", &remote_update_invoice_labels);
    binder.bind("reset_invoice_labels", &remote_reset_invoice_labels);
}

}  // namespace qv::boundary
