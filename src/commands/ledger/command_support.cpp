/*
 * Lends command bodies the open company's database as a bare pointer they do not own, and words
 * the refusal for when none is open.
 */
#include "commands/ledger/command_support.hpp"

#include "lib/app_state.hpp"

namespace qv::commands::ledger_detail {

db::Database* managed_db(const lib::CommandCall& call) { return call.state.database.get(); }

lib::CommandReply no_database() { return reject_text("No company database is open."); }

}  // namespace qv::commands::ledger_detail
