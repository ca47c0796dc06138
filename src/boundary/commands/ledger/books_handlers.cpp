// The ledger's remote commands: the chart of accounts, journal entries and
// the period close. Each reads its snake_case record, checks the edit lease
// of the record it changes ("accounts" and "journal_entries" are leasable)
// and the row version where the client sends one, calls the same service as
// the local command, then books the change (author stamp, audit row, notice,
// release of the writer's leases) and answers.
#include "boundary/news_log.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/bookkeeping.hpp"
#include "boundary/remote_command_table.hpp"
#include "boundary/leases.hpp"
#include "db/connection.hpp"
#include "models/ledger/account.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/ledger/ledger_args.hpp"
#include "services/ledger/chart_of_accounts.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/period_close.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/audit/row_audit.hpp"
#include "services/ledger/row_version.hpp"

namespace qv::boundary {

namespace {

// Keys the lease check and the bookkeeping of the account commands; the two must name the same
// table for a lease and a booked change to concern the same record.
constexpr const char* kAccountsTable = "accounts";
constexpr const char* kEntriesTable = "journal_entries";

// Goes through AppError and the shared conversion instead of building a boundary error by hand, so
// a check that fails in these handlers is reported the way any validation AppError is.
BoundaryError books_validation(std::string message) {
    return boundary_error_from_app_error(AppError::validation(std::move(message)));
}

// The arguments are unnamed and never read, so whatever a client sends with this command has no
// effect.
RemoteResult remote_list_accounts(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(ledger::list_active_accounts(db));
}

RemoteResult remote_list_accounts_including_inactive(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(ledger::list_all_accounts(db));
}

RemoteResult remote_get_account(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(ledger::load_account(db, a->id));
}

// Each type {id, name, category, normal_balance} (keys ascending on the wire).
RemoteResult remote_list_account_types(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(ledger::load_account_types(db));
}

RemoteResult remote_create_account(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::AccountArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Checked before the insert, so a refused account takes no id and leaves no booking. A
    // returned message is the refusal; an empty result lets the account through.
    if (auto msg = ledger::validate_account(a->account)) return std::unexpected(books_validation(*msg));
    auto id = remote(ledger::insert_account(db, a->account));
    if (!id) return std::unexpected(std::move(id.error()));
    // The insert yields only an id. The booking needs it, and so does the reload that turns it
    // into the full account for the reply.
    record_remote_create(actor, db, kAccountsTable, *id);
    return remote_record(ledger::load_account(db, *id));
}

RemoteResult remote_update_account(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::AccountArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto msg = ledger::validate_account(a->account)) return std::unexpected(books_validation(*msg));
    // The id is optional because AccountArgs also serves create. Without this refusal the
    // dereference below would have no value to read.
    if (!a->account.id) return std::unexpected(invalid_args_error("Account ID required"));
    const std::int64_t id = *a->account.id;
    // Asked before the write: a hold on the account ends the command here, with the row untouched
    // and nothing booked.
    if (auto held = check_record_not_held(actor, db, kAccountsTable, id)) return std::unexpected(std::move(*held));
    // The version the client read is the account's edited fields' (its
    // balance moves with every posting): checked, in this save's
    // transaction, by the contents-versioned gate of the remote call.
    if (auto u = remote(ledger::update_account_row(db, a->account)); !u) return std::unexpected(std::move(u.error()));
    // Booked before the reload, so the account sent back already includes what the booking did to
    // the row.
    record_remote_update(actor, db, kAccountsTable, id);
    return remote_record(ledger::load_account(db, id));
}

RemoteResult remote_delete_account(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The lease check comes before the delete because a refusal must leave the account in place.
    // The booking follows the delete, so a delete that the service refuses is not announced as a
    // change.
    if (auto held = check_record_not_held(actor, db, kAccountsTable, a->id)) return std::unexpected(std::move(*held));
    if (auto d = remote(ledger::delete_account_row(db, a->id)); !d) return std::unexpected(std::move(d.error()));
    record_remote_change(actor, db, kAccountsTable, a->id);
    return json::Value();
}

RemoteResult remote_get_journal_entry(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(ledger::load_journal_entry(db, a->id));
}

RemoteResult remote_list_journal_entries(const SessionActor&, db::Database& db, json::Value args) {
    // A null argument is read as an empty object, which lets a client ask for entries without
    // sending any filter.
    auto a = read_remote_args<models::JournalEntryListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(ledger::query_journal_entries(db, a->filter));
}

RemoteResult remote_create_journal_entry(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::JournalEntryArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The entry is not validated in this handler; add_journal_entry decides whether it is
    // accepted, and its error is passed on before anything is booked.
    auto id = remote(ledger::add_journal_entry(db, a->entry));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_create(actor, db, kEntriesTable, *id);
    // Answers with the new id alone, unlike the account commands, which send the whole record
    // back. A client that wants the stored entry asks get_journal_entry.
    return integer_result(*id);
}

// A missing id is not refused here, unlike in the account update. The lease check, the version
// check and the booking are each tied to the id being present, and edit_journal_entry is left to
// judge an entry without one.
RemoteResult remote_update_journal_entry(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::JournalEntryArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (a->entry.id) {
        if (auto held = check_record_not_held(actor, db, kEntriesTable, *a->entry.id)) return std::unexpected(std::move(*held));
    }
    // A version only means something for a known row, so it is dropped when there is no id. With
    // id 12 and version 7, row 12 is checked against 7; with no id and version 7, the call gets id
    // 0 and no expected version.
    const auto expected = a->entry.id ? a->expected_row_version : std::nullopt;
    return remote_at_row_version(db, kEntriesTable, a->entry.id.value_or(0), expected, [&]() -> RemoteResult {
        // A failed edit returns from the callback before the booking line, so no change is
        // recorded for it.
        if (auto e = remote(ledger::edit_journal_entry(db, a->entry)); !e) return std::unexpected(std::move(e.error()));
        if (a->entry.id) record_remote_update(actor, db, kEntriesTable, *a->entry.id);
        return json::Value();
    });
}

// Two entries are involved. Reversing entry 40 might give entry 41: 41 is booked as created, 40 is
// only announced, and the reply is 41.
RemoteResult remote_reverse_journal_entry(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ReverseEntryArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(ledger::post_manual_reversal(db, a->entry_id, a->date, a->memo));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_create(actor, db, kEntriesTable, *id);
    // The reversed entry gets a notice so that screens showing it can read it again; the create
    // booking above names only the new entry.
    announce_row_change(db, kEntriesTable, a->entry_id);
    return to_json_result(*id);
}

// The table of the one settings row that holds the closed-through date.
constexpr std::string_view kSettingsRow = "company_settings";

RemoteResult remote_period_closed_through(const SessionActor&, db::Database& db, json::Value) {
    // The result is a plain optional, so this handler has no error branch: a date is sent as it
    // is, and no date is sent as null.
    const auto date = ledger::load_period_closed_through(db);
    return date ? json::Value(*date) : json::Value();
}

RemoteResult remote_close_period_through(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CloseThroughArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The notice below must wait for this result; a refused close leaves the date as it was, and
    // there is nothing for screens to read again.
    if (auto r = remote(ledger::close_books_through(db, a->date)); !r) return std::unexpected(std::move(r.error()));
    // The closed-through date is a company setting: open screens and forms read it again.
    announce_row_change(db, kSettingsRow, 1);
    return json::Value();
}

RemoteResult remote_reopen_period(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ReopenArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(ledger::reopen_books_through(db, a->date)); !r) return std::unexpected(std::move(r.error()));
    // Uses the same table and row id 1 as the close, because both commands move the one
    // closed-through date and the same screens depend on it.
    announce_row_change(db, kSettingsRow, 1);
    return json::Value();
}

}  // namespace

// The handlers have internal linkage, so a new one cannot be reached until it is bound here. The
// strings are the names clients call; renaming a function is free, while changing a string breaks
// its callers.
void register_books_handlers(RemoteHandlerBinder& binder) {
    binder.bind("list_accounts", &remote_list_accounts);
    binder.bind("list_accounts_including_inactive", &remote_list_accounts_including_inactive);
    binder.bind("get_account", &remote_get_account);
    binder.bind("list_account_types", &remote_list_account_types);
    binder.bind("create_account", &remote_create_account);
    binder.bind("update_account", &remote_update_account);
    binder.bind("delete_account", &remote_delete_account);
    binder.bind("get_journal_entry", &remote_get_journal_entry);
    binder.bind("list_journal_entries", &remote_list_journal_entries);
    binder.bind("create_journal_entry", &remote_create_journal_entry);
    binder.bind("update_journal_entry", &remote_update_journal_entry);
    binder.bind("reverse_journal_entry", &remote_reverse_journal_entry);
    binder.bind("period_closed_through", &remote_period_closed_through);
    binder.bind("close_period_through", &remote_close_period_through);
    binder.bind("reopen_period", &remote_reopen_period);
}

}  // namespace qv::boundary
