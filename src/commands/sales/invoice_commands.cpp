// Commands on invoices and their payments. Each change runs in its service's
// one transaction; the audit row follows it (a failed audit insert is
// reported on standard error and the change stands).
#include "commands/sales/invoice_commands.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "json/value.hpp"
#include "lib/command_binding.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/payment_args.hpp"
#include "models/sales/received_payment.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/sales/payment_rows.hpp"
#include "db/connection.hpp"
#include "services/sales/invoice_changes.hpp"
#include "services/sales/invoice_payments.hpp"
#include "services/sales/invoice_status.hpp"
#include "services/sales/invoice_store.hpp"
#include "services/sales/invoice_time.hpp"
#include "services/audit/audit_log.hpp"

namespace qv::commands {

namespace {

// Shared by the create, update, delete and void entries, so that an invoice's history stays under
// one table name. Payments are logged under their own name in record_payment.
constexpr std::string_view kInvoiceAuditTable = "invoices";

// The values that identify an invoice in the log, as JSON text with invoice_number and total.
// Creating logs them as the new values and deleting as the old ones.
std::string invoice_number_total(const models::Invoice& inv) {
    json::Value v = json::Value::object();
    v.set("invoice_number", json::Value(inv.invoice_number));
    v.set("total", json::Value(inv.total));
    return json::write(v);
}

// The two values an update is logged by, used for both the old and the new side. An edit that
// changes neither status nor total logs the same pair twice.
std::string invoice_status_total(const models::Invoice& inv) {
    json::Value v = json::Value::object();
    v.set("status", json::Value(std::string(sales::invoice_status_word(inv.status))));
    v.set("total", json::Value(inv.total));
    return json::write(v);
}

Result<std::vector<models::InvoiceListRow>> get_invoices(db::Database& db,
                                                         lib::Arg<"filter", models::InvoiceFilter> filter) {
    return sales::query_invoice_list(db, *filter);
}

// How many invoices get_invoices would list with the same filter, its paging aside.
Result<std::int64_t> count_invoices(db::Database& db, lib::Arg<"filter", models::InvoiceFilter> filter) {
    return sales::count_invoice_list(db, *filter);
}

Result<models::Invoice> get_invoice(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return repo::load_invoice(db, *id);
}

std::expected<models::Invoice, std::string> create_invoice(
    db::Database& db, lib::Arg<"invoice", models::Invoice> invoice,
    lib::Arg<"timeEntryIds", std::optional<std::vector<std::int64_t>>> time_entry_ids) {
    // An absent list becomes an empty one, so an invoice without time entries takes the same path
    // as one with them.
    const std::vector<std::int64_t> ids = time_entry_ids->value_or(std::vector<std::int64_t>{});
    // Invoice and time entry ids go to the service in one call, so they are not saved by separate
    // steps here.
    auto saved = sales::save_new_invoice_with_time(db, *invoice, ids);
    if (!saved) return std::unexpected(format_app_error(saved.error()));
    // The log entry needs a row id, so it is written only when the saved invoice carries one. The
    // cast to void drops the log's result on purpose: by now the invoice is stored, and a failed
    // entry must not make the reply an error.
    if (saved->id)
        (void)ledger::write_audit_log(db, kInvoiceAuditTable, *saved->id, ledger::kAuditInsert, std::nullopt,
                                      invoice_number_total(*saved));
    return *saved;
}

std::expected<models::Invoice, std::string> update_invoice(db::Database& db,
                                                           lib::Arg<"invoice", models::Invoice> invoice) {
    // Must be read before the update, since the old status and total cannot be read afterwards. A
    // failed read does not stop the command: the update decides the reply, and the old values are
    // then logged as an empty string. An invoice without an id is looked up as 0.
    auto before = repo::load_invoice(db, invoice->id.value_or(0));
    auto saved = sales::update_existing_invoice(db, *invoice);
    if (!saved) return std::unexpected(format_app_error(saved.error()));
    if (saved->id)
        (void)ledger::write_audit_log(db, kInvoiceAuditTable, *saved->id, ledger::kAuditUpdate,
                                      before ? invoice_status_total(*before) : std::string(),
                                      invoice_status_total(*saved));
    return *saved;
}

std::expected<void, std::string> delete_invoice(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    // The service hands back the invoice it removed. That copy is what the log entry is made from,
    // as the number and total can no longer be loaded by id.
    auto removed = sales::remove_invoice(db, *id);
    if (!removed) {
        const AppError& e = removed.error();
        // This one refusal is answered with its bare text, while other errors go through
        // format_app_error. Kind and message must both match. The constant serves for the
        // comparison and the reply, so rewording it keeps them in step as long as the service
        // raises it too.
        if (e.kind() == AppError::Kind::BusinessRule && e.message() == sales::kInvoiceDeleteRefusal)
            return std::unexpected(std::string(sales::kInvoiceDeleteRefusal));
        return std::unexpected(format_app_error(e));
    }
    (void)ledger::write_audit_log(db, kInvoiceAuditTable, *id, ledger::kAuditDelete, invoice_number_total(*removed),
                                  std::nullopt);
    return {};
}

Status void_invoice(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    // Gives the invoice as it stood before the void. The status test below depends on that: with
    // the state after the void, each call would look like a repeat and none would be logged.
    auto before = sales::void_existing_invoice(db, *id);
    if (!before) return fail(before.error());
    // A void sent again (its answer lost) answers as the first did and logs no second void.
    if (before->status == models::InvoiceStatus::Void) return {};
    // The log shows the number as the old value and the action as the new one. Voiding invoice
    // "1001" with 120.5 paid logs "1001" against action "void" and refunded 120.5, the amount
    // taken from the state before the void.
    json::Value old_values = json::Value::object();
    old_values.set("invoice_number", json::Value(before->invoice_number));
    json::Value new_values = json::Value::object();
    new_values.set("action", json::Value("void"));
    new_values.set("refunded", json::Value(before->amount_paid));
    (void)ledger::write_audit_log(db, kInvoiceAuditTable, *id, ledger::kAuditUpdate, json::write(old_values),
                                  json::write(new_values));
    return {};
}

std::expected<models::Payment, std::string> record_payment(db::Database& db,
                                                           lib::Arg<"payment", models::Payment> payment) {
    // A refused payment returns its text before the service is called, so nothing is recorded or
    // logged for it.
    if (auto refusal = sales::validate_payment(*payment)) return std::unexpected(*refusal);
    auto recorded = sales::record_invoice_payment(db, *payment);
    if (!recorded) return std::unexpected(format_app_error(recorded.error()));
    // The logged values come from the recorded payment and not from the argument, so they show
    // what was stored. The entry is keyed by the payment's id, and invoice_id inside the values
    // leads back to the invoice.
    if (recorded->id) {
        json::Value v = json::Value::object();
        v.set("amount", json::Value(recorded->amount));
        v.set("invoice_id", json::Value(recorded->invoice_id));
        (void)ledger::write_audit_log(db, "payments", *recorded->id, ledger::kAuditInsert, std::nullopt, json::write(v));
    }
    return *recorded;
}

Result<std::vector<models::Payment>> get_invoice_payments(db::Database& db, lib::Arg<"invoiceId", std::int64_t> id) {
    // The repository function works on the bare connection, so the lock is taken here. The guard
    // must stay a named variable: it is then released only after the return value has been read,
    // while a temporary would let go at the end of its own statement.
    auto g = db::lock_connection(db);
    return repo::fetch_invoice_payments(g.conn(), *id);
}

Result<std::vector<models::CustomerPaymentRow>> get_customer_payments(db::Database& db,
                                                                      lib::Arg<"customerId", std::int64_t> id) {
    return sales::list_customer_payment_rows(db, *id);
}

}  // namespace

void register_invoice_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_invoices", &get_invoices);
    lib::add_command(r, "count_invoices", &count_invoices);
    lib::add_command(r, "get_invoice", &get_invoice);
    lib::add_command(r, "create_invoice", &create_invoice);
    lib::add_command(r, "update_invoice", &update_invoice);
    lib::add_command(r, "delete_invoice", &delete_invoice);
    lib::add_command(r, "void_invoice", &void_invoice);
    lib::add_command(r, "record_payment", &record_payment);
    lib::add_command(r, "get_invoice_payments", &get_invoice_payments);
    lib::add_command(r, "get_customer_payments", &get_customer_payments);
    // The recurring invoice and late fee commands are registered from here as well, so a caller of
    // this function must not register them a second time.
    register_recurring_invoice_commands(r);
    register_late_fee_commands(r);
}

}  // namespace qv::commands
