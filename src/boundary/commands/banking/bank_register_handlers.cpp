// The host's reconciliation and bank-register commands. Start, finalize,
// delete and reopen of a reconciliation run the same recorded services as the
// desktop commands, so both write one "bank_reconciliations" audit row in the
// change's transaction; the handler then books the reconciliation and
// announces the bank account whose screen moved. A new register entry is
// stamped and audited as a created journal entry; an edited one announces the
// entry, then its bank account; a void announces the reversing entry.
#include <cstdint>
#include <optional>
#include <string>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/reconciliation.hpp"
#include "models/banking/remote_banking_args.hpp"
#include "models/ledger/ledger_args.hpp"
#include "services/banking/bank_reconciliation.hpp"
#include "services/banking/check_void.hpp"
#include "services/banking/register_entries.hpp"
#include "services/banking/register_totals.hpp"
#include "services/banking/register_view.hpp"

namespace qv::boundary {

namespace bank_register_handlers {

// bank_reconciliations is not in author_column_tables(), unlike the other two. Its rows therefore
// go through record_remote_change, which does not stamp; record_remote_create or
// record_remote_update would report a failed stamp on every call.
constexpr const char* kBankAccountsTable = "bank_accounts";
constexpr const char* kReconciliationsTable = "bank_reconciliations";
constexpr const char* kJournalEntriesTable = "journal_entries";

// After a reconciliation changed: its own notice (its audit row is the
// service's), then its bank account's.
RemoteResult reconciliation_booked(const SessionActor& actor, db::Database& db,
                                   Result<models::BankReconciliation> r) {
    // The service ran while the arguments were being prepared, so this first sorts out its result.
    // An error returns before any bookkeeping.
    auto rec = remote(std::move(r));
    if (!rec) return std::unexpected(std::move(rec.error()));
    // Used for a newly started reconciliation too, although this path audits as an update: the
    // service has already audited the row, so no second entry is written. It also releases the
    // actor's leases on bank_reconciliations.
    record_remote_change(actor, db, kReconciliationsTable, rec->id.value_or(0));
    // The account id comes from the returned record because the finalize and reopen requests carry
    // only a reconciliation id.
    announce_row_change(db, kBankAccountsTable, rec->bank_account_id);
    return record_result(*rec);
}

RemoteResult remote_start_bank_reconciliation(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::StartReconciliationArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The reply is the stored reconciliation itself, so the client learns the new id from it and
    // needs no second read.
    return reconciliation_booked(actor, db,
                                 banking::start_reconciliation_recorded(db, a->bank_account_id, a->statement_date,
                                                                        a->statement_ending_balance));
}

RemoteResult remote_get_reconciliation_worksheet(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ReconciliationIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // A plain read, rebuilt on each call; the handler keeps no worksheet between requests.
    return remote_record(banking::build_reconciliation_worksheet(db, a->reconciliation_id));
}

RemoteResult remote_set_reconciliation_line_cleared(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::SetClearedArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // `cleared` carries the wanted state and is not a toggle, so repeating the same request asks
    // for the same state again.
    if (auto r = remote(banking::set_line_cleared(db, a->reconciliation_id, a->journal_entry_line_id, a->cleared)); !r)
        return std::unexpected(std::move(r.error()));
    // The whole worksheet is built after the change, so the client gets figures that include the
    // line it just set. Building it earlier would answer with the old ones.
    return remote_record(banking::build_reconciliation_worksheet(db, a->reconciliation_id));
}

RemoteResult remote_finalize_bank_reconciliation(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ReconciliationIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Passing the service result straight in gives finalize the same notices and reply as start
    // and reopen.
    return reconciliation_booked(actor, db, banking::finalize_reconciliation_recorded(db, a->reconciliation_id));
}

RemoteResult remote_list_bank_reconciliations(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BankAccountIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The list is chosen by bank account, while the worksheet and report commands take the id of
    // one reconciliation from it.
    return remote_record(banking::list_reconciliations(db, a->bank_account_id));
}

RemoteResult remote_get_reconciliation_report(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ReconciliationIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(banking::build_reconciliation_report(db, a->reconciliation_id));
}

RemoteResult remote_delete_bank_reconciliation(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ReconciliationIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The service answers with a status and no record, so reconciliation_booked cannot be used
    // here.
    if (auto r = remote(banking::delete_reconciliation_recorded(db, a->reconciliation_id)); !r)
        return std::unexpected(std::move(r.error()));
    // The id from the request is used because the row may be gone by now. The notice and lease
    // release need only the table and id, not the row's contents.
    record_remote_change(actor, db, kReconciliationsTable, a->reconciliation_id);
    return json::Value();
}

RemoteResult remote_reopen_bank_reconciliation(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ReconciliationIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Reopening also moves the account's screen, so it takes the shared path that announces the
    // reconciliation first and its account second.
    return reconciliation_booked(actor, db, banking::reopen_reconciliation(db, a->reconciliation_id));
}

RemoteResult remote_set_reconciliation_notes(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ReconciliationNotesArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Notes are saved without a notice, audit call or lease release from this handler, and the
    // client gets no record back.
    if (auto r = remote(banking::update_reconciliation_notes(db, a->reconciliation_id, a->notes)); !r)
        return std::unexpected(std::move(r.error()));
    return json::Value();
}

RemoteResult remote_create_bank_register_entry(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::RegisterEntryArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(banking::create_register_entry(db, a->entry));
    if (!id) return std::unexpected(std::move(id.error()));
    // Books the entry as a created row: author stamp in both columns, audit entry, notice. It
    // needs the id, so it can only follow a successful service call.
    record_remote_create(actor, db, kJournalEntriesTable, *id);
    // The register is shown per bank account, so the account is announced as well, after the entry
    // it now contains.
    announce_row_change(db, kBankAccountsTable, a->entry.bank_account_id);
    return integer_result(*id);
}

RemoteResult remote_get_bank_register(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::RegisterArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // A request that gives just the account id asks for kDefaultRegisterLimit rows from offset 0.
    // The limit a client sends is passed on unchanged.
    const auto limit = a->limit.value_or(models::kDefaultRegisterLimit);
    const auto offset = a->offset.value_or(0);
    // The test is whether a query was sent, not whether it has text: an empty string still takes
    // the matching search, and only an absent query takes the plain listing.
    return remote_record(a->query
                             ? banking::list_bank_register_matching(db, a->bank_account_id, *a->query, limit, offset)
                             : banking::list_bank_register(db, a->bank_account_id, limit, offset));
}

RemoteResult remote_get_bank_register_totals(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::RegisterTotalsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The query is handed on as received, present or not, so unlike the listing above there is one
    // service call for both cases.
    return remote_record(banking::register_count_line(db, a->bank_account_id, a->query));
}

RemoteResult remote_get_bank_register_entry(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::RegisterEntryIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Loads by journal entry id, the same id that creating a register entry answers with and that
    // an update expects.
    return remote_record(banking::load_register_entry(db, a->journal_entry_id));
}

RemoteResult remote_update_bank_register_entry(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::UpdateRegisterEntryArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The edit is guarded by the row version of the journal entry, since that is the row behind a
    // register line. No lease is looked at here, so the version is this handler's guard against
    // saving over a newer change.
    return remote_at_row_version(
        db, kJournalEntriesTable, a->journal_entry_id, a->expected_row_version, [&]() -> RemoteResult {
            // A failed update leaves the lambda before either notice, so other clients are not
            // told to reload for nothing.
            if (auto r = remote(banking::update_register_entry(db, a->journal_entry_id, a->entry)); !r)
                return std::unexpected(std::move(r.error()));
            // The entry is announced directly, without record_remote_update, so this handler
            // writes no author stamp and frees no leases.
            announce_row_change(db, kJournalEntriesTable, a->journal_entry_id);
            // Names the account given in the edited entry, taken from the request and not read
            // back from the database.
            announce_row_change(db, kBankAccountsTable, a->entry.bank_account_id);
            return json::Value();
        });
}

RemoteResult remote_get_last_register_entry_for_payee(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::LastForPayeeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Both the payee text and the vendor id are passed on; the service decides how they combine.
    return remote_record(banking::find_last_register_entry_for_payee(db, a->payee, a->vendor_id));
}

RemoteResult remote_get_register_payees(const SessionActor&, db::Database& db, json::Value) {
    // The command takes no arguments, so anything the client sends with it is ignored.
    return remote_record(banking::list_register_payees(db));
}

RemoteResult remote_get_register_checks_to_print(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BankAccountIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Lists the checks of one account without changing them; reading the list twice does not mark
    // any as printed.
    return remote_record(banking::list_register_checks_to_print(db, a->bank_account_id));
}

RemoteResult remote_void_check(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::VoidCheckArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The id that comes back is that of the reversing entry, and it serves as both the announced
    // row and the reply. The voided check's own entry is not announced from here.
    auto id = remote(banking::apply_check_void(db, a->request));
    if (!id) return std::unexpected(std::move(id.error()));
    announce_row_change(db, kJournalEntriesTable, *id);
    return integer_result(*id);
}

}  // namespace bank_register_handlers

// These names form one command set with those of the bank account handlers on the same kind of
// binder, so a new command needs a name that neither list uses.
void register_bank_register_handlers(RemoteHandlerBinder& binder) {
    binder.bind("start_bank_reconciliation", &bank_register_handlers::remote_start_bank_reconciliation);
    binder.bind("get_reconciliation_worksheet", &bank_register_handlers::remote_get_reconciliation_worksheet);
    binder.bind("set_reconciliation_line_cleared", &bank_register_handlers::remote_set_reconciliation_line_cleared);
    binder.bind("finalize_bank_reconciliation", &bank_register_handlers::remote_finalize_bank_reconciliation);
    binder.bind("list_bank_reconciliations", &bank_register_handlers::remote_list_bank_reconciliations);
    binder.bind("get_reconciliation_report", &bank_register_handlers::remote_get_reconciliation_report);
    binder.bind("delete_bank_reconciliation", &bank_register_handlers::remote_delete_bank_reconciliation);
    binder.bind("reopen_bank_reconciliation", &bank_register_handlers::remote_reopen_bank_reconciliation);
    binder.bind("set_reconciliation_notes", &bank_register_handlers::remote_set_reconciliation_notes);
    binder.bind("create_bank_register_entry", &bank_register_handlers::remote_create_bank_register_entry);
    binder.bind("get_bank_register", &bank_register_handlers::remote_get_bank_register);
    binder.bind("get_bank_register_totals", &bank_register_handlers::remote_get_bank_register_totals);
    binder.bind("get_bank_register_entry", &bank_register_handlers::remote_get_bank_register_entry);
    binder.bind("update_bank_register_entry", &bank_register_handlers::remote_update_bank_register_entry);
    binder.bind("get_last_register_entry_for_payee", &bank_register_handlers::remote_get_last_register_entry_for_payee);
    binder.bind("get_register_payees", &bank_register_handlers::remote_get_register_payees);
    binder.bind("get_register_checks_to_print", &bank_register_handlers::remote_get_register_checks_to_print);
    binder.bind("void_check", &bank_register_handlers::remote_void_check);
}

}  // namespace qv::boundary
