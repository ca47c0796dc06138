// The ledger's remote commands on opening balances, recurring journal
// entries and the fixed-asset register with its depreciation. They call the
// services of the local commands; recurring entries, depreciation runs and
// the register queue no change notice and book no audit row of their own
// (their services write what they write), the opening balance of an account
// announces the account.
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "models/ledger/account.hpp"
#include "models/fixed_assets/fixed_asset.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/ledger/opening_balances.hpp"
#include "models/ledger/recurring_journal_entry.hpp"
#include "services/fixed_assets/disposal.hpp"
#include "services/fixed_assets/depreciation_posting.hpp"
#include "services/fixed_assets/asset_register.hpp"
#include "services/fixed_assets/schedule.hpp"
#include "services/ledger/opening_balance.hpp"
#include "services/ledger/recurring_journal_entries.hpp"
#include "services/audit/row_audit.hpp"
#include "util/dates.hpp"

namespace qv::boundary {

// post_depreciation: the last day to depreciate through.
struct RemoteThroughDateArgs {
    // Kept as text and handed to the depreciation service unparsed, so this handler makes no check
    // of the date itself.
    std::string through_date;  // required
};
QV_JSON_RECORD_DECLARE(RemoteThroughDateArgs);
// Ties the member to its key in the request. The member can be renamed freely, but the quoted key
// is what clients send and must stay.
QV_JSON_RECORD(RemoteThroughDateArgs, field("through_date", &Self::through_date));

// undo_asset_disposal: the asset whose disposal is undone.
struct RemoteAssetIdArgs {
    // The zero is only the value before the request is read, not a default a client may rely on.
    std::int64_t asset_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(RemoteAssetIdArgs);
QV_JSON_RECORD(RemoteAssetIdArgs, field("asset_id", &Self::asset_id));

namespace {

RemoteResult remote_get_opening_balances(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(ledger::read_opening_balances(db));
}

RemoteResult remote_set_opening_balance(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::OpeningBalanceArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Success is turned into a null reply. The result is held in a variable instead of being
    // returned at once, because the notice has to go out between the save and the return.
    auto done = remote_null(ledger::set_account_opening_balance(db, a->account_id, a->date, a->amount));
    // This tests whether the call succeeded, not what it answered: a null reply still counts as
    // success and sends the notice, while an error skips it and is returned unchanged.
    if (done) announce_row_change(db, "accounts", a->account_id);
    return done;
}

RemoteResult remote_list_recurring(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(ledger::list_recurring_entries(db));
}

RemoteResult remote_save_recurring(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::RecurringJournalArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The reply is the record the save service returns; there is no separate reload as in the
    // account commands.
    return remote_record(ledger::save_recurring_entry(db, a->recurring));
}

RemoteResult remote_delete_recurring(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_null(ledger::delete_recurring_entry(db, a->id));
}

RemoteResult remote_generate_due_recurring(const SessionActor&, db::Database& db, json::Value) {
    // "Today" is the local date of the machine running this code, not of the client. If it is 31
    // March 23:30 here and already 1 April at the client, entries are generated as of 31 March.
    return remote_record(ledger::generate_due_recurring_entries(db, dates::local_today()));
}

// Works on the one recurring entry named by id and passes no date, whereas the command above
// covers whatever is due by today.
RemoteResult remote_generate_next_recurring(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(ledger::generate_next_recurring_entry(db, a->id));
}

RemoteResult remote_list_fixed_assets(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(fixed_assets::fetch_fixed_assets(db));
}

RemoteResult remote_save_fixed_asset(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::AssetArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The service returns the asset's id and the reply is that number alone, so a client wanting
    // the stored asset has to list the register again.
    auto id = remote(fixed_assets::store_fixed_asset(db, a->asset));
    if (!id) return std::unexpected(std::move(id.error()));
    return integer_result(*id);
}

RemoteResult remote_delete_fixed_asset(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_null(fixed_assets::remove_fixed_asset(db, a->id));
}

// Takes the same AssetArgs as the save command, so the client sends the asset's fields and not
// just an id. The handler passes them to the schedule builder and does not call the store.
RemoteResult remote_depreciation_schedule(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::AssetArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(fixed_assets::build_depreciation_schedule(db, a->asset));
}

RemoteResult remote_post_depreciation(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteThroughDateArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The reply is whatever record the posting run returns; an error from the run reaches the
    // client through the same wrapper.
    return remote_record(fixed_assets::post_depreciation_through(db, a->through_date));
}

// Takes no arguments: the client cannot choose what is undone, the service picks it.
RemoteResult remote_undo_last_depreciation(const SessionActor&, db::Database& db, json::Value) {
    auto undone = remote(fixed_assets::undo_depreciation_period(db));
    if (!undone) return std::unexpected(std::move(undone.error()));
    // The first star opens the successful result and the second the optional inside it. A failure
    // has already returned above, so null here means the call succeeded but had no value to
    // report, which a client must not read as an error.
    return *undone ? json::Value(**undone) : json::Value();
}

RemoteResult remote_dispose_fixed_asset(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::DisposeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The whole request is passed on as one value and the id that comes back is the reply; a
    // refusal returns before that id is read.
    auto id = remote(fixed_assets::dispose_asset(db, a->request));
    if (!id) return std::unexpected(std::move(id.error()));
    return integer_result(*id);
}

RemoteResult remote_undo_asset_disposal(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteAssetIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The service gives no value back to the client: success is null, and a failure is passed on
    // as an error.
    return remote_null(fixed_assets::undo_disposal(db, a->asset_id));
}

}  // namespace

// Binds each command string to its handler. Several strings are longer than the function names,
// such as "save_recurring_journal_entry" for remote_save_recurring, so search by the string when
// tracing a client call.
void register_books_register_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_opening_balances", &remote_get_opening_balances);
    binder.bind("set_opening_balance", &remote_set_opening_balance);
    binder.bind("list_recurring_journal_entries", &remote_list_recurring);
    binder.bind("save_recurring_journal_entry", &remote_save_recurring);
    binder.bind("delete_recurring_journal_entry", &remote_delete_recurring);
    binder.bind("generate_due_recurring_journal_entries", &remote_generate_due_recurring);
    binder.bind("generate_next_recurring_journal_entry", &remote_generate_next_recurring);
    binder.bind("list_fixed_assets", &remote_list_fixed_assets);
    binder.bind("save_fixed_asset", &remote_save_fixed_asset);
    binder.bind("delete_fixed_asset", &remote_delete_fixed_asset);
    binder.bind("get_depreciation_schedule", &remote_depreciation_schedule);
    binder.bind("post_depreciation", &remote_post_depreciation);
    binder.bind("undo_last_depreciation", &remote_undo_last_depreciation);
    binder.bind("dispose_fixed_asset", &remote_dispose_fixed_asset);
    binder.bind("undo_asset_disposal", &remote_undo_asset_disposal);
}

}  // namespace qv::boundary
