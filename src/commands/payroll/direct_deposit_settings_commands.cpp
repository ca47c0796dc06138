// The company's direct-deposit (ACH origination) settings: read with the gaps
// filled, and saved. Replies carry the thirteen keys of the record's writer;
// the full offset account number never leaves the program.
#include "commands/payroll/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll/direct_deposit_settings.hpp"
#include "net/session_key.hpp"
#include "services/payroll_tax/direct_deposit_settings.hpp"

namespace qv::commands::payroll_detail {

namespace {

Result<models::DirectDepositSettings> get_direct_deposit_settings(db::Database& db) {
    return payroll_tax::load_direct_deposit_settings(db);
}

Result<models::DirectDepositSettings> save_direct_deposit_settings(
    db::Database& db, net::SessionKey& key, lib::Arg<"settings", models::DirectDepositSettings> settings) {
    return payroll_tax::store_direct_deposit_settings(db, key, std::move(*settings));
}

}  // namespace

void register_direct_deposit_settings_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_direct_deposit_settings", &get_direct_deposit_settings);
    lib::add_command(r, "save_direct_deposit_settings", &save_direct_deposit_settings);
}

}  // namespace qv::commands::payroll_detail
