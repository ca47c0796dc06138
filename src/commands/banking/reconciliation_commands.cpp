// Commands of statement reconciliation. Start, finalize, delete and reopen
// write their "bank_reconciliations" audit row in the service, in the
// transaction of the change.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/banking/register.hpp"
#include "json/json.hpp"
#include "lib/command_binding.hpp"
#include "models/banking/reconciliation.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/banking/bank_reconciliation.hpp"

namespace qv::commands::banking_detail {

namespace {

// The statement date travels as text and the ending balance as a double; neither is parsed,
// rounded or compared here, so any refusal comes from the service.
Result<models::BankReconciliation> start_bank_reconciliation(db::Database& db,
                                                             lib::Arg<"bankAccountId", std::int64_t> account,
                                                             lib::Arg<"statementDate", std::string> date,
                                                             lib::Arg<"statementEndingBalance", double> ending) {
    return banking::start_reconciliation_recorded(db, *account, *date, *ending);
}

Result<models::ReconciliationWorksheet> get_reconciliation_worksheet(
    db::Database& db, lib::Arg<"reconciliationId", std::int64_t> id) {
    return banking::build_reconciliation_worksheet(db, *id);
}

// Two steps: mark or unmark one journal entry line, then build the worksheet afresh, so the caller
// gets figures that include the change. `cleared` is the wanted state, not a toggle, so repeating
// a call asks for the same state again.
Result<models::ReconciliationWorksheet> set_reconciliation_line_cleared(
    db::Database& db, lib::Arg<"reconciliationId", std::int64_t> id, lib::Arg<"journalEntryLineId", std::int64_t> line,
    lib::Arg<"cleared", bool> cleared) {
    // A refused mark ends the command before the rebuild. The error is wrapped again with fail
    // because the two calls have different result types.
    if (auto r = banking::set_line_cleared(db, *id, *line, *cleared); !r) return fail(r.error());
    // No transaction is opened here around both steps, so an error from this rebuild does not by
    // itself mean that the mark was refused.
    return banking::build_reconciliation_worksheet(db, *id);
}

// Only the id is sent: no balance or list of cleared lines comes from the caller, so finalizing
// works from what is already stored.
Result<models::BankReconciliation> finalize_bank_reconciliation(db::Database& db,
                                                                lib::Arg<"reconciliationId", std::int64_t> id) {
    return banking::finalize_reconciliation_recorded(db, *id);
}

// Takes a bank account id, as the start and summary commands do; the other commands here take a
// reconciliation id. Both are plain integers, so the argument's key is what tells them apart.
Result<std::vector<models::BankReconciliation>> get_bank_reconciliations(
    db::Database& db, lib::Arg<"bankAccountId", std::int64_t> account) {
    return banking::list_reconciliations(db, *account);
}

Result<models::ReconciliationReport> get_reconciliation_report(db::Database& db,
                                                               lib::Arg<"reconciliationId", std::int64_t> id) {
    return banking::build_reconciliation_report(db, *id);
}

// Answers with success or an error only, whereas reopening returns the reconciliation, which still
// exists afterwards.
Status delete_bank_reconciliation(db::Database& db, lib::Arg<"reconciliationId", std::int64_t> id) {
    return banking::delete_reconciliation_recorded(db, *id);
}

Result<models::BankReconciliation> reopen_bank_reconciliation(db::Database& db,
                                                              lib::Arg<"reconciliationId", std::int64_t> id) {
    return banking::reopen_reconciliation(db, *id);
}

// The text given is passed on whole, including an empty one; nothing is appended to earlier notes
// here.
Status set_reconciliation_notes(db::Database& db, lib::Arg<"reconciliationId", std::int64_t> id,
                                lib::Arg<"notes", std::string> notes) {
    return banking::update_reconciliation_notes(db, *id, *notes);
}

// The one answer here without a model type: the service builds the JSON itself, so its keys are
// set there and a change to them is not caught by the compiler in this layer.
Result<json::Value> get_reconciliation_summary(db::Database& db, lib::Arg<"bankAccountId", std::int64_t> account) {
    return banking::bank_account_summary(db, *account);
}

}  // namespace

// The strings are the public names and differ from the service functions' names, so a rename in
// the service needs no change here beyond the handler's body.
void register_reconciliation_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "start_bank_reconciliation", &start_bank_reconciliation);
    lib::add_command(r, "get_reconciliation_worksheet", &get_reconciliation_worksheet);
    lib::add_command(r, "set_reconciliation_line_cleared", &set_reconciliation_line_cleared);
    lib::add_command(r, "finalize_bank_reconciliation", &finalize_bank_reconciliation);
    lib::add_command(r, "get_bank_reconciliations", &get_bank_reconciliations);
    lib::add_command(r, "get_reconciliation_report", &get_reconciliation_report);
    lib::add_command(r, "delete_bank_reconciliation", &delete_bank_reconciliation);
    lib::add_command(r, "reopen_bank_reconciliation", &reopen_bank_reconciliation);
    lib::add_command(r, "set_reconciliation_notes", &set_reconciliation_notes);
    lib::add_command(r, "get_reconciliation_summary", &get_reconciliation_summary);
}

}  // namespace qv::commands::banking_detail
