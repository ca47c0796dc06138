// The LAN host's invoice and invoice-payment commands. Writes check the
// invoice's edit lease (and, on update, its row version when the client
// sends one), call the local command's service once and book the change:
// author stamp, audit row naming the remote user, notice, release of the
// writer's invoice leases. A payment moves money, so it is booked as a
// created "payments" row (stamp and audit) besides the notice of its invoice.
#include <cstdint>
#include <optional>
#include <string>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/commands/sales/invoice_id_args.hpp"
#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "db/connection.hpp"
#include "json/record.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/sales/customer_contact.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/payment_args.hpp"
#include "models/sales/received_payment.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/sales/payment_rows.hpp"
#include "services/documents/document_builders.hpp"
#include "services/ledger/row_version.hpp"
#include "services/sales/invoice_changes.hpp"
#include "services/sales/invoice_payments.hpp"
#include "services/sales/invoice_store.hpp"
#include "services/sales/invoice_time.hpp"

namespace qv::boundary {

// Remote list_invoices: a missing filter (or an empty array) is the empty
// filter; null is refused.
struct RemoteInvoiceListArgs {
    models::InvoiceFilter filter;
};
QV_JSON_RECORD_DECLARE(RemoteInvoiceListArgs);
QV_JSON_RECORD_NAMED(RemoteInvoiceListArgs, "InvoiceListArgs", field("filter", &Self::filter, defaulted));

namespace {

// The table names passed to the lease, row version and bookkeeping calls. remote_delete_payment
// also spells out payments in its SQL text, so a renamed table has to change in both places.
constexpr std::string_view kInvoiceHandlerTable = "invoices";
constexpr std::string_view kPaymentHandlerTable = "payments";

// Turns a plain sentence into a validation error. It serves checks such as validate_payment, which
// answer with optional text and not with an AppError that remote() could convert.
BoundaryError invoice_handler_refusal(std::string text) { return boundary_error(std::string(codes::kValidation), std::move(text)); }

// An empty result means the actor may go on; a filled one is the error to return. Callers ask
// before they call the service, so a refused write has changed nothing on the invoice.
std::optional<BoundaryError> invoice_handler_not_held(const SessionActor& actor, db::Database& db, std::int64_t id) {
    return check_record_not_held(actor, db, std::string(kInvoiceHandlerTable), id);
}

RemoteResult remote_list_invoices(const SessionActor&, db::Database& db, json::Value args) {
    // Null arguments are replaced by an empty object, so a call without arguments reads as one
    // without a filter. This covers the whole argument value; a null inside it under "filter"
    // still goes to the record reader.
    auto a = read_remote_args<RemoteInvoiceListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(sales::query_invoice_list(db, a->filter));
}

RemoteResult remote_count_invoices(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteInvoiceListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The count is unwrapped by hand because the reply is a bare integer and not a record. It uses
    // the same filter type as list_invoices, so a client can send one filter to both commands.
    auto n = remote(sales::count_invoice_list(db, a->filter));
    if (!n) return std::unexpected(std::move(n.error()));
    return integer_result(*n);
}

RemoteResult remote_get_invoice(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(repo::load_invoice(db, a->id));
}

RemoteResult remote_create_invoice(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::InvoiceArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The invoice and the ids of its time entries go to the service in one call, so this handler
    // has no second step of its own that could fail after the invoice is stored.
    auto saved = remote(sales::save_new_invoice_with_time(db, a->invoice, a->time_entry_ids));
    if (!saved) return std::unexpected(std::move(saved.error()));
    // The id is optional in the model, and bookkeeping needs a real row, so a saved invoice
    // without an id is not booked.
    if (saved->id) record_remote_create(actor, db, kInvoiceHandlerTable, *saved->id);
    // The row version is added last, after record_remote_create has run, so the reply is put
    // together from the row as bookkeeping left it. A client can send that version back as
    // expected_row_version on its next update.
    return with_stored_row_version(db, kInvoiceHandlerTable, saved->id.value_or(0), record_result(*saved));
}

RemoteResult remote_update_invoice(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::InvoiceArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Without an id there is no row whose lease could be checked. Such a request skips the lease
    // check and goes on to the service, which decides the answer.
    if (a->invoice.id) {
        if (auto held = invoice_handler_not_held(actor, db, *a->invoice.id)) return std::unexpected(std::move(*held));
    }
    // An expected version has meaning only beside an id, so it is dropped when the id is missing.
    // With id 12 and version 3 the pair (12, 3) goes on; with no id and version 3 it is row 0 with
    // no expected version.
    const auto expected = a->invoice.id ? a->expected_row_version : std::nullopt;
    // The save, its bookkeeping and the reply run inside the callback, so they all depend on the
    // version check letting it run. The return type is written out because the branches return
    // different types, std::unexpected among them, and a lambda could not deduce a common one.
    return remote_at_row_version(db, kInvoiceHandlerTable, a->invoice.id.value_or(0), expected, [&]() -> RemoteResult {
        auto saved = remote(sales::update_existing_invoice(db, a->invoice));
        if (!saved) return std::unexpected(std::move(saved.error()));
        if (saved->id) record_remote_update(actor, db, kInvoiceHandlerTable, *saved->id);
        return with_stored_row_version(db, kInvoiceHandlerTable, saved->id.value_or(0), record_result(*saved));
    });
}

// The delete refusal travels as its bare sentence, as the local command
// answers it; every other failure by its kind.
RemoteResult remote_delete_invoice(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = invoice_handler_not_held(actor, db, a->id)) return std::unexpected(std::move(*held));
    // The result is kept as an AppError and not passed through remote(), because the kind and the
    // message are both examined before it is converted.
    auto removed = sales::remove_invoice(db, a->id);
    if (!removed) {
        const AppError& e = removed.error();
        // Kind and text must both match. A business rule failure with another message falls
        // through to the general conversion below.
        if (e.kind() == AppError::Kind::BusinessRule && e.message() == sales::kInvoiceDeleteRefusal)
            return std::unexpected(boundary_error(std::string(codes::kBusinessRule), std::string(sales::kInvoiceDeleteRefusal)));
        return std::unexpected(boundary_error_from_app_error(e));
    }
    // Reached only once the invoice has been removed; both failure branches above have returned,
    // so a refused delete books nothing.
    record_remote_change(actor, db, kInvoiceHandlerTable, a->id);
    return json::Value();
}

RemoteResult remote_void_invoice(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = invoice_handler_not_held(actor, db, a->id)) return std::unexpected(std::move(*held));
    // The void is booked as a change of the invoice row, the same call a delete uses, and only
    // when the service reported success.
    if (auto r = remote(sales::void_existing_invoice(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kInvoiceHandlerTable, a->id);
    return json::Value();
}

RemoteResult remote_record_payment(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PaymentArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The payment is checked before the service is called, so a bad one is refused with its
    // sentence and no row is written or announced.
    if (auto text = sales::validate_payment(a->payment)) return std::unexpected(invoice_handler_refusal(*text));
    auto stored = remote(sales::record_invoice_payment(db, a->payment));
    if (!stored) return std::unexpected(std::move(stored.error()));
    // Two rows are concerned here: the payment is booked as created under its own id, and its
    // invoice gets a notice. The invoice id comes from the stored payment, not from the request.
    if (stored->id) record_remote_create(actor, db, kPaymentHandlerTable, *stored->id);
    announce_row_change(db, kInvoiceHandlerTable, stored->invoice_id);
    return record_result(*stored);
}

// The service writes the payment's "DELETE" audit row.
RemoteResult remote_delete_payment(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::PaymentIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    std::optional<std::int64_t> invoice;
    // The invoice is looked up before the delete, because the payment row that names it is gone
    // afterwards. The connection guard is a temporary that ends with this declaration, so the lock
    // is already released when delete_invoice_payment runs. An id without a row leaves invoice
    // empty.
    if (auto row = db::lock_connection(db)->query_optional("SELECT invoice_id FROM payments WHERE id = ?1",
                                                            [](const db::Stmt& st) { return st.get_int64(0); },
                                                            a->payment_id);
        row && *row)
        invoice = **row;
    if (auto r = remote(sales::delete_invoice_payment(db, a->payment_id)); !r) return std::unexpected(std::move(r.error()));
    if (invoice) announce_row_change(db, kInvoiceHandlerTable, *invoice);
    return json::Value();
}

RemoteResult remote_list_invoice_payments(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteInvoiceIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The guard is a named local, so the connection stays locked until the rows have been fetched
    // and turned into the reply.
    auto g = db::lock_connection(db);
    return remote_record(repo::fetch_invoice_payments(g.conn(), a->invoice_id));
}

RemoteResult remote_list_customer_payments(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CustomerIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(sales::list_customer_payment_rows(db, a->customer_id));
}

RemoteResult remote_render_invoice_pdf(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteInvoiceIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The document is built in full before anything is answered; a failure travels as an ordinary
    // error, and only finished bytes reach pdf_result_json.
    auto bytes = remote(documents::build_invoice_pdf(db, a->invoice_id));
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return pdf_result_json(*bytes);
}

}  // namespace

// The strings are the command names clients send, so changing one breaks callers while renaming a
// handler does not. The handlers have internal linkage and leave this file only through these
// bindings.
void register_invoice_handlers(RemoteHandlerBinder& binder) {
    binder.bind("list_invoices", &remote_list_invoices);
    binder.bind("count_invoices", &remote_count_invoices);
    binder.bind("get_invoice", &remote_get_invoice);
    binder.bind("create_invoice", &remote_create_invoice);
    binder.bind("update_invoice", &remote_update_invoice);
    binder.bind("delete_invoice", &remote_delete_invoice);
    binder.bind("void_invoice", &remote_void_invoice);
    binder.bind("record_payment", &remote_record_payment);
    binder.bind("delete_payment", &remote_delete_payment);
    binder.bind("list_invoice_payments", &remote_list_invoice_payments);
    binder.bind("list_customer_payments", &remote_list_customer_payments);
    binder.bind("render_invoice_pdf", &remote_render_invoice_pdf);
}

}  // namespace qv::boundary
