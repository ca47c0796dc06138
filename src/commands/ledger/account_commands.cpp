// Commands on the chart of accounts. Each change runs in one transaction with
// its audit row (table "accounts", values {"account_number","name"}) and the
// read-back of the stored account, so a failure anywhere leaves the chart as
// it was.
#include <optional>
#include <string>

#include "commands/ledger/command_support.hpp"
#include "commands/ledger/register.hpp"
#include "db/connection.hpp"
#include "json/command_args.hpp"
#include "models/ledger/account.hpp"
#include "services/ledger/audit_log.hpp"
#include "services/ledger/chart_of_accounts.hpp"

namespace qv::commands::ledger_detail {

namespace {

using lib::CommandCall;
using lib::CommandReply;

std::string audit_values(const models::Account& a) {
    json::Value v = json::Value::object();
    v.set("account_number", json::Value(a.account_number));
    v.set("name", json::Value(a.name));
    return json::write(v);
}

CommandReply get_accounts(const CommandCall& call) {
    auto* db = managed_db(call);
    if (!db) return no_database();
    auto r = ledger::list_active_accounts(*db);
    return r ? reply(*r) : reject(r.error());
}

CommandReply get_accounts_including_inactive(const CommandCall& call) {
    auto* db = managed_db(call);
    if (!db) return no_database();
    auto r = ledger::list_all_accounts(*db);
    return r ? reply(*r) : reject(r.error());
}

CommandReply get_account(const CommandCall& call) {
    auto* db = managed_db(call);
    if (!db) return no_database();
    json::CommandArgs args(call.name, call.args_json);
    auto id = args.required<std::int64_t>("id");
    if (!id) return reject(id.error());
    auto r = ledger::load_account(*db, *id);
    return r ? reply(*r) : reject(r.error());
}

CommandReply get_account_types(const CommandCall& call) {
    auto* db = managed_db(call);
    if (!db) return no_database();
    auto r = ledger::load_account_types(*db);
    return r ? reply(*r) : reject(r.error());
}

CommandReply create_account(const CommandCall& call) {
    auto* db = managed_db(call);
    if (!db) return no_database();
    json::CommandArgs args(call.name, call.args_json);
    auto account = args.required<models::Account>("account");
    if (!account) return reject(account.error());
    if (auto msg = ledger::validate_account(*account)) return reject_text(*msg);
    auto stored = db::with_transaction(*db, [&]() -> Result<models::Account> {
        auto id = ledger::insert_account(*db, *account);
        if (!id) return fail(id.error());
        (void)ledger::write_audit_log(*db, "accounts", *id, ledger::kAuditInsert, std::nullopt,
                                      audit_values(*account));
        return ledger::load_account(*db, *id);
    });
    return stored ? reply(*stored) : reject(stored.error());
}

CommandReply update_account(const CommandCall& call) {
    auto* db = managed_db(call);
    if (!db) return no_database();
    json::CommandArgs args(call.name, call.args_json);
    auto account = args.required<models::Account>("account");
    if (!account) return reject(account.error());
    if (auto msg = ledger::validate_account(*account)) return reject_text(*msg);
    if (!account->id) return reject_text("Account ID required");
    const std::int64_t id = *account->id;
    auto stored = db::with_transaction(*db, [&]() -> Result<models::Account> {
        auto before = ledger::load_account(*db, id);
        if (auto u = ledger::update_account_row(*db, *account); !u) return fail(u.error());
        (void)ledger::write_audit_log(*db, "accounts", id, ledger::kAuditUpdate,
                                      before ? audit_values(*before) : std::string(), audit_values(*account));
        return ledger::load_account(*db, id);
    });
    return stored ? reply(*stored) : reject(stored.error());
}

CommandReply delete_account(const CommandCall& call) {
    auto* db = managed_db(call);
    if (!db) return no_database();
    json::CommandArgs args(call.name, call.args_json);
    auto id = args.required<std::int64_t>("id");
    if (!id) return reject(id.error());
    auto done = db::with_transaction(*db, [&]() -> Status {
        auto before = ledger::load_account(*db, *id);
        if (auto d = ledger::delete_account_row(*db, *id); !d) return d;
        (void)ledger::write_audit_log(*db, "accounts", *id, ledger::kAuditDelete,
                                      before ? audit_values(*before) : std::string(), std::nullopt);
        return {};
    });
    return done ? reply_null() : reject(done.error());
}

}  // namespace

void register_account_commands(lib::CommandRegistry& registry) {
    registry.add("get_accounts", get_accounts);
    registry.add("get_accounts_including_inactive", get_accounts_including_inactive);
    registry.add("get_account", get_account);
    registry.add("get_account_types", get_account_types);
    registry.add("create_account", create_account);
    registry.add("update_account", update_account);
    registry.add("delete_account", delete_account);
}

}  // namespace qv::commands::ledger_detail
