// The host's time entry and timer commands. Each calls the desktop command's
// service on the system clock. Entries are booked (author stamp, audit,
// notice); a stop books the entry it made. Timers are a person's running
// clock, not books: their own changes run no bookkeeping.
#include <cstdint>
#include <optional>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/projects/active_timer.hpp"
#include "models/projects/project_records.hpp"
#include "models/projects/time_entry.hpp"
#include "services/projects/time_entries.hpp"
#include "services/projects/timers.hpp"

namespace qv::boundary {

// Lists, totals and changes time entries, and starts, pauses and stops timers, by passing typed
// arguments to the project services. Creating or updating an entry runs the service, books the row
// and loads it again for the reply. Timer commands mostly just return the service's outcome;
// stopping one is where the two halves meet, because it yields a time entry that has to be booked.
// No handler here checks an edit lease, and only the entry update compares a row version.
struct RemoteTimeEntryListArgs {
    std::optional<models::TimeEntryFilter> filter;  // absent or null: every entry
};
QV_JSON_RECORD_DECLARE(RemoteTimeEntryListArgs);
QV_JSON_RECORD(RemoteTimeEntryListArgs, field("filter", &Self::filter, defaulted));

// Serves create and update alike. Create never reads the version, since a new entry has no earlier
// one to compare.
struct RemoteTimeEntryArgs {
    models::TimeEntry entry;
    std::optional<std::int64_t> expected_row_version;  // the version the client read; absent: unchecked
};
QV_JSON_RECORD_DECLARE(RemoteTimeEntryArgs);
QV_JSON_RECORD(RemoteTimeEntryArgs, field("entry", &Self::entry),
               field("expected_row_version", &Self::expected_row_version, defaulted));

// Start and update both send a whole timer; the other timer changes name it by id only.
struct RemoteTimerArgs {
    models::ActiveTimer timer;
};
QV_JSON_RECORD_DECLARE(RemoteTimerArgs);
QV_JSON_RECORD(RemoteTimerArgs, field("timer", &Self::timer));

namespace {

constexpr const char* kTimeEntriesTable = "time_entries";

// Shared by the list and the totals, so the same arguments select by the same filter in both. Null
// arguments become an empty object, the filter is then absent, and a default TimeEntryFilter is
// returned. A malformed request comes back as the error, which the callers pass on.
std::expected<models::TimeEntryFilter, BoundaryError> time_filter(const json::Value& args) {
    auto a = read_remote_args<RemoteTimeEntryListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return a->filter.value_or(models::TimeEntryFilter{});
}

RemoteResult remote_get_time_entries(const SessionActor&, db::Database& db, json::Value args) {
    auto f = time_filter(args);
    if (!f) return std::unexpected(std::move(f.error()));
    return remote_record(projects::list_time_entries(db, *f));
}

RemoteResult remote_get_time_entry_totals(const SessionActor&, db::Database& db, json::Value args) {
    auto f = time_filter(args);
    if (!f) return std::unexpected(std::move(f.error()));
    return remote_record(projects::time_entry_totals(db, *f));
}

RemoteResult remote_create_time_entry(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteTimeEntryArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto stored = projects::create_time_entry(db, a->entry);
    if (!stored) return std::unexpected(boundary_error_from_display_text(std::move(stored.error())));
    // Relies on the service filling in the id. The reload follows the booking, so the reply shows
    // the row as the booking left it.
    record_remote_create(actor, db, kTimeEntriesTable, *stored->id);
    return remote_record(projects::load_time_entry(db, *stored->id));
}

RemoteResult remote_update_time_entry(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteTimeEntryArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Passed on as a callback or called directly, depending on whether the entry has an id. It
    // refers to the handler's locals, so it must not outlive this call.
    const auto save = [&]() -> RemoteResult {
        auto stored = projects::update_time_entry(db, a->entry);
        if (!stored) return std::unexpected(boundary_error_from_display_text(std::move(stored.error())));
        // The id is not tested here: this relies on update_time_entry refusing an entry without
        // one.
        record_remote_update(actor, db, kTimeEntriesTable, *a->entry.id);
        return remote_record(projects::load_time_entry(db, *a->entry.id));
    };
    // An entry without an id has no stored row to compare, so the version step is skipped and the
    // service answers.
    if (!a->entry.id) return save();
    // For entry 40 read at version 3, the call gets 40, 3 and the save step. If the client sent no
    // version, the save is unchecked.
    return remote_at_row_version(db, kTimeEntriesTable, *a->entry.id, a->expected_row_version, save);
}

RemoteResult remote_delete_time_entry(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto d = projects::delete_time_entry(db, a->id); !d)
        return std::unexpected(boundary_error_from_display_text(std::move(d.error())));
    // Reached only when the delete succeeded, so a refused delete leaves no booking behind.
    record_remote_change(actor, db, kTimeEntriesTable, a->id);
    return json::Value();
}

RemoteResult remote_get_active_timers(const SessionActor&, db::Database& db, json::Value args) {
    // Arguments may be left out altogether: null is read as an empty object.
    auto a = read_remote_args<models::TimerListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(projects::list_active_timers(db, a->employee_id));
}

RemoteResult remote_start_timer(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteTimerArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(projects::start_timer(db, a->timer));
    if (!id) return std::unexpected(std::move(id.error()));
    // The reply is the id the service returned, which the client needs to stop, pause, resume or
    // discard the timer later.
    return integer_result(*id);
}

// The one timer command that uses the actor, because the entry it produces is booked under that
// person.
RemoteResult remote_stop_timer(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TimerArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto entry = remote(projects::stop_timer(db, a->timer_id));
    if (!entry) return std::unexpected(std::move(entry.error()));
    // An entry without an id is not booked, as there is no row to name.
    if (entry->id) record_remote_create(actor, db, kTimeEntriesTable, *entry->id);
    // The reply is built from the entry the service returned, not from a reload, so the stored row
    // version is added separately, after the booking. For entry 31 both the booking and the
    // version use 31; with no id nothing is booked and 0 is passed as the row id.
    return with_stored_row_version(db, kTimeEntriesTable, entry->id.value_or(0), record_result(*entry));
}

RemoteResult remote_pause_timer(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TimerArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_null(projects::pause_timer(db, a->timer_id));
}

RemoteResult remote_resume_timer(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TimerArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_null(projects::resume_timer(db, a->timer_id));
}

RemoteResult remote_update_timer(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteTimerArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Unlike an entry update, this compares no row version, so the handler does not detect that
    // another client changed the timer in between.
    return remote_null(projects::update_timer(db, a->timer));
}

RemoteResult remote_discard_timer(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TimerArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Goes straight to the service and books nothing, in contrast to a stop, which books the entry
    // it made.
    return remote_null(projects::discard_timer(db, a->timer_id));
}

}  // namespace

// Binds the public command names to the handlers above. A new handler cannot be called by clients
// until it has a line here, and a changed string breaks the clients that send the old one.
void register_time_entry_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_time_entries", &remote_get_time_entries);
    binder.bind("get_time_entry_totals", &remote_get_time_entry_totals);
    binder.bind("create_time_entry", &remote_create_time_entry);
    binder.bind("update_time_entry", &remote_update_time_entry);
    binder.bind("delete_time_entry", &remote_delete_time_entry);
    binder.bind("get_active_timers", &remote_get_active_timers);
    binder.bind("start_timer", &remote_start_timer);
    binder.bind("stop_timer", &remote_stop_timer);
    binder.bind("pause_timer", &remote_pause_timer);
    binder.bind("resume_timer", &remote_resume_timer);
    binder.bind("update_timer", &remote_update_timer);
    binder.bind("discard_timer", &remote_discard_timer);
}

}  // namespace qv::boundary
