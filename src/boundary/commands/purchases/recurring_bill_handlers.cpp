// The LAN host's recurring-bill commands. Changes to a template respect its
// edit lease (templates carry no row version a client could send) and are
// booked with the author stamp and audit row; each bill raised is booked as a
// created bill (stamp; audit row unless the raising service wrote it), then
// its template is announced. Due dates use the host's local day.
#include <cstdint>
#include <string>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/purchases/recurring_bill.hpp"
#include "services/purchases/recurring_bills.hpp"
#include "util/dates.hpp"

namespace qv::boundary {

namespace {

// Runs the recurring-bill commands by decoding JSON arguments where a command uses them, calling a
// purchases service and turning its outcome into a JSON result or an error. A failed step returns
// at once, so bookkeeping is reached only after the service has succeeded. Update and delete ask
// about the lease before they touch the template, while both generating commands share
// book_raised_bill. The handlers keep no state between calls and are reached through the names
// bound at the end.
constexpr std::string_view kRecurringBillTable = "recurring_bills";
constexpr std::string_view kRaisedBillTable = "bills";

// Works on two tables with two ids from one result: the bill id gets the create booking, the
// template id only an announcement. Swapping them would book or announce unrelated rows.
void book_raised_bill(const SessionActor& actor, db::Database& db, const models::RecurringBillRunResult& raised) {
    record_remote_create(actor, db, kRaisedBillTable, raised.bill_id);
    announce_row_change(db, kRecurringBillTable, raised.recurring_bill_id);
}

RemoteResult remote_list_recurring_bills(const SessionActor&, db::Database& db, json::Value) {
    auto rows = remote(purchases::fetch_recurring_bills(db));
    if (!rows) return std::unexpected(std::move(rows.error()));
    return record_result(*rows);
}

RemoteResult remote_create_recurring_bill(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::RecurringBillArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto stored = remote(purchases::insert_recurring_bill(db, a->recurring));
    if (!stored) return std::unexpected(std::move(stored.error()));
    // The service returns an optional id, so the booking is skipped when there is none. The row
    // version is fetched after the booking, so a version change made by the author stamp would be
    // in the answer.
    if (stored->id) record_remote_create(actor, db, kRecurringBillTable, *stored->id);
    return with_stored_row_version(db, kRecurringBillTable, stored->id.value_or(0), record_result(*stored));
}

RemoteResult remote_update_recurring_bill(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::RecurringBillArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The lease can only be looked up for a stored template. Without an id this check is skipped
    // and the service decides below.
    if (a->recurring.id)
        if (auto held = check_record_not_held(actor, db, std::string(kRecurringBillTable), *a->recurring.id))
            return std::unexpected(std::move(*held));
    // Change and booking sit in one callable so that they run together or not at all when the
    // version check refuses. It captures by reference, which holds because it is called before
    // this function returns. The explicit return type is needed because the returns have different
    // types.
    const auto save = [&]() -> RemoteResult {
        auto stored = remote(purchases::update_recurring_bill_row(db, a->recurring));
        if (!stored) return std::unexpected(std::move(stored.error()));
        if (stored->id) record_remote_update(actor, db, kRecurringBillTable, *stored->id);
        return with_stored_row_version(db, kRecurringBillTable, stored->id.value_or(0), record_result(*stored));
    };
    // With no id there is no stored row whose version could be compared, so the save runs
    // directly.
    if (!a->recurring.id) return save();
    return remote_at_row_version(db, kRecurringBillTable, *a->recurring.id, a->expected_row_version, save);
}

RemoteResult remote_delete_recurring_bill(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The delete passes no expected row version; the lease check alone runs ahead of the service.
    if (auto held = check_record_not_held(actor, db, std::string(kRecurringBillTable), a->id))
        return std::unexpected(std::move(*held));
    if (auto r = remote(purchases::delete_recurring_bill_tx(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kRecurringBillTable, a->id);
    return json::Value();
}

RemoteResult remote_generate_due_recurring_bills(const SessionActor& actor, db::Database& db, json::Value) {
    // The host's current day goes in as the due date limit, so the client's clock has no influence
    // on which bills are raised.
    auto raised = remote(purchases::run_due_recurring_bills(db, dates::local_today()));
    if (!raised) return std::unexpected(std::move(raised.error()));
    // One run can raise several bills, and they are booked one by one: three results give three
    // create bookings and three template announcements. An empty run books nothing and still
    // returns its empty list.
    for (const auto& r : *raised) book_raised_bill(actor, db, r);
    return record_result(*raised);
}

RemoteResult remote_generate_next_recurring_bill(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Unlike the due run, this names one template and passes no date, and it yields a single
    // result instead of a list.
    auto raised = remote(purchases::raise_next_recurring_bill(db, a->id));
    if (!raised) return std::unexpected(std::move(raised.error()));
    book_raised_bill(actor, db, *raised);
    return record_result(*raised);
}

}  // namespace

// The strings are the command names clients send, so renaming one breaks its callers. The handlers
// share one signature, which is why some leave parameters unnamed and ignore them.
void register_recurring_bill_handlers(RemoteHandlerBinder& binder) {
    binder.bind("list_recurring_bills", &remote_list_recurring_bills);
    binder.bind("create_recurring_bill", &remote_create_recurring_bill);
    binder.bind("update_recurring_bill", &remote_update_recurring_bill);
    binder.bind("delete_recurring_bill", &remote_delete_recurring_bill);
    binder.bind("generate_due_recurring_bills", &remote_generate_due_recurring_bills);
    binder.bind("generate_next_recurring_bill", &remote_generate_next_recurring_bill);
}

}  // namespace qv::boundary
