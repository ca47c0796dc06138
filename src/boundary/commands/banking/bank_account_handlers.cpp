// The host's banking commands on bank accounts, imported transactions,
// statement files, categorizing and bank rules. Each calls the service of the
// desktop command. Only bank accounts take edit leases and row versions: an
// update checks, strictly in this order, the record's own rules, its id, the
// lease and the version, so a bad record is refused before any hold is
// looked at. Bank accounts are stamped, audited and announced; a
// categorization also books the journal entry it created; the other writes
// only announce the record another client's screen shows.
#include <cstdint>
#include <optional>
#include <string>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/banking/bank_account.hpp"
#include "models/banking/bank_import.hpp"
#include "models/banking/bank_rule.hpp"
#include "models/banking/bank_transaction.hpp"
#include "models/banking/remote_banking_args.hpp"
#include "models/ledger/ledger_args.hpp"
#include "services/banking/bank_account_changes.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/banking/bank_categorize.hpp"
#include "services/banking/bank_rules.hpp"
#include "services/banking/bank_transactions.hpp"
#include "services/banking/statement_import.hpp"
#include "services/ledger/row_version.hpp"

namespace qv::boundary {

namespace bank_account_handlers {

// All three names are in author_column_tables(), so a stamp on them is accepted. Rows of
// bank_transactions are nevertheless only announced by these handlers, never stamped.
constexpr const char* kBankAccountsTable = "bank_accounts";
constexpr const char* kBankTransactionsTable = "bank_transactions";
constexpr const char* kJournalEntriesTable = "journal_entries";

// The bank-account services answer refusals as display text.
template <class T>
std::expected<T, BoundaryError> from_text(std::expected<T, std::string> r) {
    // Success passes through unchanged, and a refusal becomes a BoundaryError that the caller can
    // return as it is.
    if (!r) return std::unexpected(boundary_error_from_display_text(std::move(r.error())));
    return std::move(*r);
}

// The actor and the arguments are unnamed because nothing here depends on them, but the signature
// has to match the other handlers for binding.
RemoteResult remote_list_bank_accounts(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(banking::list_active_bank_accounts(db));
}

RemoteResult remote_get_bank_account(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(banking::load_bank_account(db, a->id));
}

RemoteResult remote_create_bank_account(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BankAccountArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    models::BankAccount account = a->account;
    // Any id sent by the client is dropped, so a create request cannot point the service at an
    // existing account.
    account.id.reset();
    auto stored = from_text(banking::create_bank_account(db, account));
    if (!stored) return std::unexpected(std::move(stored.error()));
    // Runs only after the service succeeded, because the steps inside cannot undo or refuse the
    // insert.
    record_remote_create(actor, db, kBankAccountsTable, stored->id.value_or(0));
    // The account is read again instead of answering with `stored`, which was filled before the
    // author stamp. The stamp moves the row version on, and a client saving from the older copy
    // would be refused as stale.
    return remote_record(banking::load_bank_account(db, stored->id.value_or(0)));
}

RemoteResult remote_update_bank_account(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BankAccountArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Validation works on the request alone, so a bad record gets the same answer whether or not
    // somebody holds the account.
    if (auto bad = banking::validate_bank_account(a->account)) return std::unexpected(boundary_error_from_display_text(*bad));
    // The id is optional in the arguments because the create command uses the same type; an update
    // cannot go on without it.
    if (!a->account.id) return std::unexpected(invalid_args_error(std::string("Bank account ID required")));
    const std::int64_t id = *a->account.id;
    if (auto held = check_record_not_held(actor, db, kBankAccountsTable, id)) return std::unexpected(std::move(*held));
    // The save is passed as a callable so that the version comparison can come before it. The
    // lambda captures by reference and uses `a`, `id` and `actor` from this frame, so it must not
    // outlive the call.
    return remote_at_row_version(db, kBankAccountsTable, id, a->expected_row_version, [&]() -> RemoteResult {
        // A refusal leaves the lambda here, before any stamp, audit entry or notice is made for a
        // change that was not stored.
        if (auto r = from_text(banking::update_bank_account(db, a->account)); !r) return std::unexpected(std::move(r.error()));
        // Must stay ahead of the load below: the stamp changes the row, and the reply has to carry
        // the version that results from it.
        record_remote_update(actor, db, kBankAccountsTable, id);
        return remote_record(banking::load_bank_account(db, id));
    });
}

RemoteResult remote_delete_bank_account(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // A delete respects a hold on the account just as an update does, and is refused before the
    // service is called.
    if (auto held = check_record_not_held(actor, db, kBankAccountsTable, a->id)) return std::unexpected(std::move(*held));
    if (auto r = banking::retire_bank_account(db, a->id); !r)
        return std::unexpected(boundary_error_from_display_text(std::move(r.error())));
    // This path writes no author stamp. It looks at the row as it now is, so the audit entry says
    // update if the account is still stored and deletion if it is gone, and then the actor's
    // leases on bank_accounts are released.
    record_remote_change(actor, db, kBankAccountsTable, a->id);
    return json::Value();
}

RemoteResult remote_list_bank_transactions(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BankTransactionListArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The filter goes to the query as the client sent it; this handler adds no limits or defaults
    // of its own.
    return remote_record(banking::query_bank_transactions(db, a->filter));
}

RemoteResult remote_get_bank_transaction(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(banking::load_bank_transaction(db, a->id));
}

// The database parameter is unnamed, so parsing stores nothing through it. Keeping the result
// takes a separate import_bank_transactions call, in which the client sends the transactions back.
RemoteResult remote_parse_bank_file(const SessionActor&, db::Database&, json::Value args) {
    auto a = read_remote_args<models::ParseFileArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The payee column can arrive in two places. A pick inside column_picks wins, and the separate
    // payee_column fills in only when that pick is absent.
    if (!a->column_picks.payee) a->column_picks.payee = a->payee_column;
    return remote_record(banking::read_bank_statement_file(a->content, a->filename, a->column_picks));
}

RemoteResult remote_import_bank_transactions(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ImportTransactionsArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The account id and the transactions both come from the request; they are not tied to an
    // earlier parse on the host.
    auto r = remote(banking::import_statement_transactions(db, a->bank_account_id, a->transactions));
    if (!r) return std::unexpected(std::move(r.error()));
    // One notice for the account stands for the whole import, however many transactions came in. A
    // batch of 200 still sends a single bank_accounts notice from here.
    announce_row_change(db, kBankAccountsTable, a->bank_account_id);
    return record_result(*r);
}

// A write to one bank transaction that only announces it.
RemoteResult transaction_announced(db::Database& db, std::int64_t id, Status done) {
    // The service has already run when this body starts, because its Status is computed as an
    // argument of the call. A failed Status returns here, so no notice goes out for a write that
    // did not happen.
    if (auto r = remote(std::move(done)); !r) return std::unexpected(std::move(r.error()));
    announce_row_change(db, kBankTransactionsTable, id);
    return json::Value();
}

RemoteResult remote_match_bank_transaction(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::MatchArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Both ids go to the service, but the notice names just the bank transaction; the journal
    // entry gets none from here.
    return transaction_announced(db, a->transaction_id,
                                 banking::match_bank_transaction_checked(db, a->transaction_id, a->journal_entry_id));
}

RemoteResult remote_unmatch_bank_transaction(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TransactionIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Undoing a match takes the transaction id alone, and ends in the same notice as making one,
    // so other clients reload the row either way.
    return transaction_announced(db, a->transaction_id, banking::undo_bank_transaction_match(db, a->transaction_id));
}

RemoteResult remote_exclude_bank_transaction(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TransactionIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return transaction_announced(db, a->transaction_id, banking::exclude_bank_transaction_checked(db, a->transaction_id));
}

RemoteResult remote_find_transaction_matches(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TransactionIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Reads only: candidates are returned for the user to choose from, and making the match is a
    // separate command.
    return remote_record(banking::find_match_candidates(db, a->transaction_id));
}

RemoteResult remote_suggest_bank_category(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TransactionIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The suggestion is just an answer to the client; it takes a categorize command to act on it.
    return remote_record(banking::suggest_category(db, a->transaction_id));
}

// After a categorization: the bank transaction, then the new journal entry.
void book_categorized(const SessionActor& actor, db::Database& db, std::int64_t transaction_id, std::int64_t entry_id) {
    // For transaction 12 and new entry 40 the notices go out as bank_transactions 12, then
    // journal_entries 40. The transaction gets no stamp or audit entry here, while the entry gets
    // both as a created row.
    announce_row_change(db, kBankTransactionsTable, transaction_id);
    record_remote_create(actor, db, kJournalEntriesTable, entry_id);
}

RemoteResult remote_categorize_bank_transaction(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CategorizeArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The service must succeed before anything is booked, since its result is the id of the
    // journal entry to stamp.
    auto id = remote(banking::categorize_transaction(db, a->request));
    if (!id) return std::unexpected(std::move(id.error()));
    book_categorized(actor, db, a->request.bank_transaction_id, *id);
    return integer_result(*id);
}

RemoteResult remote_categorize_bank_transfer(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CategorizeTransferArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto r = remote(banking::categorize_as_transfer(db, a->request));
    if (!r) return std::unexpected(std::move(r.error()));
    // The first id of the pair is the one stamped, audited and announced as the journal entry.
    book_categorized(actor, db, a->request.bank_transaction_id, r->first);
    // Both ids go back as a two-element array in the pair's order, so 40 and 41 are answered as
    // [40, 41]. Clients read them by position, which makes the order part of the reply's contract.
    return json::Value(json::Array{json::Value(r->first), json::Value(r->second)});
}

RemoteResult remote_get_bank_rules(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(banking::load_bank_rules(db));
}

RemoteResult remote_save_bank_rule(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BankRuleArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // One command serves new and existing rules, and the reply is the id the service reports.
    // Rules get no stamp, audit entry or notice from this handler.
    auto id = remote(banking::upsert_bank_rule(db, a->rule));
    if (!id) return std::unexpected(std::move(id.error()));
    return integer_result(*id);
}

RemoteResult remote_delete_bank_rule(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Success answers with a default json::Value, as the other commands here do when they have no
    // record to return.
    if (auto r = remote(banking::remove_bank_rule(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    return json::Value();
}

RemoteResult remote_apply_bank_rules(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ApplyRulesArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto r = remote(banking::apply_bank_rules_to_transactions(db, a->bank_account_id));
    if (!r) return std::unexpected(std::move(r.error()));
    // The account id is optional. Without it there is no single account row to name, so no notice
    // is sent; with it, one notice covers every transaction the rules touched.
    if (a->bank_account_id) announce_row_change(db, kBankAccountsTable, *a->bank_account_id);
    return record_result(*r);
}

}  // namespace bank_account_handlers

// Each name is the command a client sends, so renaming one breaks callers while renaming a handler
// does not. All handlers share one signature, which is why some leave parameters unnamed.
void register_bank_account_handlers(RemoteHandlerBinder& binder) {
    binder.bind("list_bank_accounts", &bank_account_handlers::remote_list_bank_accounts);
    binder.bind("get_bank_account", &bank_account_handlers::remote_get_bank_account);
    binder.bind("create_bank_account", &bank_account_handlers::remote_create_bank_account);
    binder.bind("update_bank_account", &bank_account_handlers::remote_update_bank_account);
    binder.bind("delete_bank_account", &bank_account_handlers::remote_delete_bank_account);
    binder.bind("list_bank_transactions", &bank_account_handlers::remote_list_bank_transactions);
    binder.bind("get_bank_transaction", &bank_account_handlers::remote_get_bank_transaction);
    binder.bind("parse_bank_file", &bank_account_handlers::remote_parse_bank_file);
    binder.bind("import_bank_transactions", &bank_account_handlers::remote_import_bank_transactions);
    binder.bind("match_bank_transaction", &bank_account_handlers::remote_match_bank_transaction);
    binder.bind("unmatch_bank_transaction", &bank_account_handlers::remote_unmatch_bank_transaction);
    binder.bind("exclude_bank_transaction", &bank_account_handlers::remote_exclude_bank_transaction);
    binder.bind("find_transaction_matches", &bank_account_handlers::remote_find_transaction_matches);
    binder.bind("suggest_bank_category", &bank_account_handlers::remote_suggest_bank_category);
    binder.bind("categorize_bank_transaction", &bank_account_handlers::remote_categorize_bank_transaction);
    binder.bind("categorize_bank_transfer", &bank_account_handlers::remote_categorize_bank_transfer);
    binder.bind("get_bank_rules", &bank_account_handlers::remote_get_bank_rules);
    binder.bind("save_bank_rule", &bank_account_handlers::remote_save_bank_rule);
    binder.bind("delete_bank_rule", &bank_account_handlers::remote_delete_bank_rule);
    binder.bind("apply_bank_rules", &bank_account_handlers::remote_apply_bank_rules);
}

}  // namespace qv::boundary
