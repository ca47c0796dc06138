// The host's deposit commands: the waiting items, the deposit list, making
// and deleting a deposit. They call the deposit services of the local
// commands (which write the deposit's audit row inside their transaction);
// a change is then booked (notice, release of the writer's leases) and a new
// deposit also announces its bank account, whose register and balance moved.
#include <cstdint>
#include <optional>

#include "boundary/news_log.hpp"
#include "boundary/bookkeeping.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "models/banking/deposit.hpp"
#include "models/ledger/ledger_args.hpp"
#include "services/banking/deposits.hpp"
#include "services/audit/row_audit.hpp"

namespace qv::boundary {

// get_deposits: at most `limit` deposits, 100 when absent or null.
struct RemoteDepositListArgs {
    std::optional<std::int64_t> limit;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(RemoteDepositListArgs);
QV_JSON_RECORD(RemoteDepositListArgs, field("limit", &Self::limit, defaulted));

namespace {

constexpr const char* kDepositsTable = "deposits";
constexpr const char* kBankAccountsTable = "bank_accounts";
constexpr std::int64_t kRemoteDepositListLimit = 100;

RemoteResult remote_get_undeposited_items(const SessionActor&, db::Database& db, json::Value) {
    return remote_record(banking::list_undeposited_items(db));
}

RemoteResult remote_get_deposits(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteDepositListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(banking::list_deposits(db, a->limit.value_or(kRemoteDepositListLimit)));
}

RemoteResult remote_create_deposit(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::NewDepositArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto stored = remote(banking::make_deposit(db, a->deposit));
    if (!stored) return std::unexpected(std::move(stored.error()));
    record_remote_change(actor, db, kDepositsTable, stored->id);
    announce_row_change(db, kBankAccountsTable, stored->bank_account_id);
    return record_result(*stored);
}

RemoteResult remote_delete_deposit(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(banking::remove_deposit(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kDepositsTable, a->id);
    return json::Value();
}

}  // namespace

void register_deposit_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_undeposited_items", &remote_get_undeposited_items);
    binder.bind("get_deposits", &remote_get_deposits);
    binder.bind("create_deposit", &remote_create_deposit);
    binder.bind("delete_deposit", &remote_delete_deposit);
}

}  // namespace qv::boundary
