// Commands on the closed period and the trial balance.
#include <optional>
#include <string>

#include "commands/ledger/register.hpp"
#include "lib/command_binding.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/ledger/period_close.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/trial_balance.hpp"

namespace qv::commands::ledger_detail {

namespace {

// Returns a bare optional rather than a Result, so this command has no error of its own to report.
std::optional<std::string> get_period_closed_through(db::Database& db) {
    return ledger::load_period_closed_through(db);
}

// The date is required here, whereas reopen_period accepts none.
Status close_period_through(db::Database& db, lib::Arg<"date", std::string> date) {
    return ledger::close_books_through(db, *date);
}

// An absent date is passed on as an empty optional, leaving its meaning to reopen_books_through.
Status reopen_period(db::Database& db, lib::Arg<"date", std::optional<std::string>> date) {
    return ledger::reopen_books_through(db, *date);
}

// The date is bound through lib::DateArg, not as the plain string that close_period_through takes.
Result<models::TrialBalanceSummary> get_trial_balance(db::Database& db, lib::DateArg<"asOfDate"> as_of) {
    return ledger::compute_trial_balance(db, *as_of);
}

}  // namespace

void register_period_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_period_closed_through", &get_period_closed_through);
    lib::add_command(r, "close_period_through", &close_period_through);
    lib::add_command(r, "reopen_period", &reopen_period);
    lib::add_command(r, "get_trial_balance", &get_trial_balance);
}

}  // namespace qv::commands::ledger_detail
