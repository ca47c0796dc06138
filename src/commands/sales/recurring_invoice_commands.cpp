// Commands on recurring invoice schedules (services/sales/recurring_invoices.hpp).
// Every date decision uses the local day. Keeping schedules writes no audit
// row; each invoice generated gets the audit row of a created invoice.
#include <cstdint>
#include <optional>
#include <vector>

#include "commands/sales/invoice_commands.hpp"
#include "db/connection.hpp"
#include "lib/command_binding.hpp"
#include "services/crypto/credential_slot.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/recurring_invoice.hpp"
#include "repositories/sales/recurring_invoice_rows.hpp"
#include "services/sales/recurring_invoices.hpp"
#include "util/dates.hpp"

namespace qv::commands {

namespace {

using models::GeneratedInvoice;
using models::RecurringInvoice;
using models::RecurringInvoiceFilter;
using models::RecurringInvoiceListEntry;

// Today's local date is passed in beside the filter, so the repository need not decide for itself
// which day "due" is measured against.
Result<std::vector<RecurringInvoiceListEntry>> get_recurring_invoices(
    db::Database& db, lib::Arg<"filter", RecurringInvoiceFilter> filter) {
    auto g = db::lock_connection(db);
    return repo::fetch_recurring_invoices(g.conn(), *filter, dates::local_today());
}

// Runs the same query as get_recurring_invoices with a fixed filter. Both flags are set, so a
// paused schedule whose date has passed is not asked for.
Result<std::vector<RecurringInvoiceListEntry>> get_due_recurring_invoices(db::Database& db) {
    RecurringInvoiceFilter due;
    due.is_active = true;
    due.due_only = true;
    auto g = db::lock_connection(db);
    return repo::fetch_recurring_invoices(g.conn(), due, dates::local_today());
}

Result<RecurringInvoice> get_recurring_invoice(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    auto g = db::lock_connection(db);
    return repo::load_recurring_invoice(g.conn(), *id);
}

Result<RecurringInvoice> create_recurring_invoice(db::Database& db, lib::Arg<"recurring", RecurringInvoice> recurring) {
    // Checked before the lock is taken, so a rejected schedule never reaches the database or holds
    // up other users of the connection.
    if (auto v = sales::validate_recurring_invoice(*recurring); !v) return fail(v.error());
    auto g = db::lock_connection(db);
    auto id = repo::insert_recurring_invoice(g.conn(), *recurring);
    if (!id) return fail(id.error());
    // Reads the row back under the same guard as the insert, so the caller receives what was
    // stored, and no other holder of the lock can change it in between.
    return repo::load_recurring_invoice(g.conn(), *id);
}

Result<RecurringInvoice> update_recurring_invoice(db::Database& db, lib::Arg<"recurring", RecurringInvoice> recurring) {
    // The id is optional because the same model also serves creation. This check must come first:
    // the read after the update dereferences the id without testing it again.
    if (!recurring->id) return fail(AppError::validation("Recurring invoice ID required"));
    if (auto v = sales::validate_recurring_invoice(*recurring); !v) return fail(v.error());
    auto g = db::lock_connection(db);
    if (auto w = repo::update_recurring_invoice_row(g.conn(), *recurring); !w) return fail(w.error());
    return repo::load_recurring_invoice(g.conn(), *recurring->id);
}

Status delete_recurring_invoice(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    auto g = db::lock_connection(db);
    return repo::delete_recurring_invoice_row(g.conn(), *id);
}

// Answers with an invoice model built from the stored schedule as of today; the caller sends only
// the id, so unsaved edits in a form do not show in the preview.
Result<models::Invoice> preview_recurring_invoice(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    // The lambda limits the life of the guard: the connection is unlocked once the schedule is
    // loaded. The service is given the database itself, not the connection, and must be able to
    // lock it.
    Result<RecurringInvoice> schedule = [&] {
        auto g = db::lock_connection(db);
        return repo::load_recurring_invoice(g.conn(), *id);
    }();
    if (!schedule) return fail(schedule.error());
    return sales::build_recurring_preview(db, *schedule, dates::local_today());
}

// Generation may e-mail the new invoice: the held encryption password is lent
// to this thread for the call, so the mail password can be opened.
Result<GeneratedInvoice> generate_single_recurring_invoice(db::Database& db, net::SessionKey& key,
                                                           lib::Arg<"id", std::int64_t> id) {
    // Must be a named object declared before the work: it lasts until the function returns, after
    // generation has finished. An unnamed temporary would end at the semicolon, before any mail is
    // sent.
    crypto::CredentialSlotScope lend(key);
    Result<RecurringInvoice> schedule = [&] {
        auto g = db::lock_connection(db);
        return repo::load_recurring_invoice(g.conn(), *id);
    }();
    if (!schedule) return fail(schedule.error());
    // The schedule is passed by value of the earlier read, and the local day is taken at this
    // point, after the load.
    return sales::generate_invoice_from_recurring(db, *schedule, dates::local_today());
}

// Loads no schedule itself: the service receives only the day and finds the due ones. The answer
// is a list, which is empty when nothing was generated.
Result<std::vector<GeneratedInvoice>> process_recurring_invoices(db::Database& db, net::SessionKey& key) {
    crypto::CredentialSlotScope lend(key);
    return sales::process_due_recurring_invoices(db, dates::local_today());
}

}  // namespace

// Callers find a command by its string, so a new command stays out of reach until it has a line
// here.
void register_recurring_invoice_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_recurring_invoices", &get_recurring_invoices);
    lib::add_command(r, "get_due_recurring_invoices", &get_due_recurring_invoices);
    lib::add_command(r, "get_recurring_invoice", &get_recurring_invoice);
    lib::add_command(r, "create_recurring_invoice", &create_recurring_invoice);
    lib::add_command(r, "update_recurring_invoice", &update_recurring_invoice);
    lib::add_command(r, "delete_recurring_invoice", &delete_recurring_invoice);
    lib::add_command(r, "preview_recurring_invoice", &preview_recurring_invoice);
    lib::add_command(r, "generate_single_recurring_invoice", &generate_single_recurring_invoice);
    lib::add_command(r, "process_recurring_invoices", &process_recurring_invoices);
}

}  // namespace qv::commands
