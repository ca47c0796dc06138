// Deposit commands: the waiting items, making, listing, reading and deleting
// deposits (services/banking/deposits: each change with its audit row in one
// transaction), and the deposit slip.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "commands/banking/register.hpp"
#include "commands/documents/pdf_replies.hpp"
#include "lib/command_binding.hpp"
#include "models/banking/deposit.hpp"
#include "services/banking/deposits.hpp"
#include "services/documents/deposit_slip_pdf.hpp"

namespace qv::commands::banking_detail {

namespace {

constexpr std::int64_t kDefaultDepositListLimit = 100;

using SlipReply = DocReply;

Result<std::vector<models::UndepositedItem>> get_undeposited_items(db::Database& db) {
    return banking::list_undeposited_items(db);
}

Result<models::Deposit> create_deposit(db::Database& db, lib::Arg<"deposit", models::NewDeposit> deposit) {
    return banking::make_deposit(db, *deposit);
}

Result<std::vector<models::Deposit>> get_deposits(db::Database& db,
                                                  lib::Arg<"limit", std::optional<std::int64_t>> limit) {
    return banking::list_deposits(db, limit->value_or(kDefaultDepositListLimit));
}

Result<models::Deposit> get_deposit(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return banking::load_deposit(db, *id);
}

Status delete_deposit(db::Database& db, lib::Arg<"id", std::int64_t> id) { return banking::remove_deposit(db, *id); }

// The slip: the deposit is read first (an unknown id answers "Not found:
// deposit {id} not found"), then its PDF is built. The preview goes through
// the shared preview routine as "deposit-{number}" (its two failure texts as
// they are); a save replaces the file at `filePath` whole or not at all.
SlipReply preview_deposit_slip_pdf(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    auto deposit = banking::load_deposit(db, *id);
    if (!deposit) return std::unexpected(format_app_error(deposit.error()));
    return preview_built_pdf([&] { return documents::compose_deposit_slip_pdf(db, *deposit); },
                             "deposit-" + deposit->deposit_number);
}

SlipReply save_deposit_slip_pdf(db::Database& db, lib::Arg<"id", std::int64_t> id,
                                lib::Arg<"filePath", std::string> path) {
    return save_built_pdf([&] { return documents::build_deposit_slip_pdf(db, *id); }, *path);
}

}  // namespace

void register_deposit_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_undeposited_items", &get_undeposited_items);
    lib::add_command(r, "create_deposit", &create_deposit);
    lib::add_command(r, "get_deposits", &get_deposits);
    lib::add_command(r, "get_deposit", &get_deposit);
    lib::add_command(r, "delete_deposit", &delete_deposit);
    lib::add_command(r, "preview_deposit_slip_pdf", &preview_deposit_slip_pdf);
    lib::add_command(r, "save_deposit_slip_pdf", &save_deposit_slip_pdf);
}

}  // namespace qv::commands::banking_detail
