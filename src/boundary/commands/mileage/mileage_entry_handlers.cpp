// The host's trip commands: the list, one trip, the summary, the changes,
// approval, and the reimbursement with its undo. Each calls the desktop
// command's service. A paid trip is locked there: update, delete and
// approval refuse it until the payment is undone, and the reimbursement
// re-reads and marks its trips inside its posting transaction, so two
// payments of the same trips at once pay them once.
//
// Bookkeeping: trips are stamped with their author and announced; a
// reimbursement books its journal entry and announces each trip it marked;
// an undo announces the trip named and the trips it returned (they are the
// same payment's, so the named trip's notice tells clients to reload).
#include <cstdint>
#include <optional>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/commands/mileage/mileage_entry_reply.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/mileage/mileage_entry.hpp"
#include "models/mileage/mileage_summary.hpp"
#include "services/mileage/mileage_entries.hpp"
#include "services/mileage/mileage_service.hpp"

namespace qv::boundary {

struct RemoteMileageEntryListArgs {
    std::optional<models::MileageEntryFilter> filter;  // absent or null: every trip
};
QV_JSON_RECORD_DECLARE(RemoteMileageEntryListArgs);
QV_JSON_RECORD(RemoteMileageEntryListArgs, field("filter", &Self::filter, defaulted));

// The trip and the edit version the client read (absent: unchecked).
struct RemoteMileageEntryArgs {
    models::MileageEntry entry;
    std::optional<std::int64_t> expected_row_version;
};
QV_JSON_RECORD_DECLARE(RemoteMileageEntryArgs);
QV_JSON_RECORD(RemoteMileageEntryArgs, field("entry", &Self::entry),
               field("expected_row_version", &Self::expected_row_version, defaulted));

namespace {

constexpr const char* kRemoteTripsTable = "mileage_entries";
constexpr const char* kTripPaymentEntriesTable = "journal_entries";

RemoteResult trip_reply_or_error(Result<models::MileageEntry> r) {
    auto v = remote(std::move(r));
    if (!v) return std::unexpected(std::move(v.error()));
    return mileage_entry_reply(*v);
}

std::expected<models::MileageEntryFilter, BoundaryError> trip_filter(const json::Value& args) {
    auto a = read_remote_args<RemoteMileageEntryListArgs>(args.is_object() ? args : json::Value::object());
    if (!a) return std::unexpected(std::move(a.error()));
    return a->filter.value_or(models::MileageEntryFilter{});
}

RemoteResult remote_get_mileage_entries(const SessionActor&, db::Database& db, json::Value args) {
    auto f = trip_filter(args);
    if (!f) return std::unexpected(std::move(f.error()));
    return remote_record(mileage::list_mileage_entries(db, *f));
}

RemoteResult remote_get_mileage_entry(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return trip_reply_or_error(mileage::load_mileage_entry(db, a->id));
}

RemoteResult remote_get_mileage_summary(const SessionActor&, db::Database& db, json::Value args) {
    auto f = trip_filter(args);
    if (!f) return std::unexpected(std::move(f.error()));
    return remote_record(mileage::summarize_mileage(db, *f));
}

RemoteResult remote_create_mileage_entry(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteMileageEntryArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto stored = mileage::create_mileage_entry(db, a->entry);
    if (!stored) return std::unexpected(boundary_error_from_display_text(std::move(stored.error())));
    record_remote_create(actor, db, kRemoteTripsTable, *stored->id);
    return trip_reply_or_error(mileage::load_mileage_entry(db, *stored->id));
}

RemoteResult remote_update_mileage_entry(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteMileageEntryArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    const auto save = [&]() -> RemoteResult {
        auto stored = mileage::update_mileage_entry(db, a->entry);
        if (!stored) return std::unexpected(boundary_error_from_display_text(std::move(stored.error())));
        record_remote_update(actor, db, kRemoteTripsTable, *a->entry.id);
        return trip_reply_or_error(mileage::load_mileage_entry(db, *a->entry.id));
    };
    if (!a->entry.id) return save();
    return remote_at_row_version(db, kRemoteTripsTable, *a->entry.id, a->expected_row_version, save);
}

RemoteResult remote_delete_mileage_entry(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto d = mileage::delete_mileage_entry(db, a->id); !d)
        return std::unexpected(boundary_error_from_display_text(std::move(d.error())));
    record_remote_change(actor, db, kRemoteTripsTable, a->id);
    return json::Value();
}

RemoteResult remote_approve_mileage_entry(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto stored = remote(mileage::approve_mileage_entry(db, a->id));
    if (!stored) return std::unexpected(std::move(stored.error()));
    record_remote_update(actor, db, kRemoteTripsTable, a->id);
    return trip_reply_or_error(mileage::load_mileage_entry(db, a->id));
}

RemoteResult remote_reimburse_mileage_entries(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ReimburseArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto paid = remote(mileage::reimburse_mileage_trips(db, a->request));
    if (!paid) return std::unexpected(std::move(paid.error()));
    record_remote_change(actor, db, kTripPaymentEntriesTable, paid->journal_entry_id);
    for (const auto id : a->request.entry_ids) announce_row_change(db, kRemoteTripsTable, id);
    return record_result(*paid);
}

RemoteResult remote_undo_mileage_reimbursement(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto count = remote(mileage::undo_trip_reimbursement(db, a->id));
    if (!count) return std::unexpected(std::move(count.error()));
    record_remote_change(actor, db, kRemoteTripsTable, a->id);
    return integer_result(static_cast<std::int64_t>(*count));
}

}  // namespace

void register_mileage_entry_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_mileage_entries", &remote_get_mileage_entries);
    binder.bind("get_mileage_entry", &remote_get_mileage_entry);
    binder.bind("get_mileage_summary", &remote_get_mileage_summary);
    binder.bind("create_mileage_entry", &remote_create_mileage_entry);
    binder.bind("update_mileage_entry", &remote_update_mileage_entry);
    binder.bind("delete_mileage_entry", &remote_delete_mileage_entry);
    binder.bind("approve_mileage_entry", &remote_approve_mileage_entry);
    binder.bind("reimburse_mileage_entries", &remote_reimburse_mileage_entries);
    binder.bind("undo_mileage_reimbursement", &remote_undo_mileage_reimbursement);
}

}  // namespace qv::boundary
