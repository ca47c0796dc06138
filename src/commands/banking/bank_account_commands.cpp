// Commands on bank accounts. The changes (with their audit rows) are one
// transaction each, in services/banking/bank_account_changes.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "commands/banking/register.hpp"
#include "lib/command_binding.hpp"
#include "models/banking/bank_account.hpp"
#include "services/banking/bank_account_changes.hpp"
#include "services/banking/bank_accounts.hpp"

namespace qv::commands::banking_detail {

namespace {

// Asks for active accounts only, so an account that is no longer active is missing here. Nothing
// is filtered or reordered in this layer.
Result<std::vector<models::BankAccount>> get_bank_accounts(db::Database& db) {
    return banking::list_active_bank_accounts(db);
}

Result<models::BankAccount> get_bank_account(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return banking::load_bank_account(db, *id);
}

// Create and update answer with a whole account rather than just an id, so the caller can show the
// result without a second read. Their errors are plain text, while the two reads above return an
// AppError.
std::expected<models::BankAccount, std::string> create_bank_account(db::Database& db,
                                                                    lib::Arg<"account", models::BankAccount> account) {
    return banking::create_bank_account(db, *account);
}

std::expected<models::BankAccount, std::string> update_bank_account(db::Database& db,
                                                                    lib::Arg<"account", models::BankAccount> account) {
    return banking::update_bank_account(db, *account);
}

// Named delete for the caller, but the work is the service's retire call; no row is removed by
// code in this function.
std::expected<void, std::string> delete_bank_account(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return banking::retire_bank_account(db, *id);
}

}  // namespace

// Each handler's signature tells add_command which arguments to expect, so changing a parameter
// here changes what callers must send.
void register_bank_account_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_bank_accounts", &get_bank_accounts);
    lib::add_command(r, "get_bank_account", &get_bank_account);
    lib::add_command(r, "create_bank_account", &create_bank_account);
    lib::add_command(r, "update_bank_account", &update_bank_account);
    lib::add_command(r, "delete_bank_account", &delete_bank_account);
}

}  // namespace qv::commands::banking_detail
