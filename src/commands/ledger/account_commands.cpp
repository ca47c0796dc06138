// Commands on the chart of accounts. Each change runs in one transaction with
// its audit row (table "accounts", values {"account_number","name"}) and the
// read-back of the stored account, so a failure anywhere leaves the chart as
// it was.
#include <optional>
#include <string>
#include <vector>

#include "commands/ledger/command_support.hpp"
#include "commands/ledger/register.hpp"
#include "db/connection.hpp"
#include "lib/command_binding.hpp"
#include "models/ledger/account.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/chart_of_accounts.hpp"

namespace qv::commands::ledger_detail {

namespace {

// Goes through a json::Value so that quotes in an account name are escaped by the writer. Both
// sides of an update are built here, so the old and new texts carry the same keys.
std::string audit_values(const models::Account& a) {
    json::Value v = json::Value::object();
    v.set("account_number", json::Value(a.account_number));
    v.set("name", json::Value(a.name));
    return json::write(v);
}

Result<std::vector<models::Account>> get_accounts(db::Database& db) { return ledger::list_active_accounts(db); }

// Unlike get_accounts, does not restrict the list to active accounts.
Result<std::vector<models::Account>> get_accounts_including_inactive(db::Database& db) {
    return ledger::list_all_accounts(db);
}

Result<models::Account> get_account(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return ledger::load_account(db, *id);
}

Result<std::vector<models::AccountTypeRow>> get_account_types(db::Database& db) {
    return ledger::load_account_types(db);
}

Reply<models::Account> create_account(db::Database& db, lib::Arg<"account", models::Account> account) {
    // Runs before the transaction is opened, so an account that fails its field check never
    // reaches the database.
    if (auto msg = ledger::validate_account(*account)) return rejected(*msg);
    return replied(db::with_transaction(db, [&]() -> Result<models::Account> {
        auto id = ledger::insert_account(db, *account);
        if (!id) return fail(id.error());
        (void)ledger::write_audit_log(db, "accounts", *id, ledger::kAuditInsert, std::nullopt, audit_values(*account));
        // Read back by the new id, so the reply carries the account as stored, not as sent.
        return ledger::load_account(db, *id);
    }));
}

Reply<models::Account> update_account(db::Database& db, lib::Arg<"account", models::Account> account) {
    if (auto msg = ledger::validate_account(*account)) return rejected(*msg);
    // The id is optional in the model because a new account has none yet; here it selects the row.
    // Field checks come first, so an account with a bad field and no id is told about the field.
    if (!account->id) return rejected(std::string("Account ID required"));
    const std::int64_t id = *account->id;
    return replied(db::with_transaction(db, [&]() -> Result<models::Account> {
        // Must be loaded ahead of the write, or the audit row would show the new values as the old
        // ones. A failed load does not end the update by itself: the prior value is then logged as
        // an empty text.
        auto before = ledger::load_account(db, id);
        if (auto u = ledger::update_account_row(db, *account); !u) return fail(u.error());
        (void)ledger::write_audit_log(db, "accounts", id, ledger::kAuditUpdate,
                                      before ? audit_values(*before) : std::string(), audit_values(*account));
        return ledger::load_account(db, id);
    }));
}

// Returns the service's Status directly, so errors are not turned into text here as the two
// commands above do through replied.
Status delete_account(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return db::with_transaction(db, [&]() -> Status {
        // The last chance to read the number and name for the audit row. The new value is nullopt,
        // since nothing remains after a delete.
        auto before = ledger::load_account(db, *id);
        if (auto d = ledger::delete_account_row(db, *id); !d) return d;
        (void)ledger::write_audit_log(db, "accounts", *id, ledger::kAuditDelete,
                                      before ? audit_values(*before) : std::string(), std::nullopt);
        return {};
    });
}

}  // namespace

// The functions above are private to this source, so a command missing from this list cannot be
// called at all.
void register_account_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_accounts", &get_accounts);
    lib::add_command(r, "get_accounts_including_inactive", &get_accounts_including_inactive);
    lib::add_command(r, "get_account", &get_account);
    lib::add_command(r, "get_account_types", &get_account_types);
    lib::add_command(r, "create_account", &create_account);
    lib::add_command(r, "update_account", &update_account);
    lib::add_command(r, "delete_account", &delete_account);
}

}  // namespace qv::commands::ledger_detail
