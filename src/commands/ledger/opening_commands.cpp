// Commands with which a company starts its books here: the overview of what
// was entered, each account's opening balance, open invoices and unpaid bills
// of the start date, and the move out of Opening Balance Equity.
#include <cstdint>
#include <string>

#include "commands/ledger/register.hpp"
#include "lib/command_binding.hpp"
#include "models/ledger/account.hpp"
#include "models/ledger/opening_balances.hpp"
#include "models/purchases/vendor_credit.hpp"
#include "services/ledger/opening_balance.hpp"
#include "services/ledger/opening_documents.hpp"

namespace qv::commands::ledger_detail {

namespace {

Result<models::OpeningBalances> get_opening_balances(db::Database& db) { return ledger::read_opening_balances(db); }

Status set_opening_balance(db::Database& db, lib::Arg<"accountId", std::int64_t> account_id,
                           lib::Arg<"date", std::string> date, lib::Arg<"amount", double> amount) {
    return ledger::set_account_opening_balance(db, *account_id, *date, *amount);
}

Result<std::int64_t> add_opening_invoice(db::Database& db, lib::Arg<"request", models::OpeningInvoice> request) {
    return ledger::enter_opening_invoice(db, *request);
}

Result<std::int64_t> add_opening_bill(db::Database& db, lib::Arg<"request", models::OpeningBill> request) {
    return ledger::enter_opening_bill(db, *request);
}

Status close_opening_balance_equity(db::Database& db, lib::Arg<"toAccountId", std::int64_t> to_account_id,
                                    lib::Arg<"date", std::string> date) {
    return ledger::move_opening_balance_equity(db, *to_account_id, *date);
}

}  // namespace

void register_opening_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_opening_balances", &get_opening_balances);
    lib::add_command(r, "set_opening_balance", &set_opening_balance);
    lib::add_command(r, "add_opening_invoice", &add_opening_invoice);
    lib::add_command(r, "add_opening_bill", &add_opening_bill);
    lib::add_command(r, "close_opening_balance_equity", &close_opening_balance_equity);
}

}  // namespace qv::commands::ledger_detail
