// Deposit commands: the waiting items, making, listing, reading and deleting
// deposits (services/banking/deposits: each change with its audit row in one
// transaction), and the deposit slip.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "commands/banking/register.hpp"
#include "lib/command_binding.hpp"
#include "models/banking/deposit.hpp"
#include "services/banking/deposits.hpp"

namespace qv::commands::banking_detail {

namespace {

constexpr std::int64_t kDefaultDepositListLimit = 100;

using SlipReply = std::expected<void, std::string>;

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

// The slip's PDF is built by the deposit slip builder of the documents
// area, which this branch does not have yet: both commands read the deposit
// (so an unknown id answers "Not found: deposit {id} not found") and then
// answer that the slip cannot be made. Wired to build_deposit_slip_pdf,
// pdf::preview_file_helper (name "deposit-{deposit_number}") and
// pdf::write_file_replacing ("Failed to save PDF: {error}") when it lands.
SlipReply slip_not_ready(db::Database& db, std::int64_t id) {
    auto d = banking::load_deposit(db, id);
    if (!d) return std::unexpected(format_app_error(d.error()));
    return std::unexpected(std::string("The deposit slip cannot be printed in this version yet."));
}

SlipReply preview_deposit_slip_pdf(db::Database& db, lib::Arg<"id", std::int64_t> id) { return slip_not_ready(db, *id); }

SlipReply save_deposit_slip_pdf(db::Database& db, lib::Arg<"id", std::int64_t> id,
                                lib::Arg<"filePath", std::string> path) {
    (void)path;
    return slip_not_ready(db, *id);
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
