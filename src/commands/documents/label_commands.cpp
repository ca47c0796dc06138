// The wording printed on invoices and on giving documents: read, change and
// reset (repositories/documents/document_labels.hpp). The store normalises a
// set before it is written, so an update answers what was actually stored; a
// reset deletes the stored set and answers the built-in one.
#include "commands/settings/settings_commands.hpp"
#include "models/documents/invoice_labels.hpp"
#include "models/sales/sales_notices.hpp"
#include "repositories/documents/document_labels.hpp"

namespace qv::commands {

namespace {

Result<models::InvoiceLabels> get_invoice_labels(db::Database& db) { return settings::load_invoice_labels(db); }

Result<models::InvoiceLabels> update_invoice_labels(db::Database& db,
                                                    lib::Arg<"labels", models::InvoiceLabels> labels) {
    return settings::save_invoice_labels(db, *labels);
}

Result<models::InvoiceLabels> reset_invoice_labels(db::Database& db) { return settings::clear_invoice_labels(db); }

Result<models::GivingLabels> get_giving_labels(db::Database& db) { return settings::load_giving_labels(db); }

Result<models::GivingLabels> update_giving_labels(db::Database& db, lib::Arg<"labels", models::GivingLabels> labels) {
    return settings::save_giving_labels(db, *labels);
}

Result<models::GivingLabels> reset_giving_labels(db::Database& db) { return settings::clear_giving_labels(db); }

}  // namespace

void register_label_commands(lib::CommandRegistry& registry) {
    lib::add_command(registry, "get_invoice_labels", &get_invoice_labels);
    lib::add_command(registry, "update_invoice_labels", &update_invoice_labels);
    lib::add_command(registry, "reset_invoice_labels", &reset_invoice_labels);
    lib::add_command(registry, "get_giving_labels", &get_giving_labels);
    lib::add_command(registry, "update_giving_labels", &update_giving_labels);
    lib::add_command(registry, "reset_giving_labels", &reset_giving_labels);
}

}  // namespace qv::commands
