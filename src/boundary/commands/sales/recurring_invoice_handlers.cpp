// The LAN host's recurring-invoice commands. Schedules are checked as the
// local commands check them; updates and deletes respect the schedule's edit
// lease and its row version; a missing schedule is `not_found`. Each invoice
// a schedule makes is booked as a created invoice (stamp; its audit row is
// written by the generating service) after the schedule's own notice. Every
// date decision uses the host's local day.
#include <cstdint>
#include <optional>
#include <string>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "db/connection.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/recurring_invoice.hpp"
#include "repositories/sales/recurring_invoice_rows.hpp"
#include "services/ledger/row_version.hpp"
#include "services/sales/recurring_invoices.hpp"
#include "util/dates.hpp"

namespace qv::boundary {

namespace {

// The schedules' own table, used for leases, row versions and bookkeeping. The invoices they
// generate are booked under the second name, so the two must not be swapped.
constexpr std::string_view kRecurringHandlerTable = "recurring_invoices";
constexpr std::string_view kRecurringHandlerInvoices = "invoices";

// Locks the connection for this one read and releases it on return. Callers must have let go of
// their own guard first, which is why the writes below keep theirs inside small lambdas.
Result<models::RecurringInvoice> load_handler_schedule(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::load_recurring_invoice(g.conn(), id);
}

// The schedule's invoice booked as created, after the schedule's notice.
void book_generated_invoice(const SessionActor& actor, db::Database& db, const models::GeneratedInvoice& made) {
    announce_row_change(db, kRecurringHandlerTable, made.recurring_invoice_id);
    // Here a missing invoice is the number 0 and not an empty optional, so a result with invoice
    // id 0 announces its schedule but books no invoice.
    if (made.invoice_id) record_remote_create(actor, db, kRecurringHandlerInvoices, made.invoice_id);
}

RemoteResult remote_list_recurring_invoices(const SessionActor&, db::Database& db, json::Value args) {
    // Null arguments become an empty object, so the list can be asked for without any arguments.
    auto a = read_remote_args<models::RecurringListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto g = db::lock_connection(db);
    // Today's date goes into the query along with the filter, and the guard keeps the connection
    // locked until the rows have become the reply.
    return remote_record(repo::fetch_recurring_invoices(g.conn(), a->filter, dates::local_today()));
}

RemoteResult remote_get_recurring_invoice(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(load_handler_schedule(db, a->id));
}

// Any id in the record is ignored: the store gives the new one.
RemoteResult remote_create_recurring_invoice(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::RecurringArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The check runs before the connection is locked, so a schedule that fails it costs no
    // database work and inserts nothing.
    if (auto v = remote(sales::validate_recurring_invoice(a->recurring)); !v) return std::unexpected(std::move(v.error()));
    // The lambda is called on the spot to limit the life of the guard: the lock ends with the
    // insert, before record_remote_create and load_handler_schedule use the database again.
    auto id = remote([&] {
        auto g = db::lock_connection(db);
        return repo::insert_recurring_invoice(g.conn(), a->recurring);
    }());
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_create(actor, db, kRecurringHandlerTable, *id);
    // The schedule is read back after it has been booked, so the client receives the stored row
    // with its new id and not an echo of what it sent.
    return remote_record(load_handler_schedule(db, *id));
}

RemoteResult remote_update_recurring_invoice(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::RecurringArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Unlike update_invoice, a missing id is refused right here, since the lease check and the
    // version check below both need a real row.
    if (!a->recurring.id)
        return std::unexpected(boundary_error_from_app_error(AppError::validation("Recurring invoice ID required")));
    const std::int64_t id = *a->recurring.id;
    // The lease is asked about before the row version, so a schedule held by another user is
    // refused whatever version the client sent.
    if (auto held = check_record_not_held(actor, db, std::string(kRecurringHandlerTable), id))
        return std::unexpected(std::move(*held));
    // Validation, write, bookkeeping and reload all happen inside the callback. If the version
    // check does not let it run, nothing is written, and mistakes in the sent schedule are not
    // reported either.
    return remote_at_row_version(db, kRecurringHandlerTable, id, a->expected_row_version, [&]() -> RemoteResult {
        if (auto v = remote(sales::validate_recurring_invoice(a->recurring)); !v) return std::unexpected(std::move(v.error()));
        // As in the create command, the lambda confines the lock to the row update. Its result is
        // tested in the same statement, so a failed write returns before the update is booked.
        if (auto w = remote([&] {
                auto g = db::lock_connection(db);
                return repo::update_recurring_invoice_row(g.conn(), a->recurring);
            }());
            !w)
            return std::unexpected(std::move(w.error()));
        record_remote_update(actor, db, kRecurringHandlerTable, id);
        // Read after the bookkeeping, so the reply shows the row as the update and its booking
        // left it.
        return remote_record(load_handler_schedule(db, id));
    });
}

RemoteResult remote_delete_recurring_invoice(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = check_record_not_held(actor, db, std::string(kRecurringHandlerTable), a->id))
        return std::unexpected(std::move(*held));
    if (auto d = remote([&] {
            auto g = db::lock_connection(db);
            return repo::delete_recurring_invoice_row(g.conn(), a->id);
        }());
        !d)
        return std::unexpected(std::move(d.error()));
    // The id comes from the request because the row no longer exists; a failed delete has returned
    // above and is not booked.
    record_remote_change(actor, db, kRecurringHandlerTable, a->id);
    return json::Value();
}

// Generates from the schedule whatever its active flag and run dates say,
// as the local command does.
RemoteResult remote_generate_recurring_invoice(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The schedule is loaded first, so an unknown id fails here and the generating service is not
    // called. The lock is free again by then, and the service works from the loaded copy.
    auto schedule = remote(load_handler_schedule(db, a->id));
    if (!schedule) return std::unexpected(std::move(schedule.error()));
    auto made = remote(sales::generate_invoice_from_recurring(db, *schedule, dates::local_today()));
    if (!made) return std::unexpected(std::move(made.error()));
    book_generated_invoice(actor, db, *made);
    return record_result(*made);
}

// The reply lists every schedule of the run as the local command does,
// failures with their `error`; only the invoices made are booked.
RemoteResult remote_process_recurring_invoices(const SessionActor& actor, db::Database& db, json::Value) {
    // The command takes no arguments, so whatever the client sends is ignored. The host's day is
    // read once and passed in, so the run is decided by a single date even if midnight passes
    // meanwhile.
    auto run = remote(sales::process_due_recurring_invoices(db, dates::local_today()));
    if (!run) return std::unexpected(std::move(run.error()));
    for (const auto& made : *run)
        if (!made.error) book_generated_invoice(actor, db, made);
    return record_result(*run);
}

RemoteResult remote_preview_recurring_invoice(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto schedule = remote(load_handler_schedule(db, a->id));
    if (!schedule) return std::unexpected(std::move(schedule.error()));
    // A preview takes the same loaded schedule and the same local day as generating does, but
    // nothing is booked or announced for it.
    return remote_record(sales::build_recurring_preview(db, *schedule, dates::local_today()));
}

}  // namespace

// These strings are the names clients call. The command that runs the due schedules is bound
// beside the one that generates from a single schedule; the first ignores its arguments, the
// second needs an id.
void register_recurring_invoice_handlers(RemoteHandlerBinder& binder) {
    binder.bind("list_recurring_invoices", &remote_list_recurring_invoices);
    binder.bind("get_recurring_invoice", &remote_get_recurring_invoice);
    binder.bind("create_recurring_invoice", &remote_create_recurring_invoice);
    binder.bind("update_recurring_invoice", &remote_update_recurring_invoice);
    binder.bind("delete_recurring_invoice", &remote_delete_recurring_invoice);
    binder.bind("generate_recurring_invoice", &remote_generate_recurring_invoice);
    binder.bind("process_recurring_invoices", &remote_process_recurring_invoices);
    binder.bind("preview_recurring_invoice", &remote_preview_recurring_invoice);
}

}  // namespace qv::boundary
