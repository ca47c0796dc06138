// The host's reconciliation commands of the office table: one bank account's
// reconciliation summary, and marking one imported bank transaction
// reconciled. The mark checks the transaction's edit lease first (another
// user editing it answers record_busy and nothing changes), calls the
// desktop command's service, then books the change (audit, notice, release
// of the writer's leases on bank_transactions).
#include "boundary/bookkeeping.hpp"
#include "boundary/leases.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/banking/bank_transaction.hpp"
#include "models/banking/remote_banking_args.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/banking/bank_categorize.hpp"
#include "services/banking/bank_transactions.hpp"

namespace qv::boundary {

namespace {

constexpr const char* kBankTransactionsTable = "bank_transactions";

RemoteResult remote_get_reconciliation_summary(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BankAccountIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote(banking::bank_account_summary(db, a->bank_account_id));
}

RemoteResult remote_reconcile_bank_transaction(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::TransactionArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto held = check_record_not_held(actor, db, kBankTransactionsTable, a->transaction_id))
        return std::unexpected(std::move(*held));
    if (auto r = remote(banking::reconcile_bank_transaction_checked(db, a->transaction_id)); !r)
        return std::unexpected(r.error());
    record_remote_change(actor, db, kBankTransactionsTable, a->transaction_id);
    return json::Value();
}

}  // namespace

void register_reconciliation_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_reconciliation_summary", &remote_get_reconciliation_summary);
    binder.bind("reconcile_bank_transaction", &remote_reconcile_bank_transaction);
}

}  // namespace qv::boundary
