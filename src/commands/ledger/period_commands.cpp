// Commands on the closed period and the trial balance.
#include <optional>
#include <string>

#include "commands/ledger/command_support.hpp"
#include "commands/ledger/register.hpp"
#include "json/command_args.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/ledger/period_close.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/trial_balance.hpp"

namespace qv::commands::ledger_detail {

namespace {

using lib::CommandCall;
using lib::CommandReply;

CommandReply get_period_closed_through(const CommandCall& call) {
    auto* db = managed_db(call);
    if (!db) return no_database();
    return reply(ledger::load_period_closed_through(*db));
}

CommandReply close_period_through(const CommandCall& call) {
    auto* db = managed_db(call);
    if (!db) return no_database();
    json::CommandArgs args(call.name, call.args_json);
    auto date = args.required<std::string>("date");
    if (!date) return reject(date.error());
    auto r = ledger::close_books_through(*db, *date);
    return r ? reply_null() : reject(r.error());
}

CommandReply reopen_period(const CommandCall& call) {
    auto* db = managed_db(call);
    if (!db) return no_database();
    json::CommandArgs args(call.name, call.args_json);
    auto date = args.optional<std::string>("date");
    if (!date) return reject(date.error());
    auto r = ledger::reopen_books_through(*db, *date);
    return r ? reply_null() : reject(r.error());
}

CommandReply get_trial_balance(const CommandCall& call) {
    auto* db = managed_db(call);
    if (!db) return no_database();
    json::CommandArgs args(call.name, call.args_json);
    auto as_of = args.required<std::string>("asOfDate");
    if (!as_of) return reject(as_of.error());
    auto r = ledger::compute_trial_balance(*db, *as_of);
    return r ? reply(*r) : reject(r.error());
}

}  // namespace

void register_period_commands(lib::CommandRegistry& registry) {
    registry.add("get_period_closed_through", get_period_closed_through);
    registry.add("close_period_through", close_period_through);
    registry.add("reopen_period", reopen_period);
    registry.add("get_trial_balance", get_trial_balance);
}

}  // namespace qv::commands::ledger_detail
