// The pay-run screen's paycheck commands: recompute or remove a paycheck, its
// class and account splits, the hidden columns, leave balances and tracked
// hours. None writes an audit row.
#include <vector>

#include "commands/payroll/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll/pay_run.hpp"
#include "models/payroll/payroll_args.hpp"
#include "models/payroll/payroll_records.hpp"
#include "services/payroll/item_splits.hpp"
#include "services/payroll/overtime_service.hpp"
#include "services/payroll/pay_runs.hpp"
#include "services/payroll/pto_ledger.hpp"

namespace qv::commands::payroll_detail {

namespace {

using models::PayrollItemSplit;

// A paycheck is addressed by run and employee together, not by an id of its own as in the split
// commands below. Both are 64-bit integers, so swapping them in the call would still compile.
Result<models::PayrollItem> update_payroll_item(db::Database& db, lib::Arg<"payRunId", std::int64_t> pay_run_id,
                                                lib::Arg<"employeeId", std::int64_t> employee_id,
                                                lib::Arg<"input", models::PayrollInput> input) {
    return payroll::update_payroll_item(db, *pay_run_id, *employee_id, *input);
}

// Uses the same pair of keys as the update, in the same order.
Status remove_payroll_item(db::Database& db, lib::Arg<"payRunId", std::int64_t> pay_run_id,
                           lib::Arg<"employeeId", std::int64_t> employee_id) {
    return payroll::remove_payroll_item(db, *pay_run_id, *employee_id);
}

// The list names the columns to hide, not those to show, and the reply is the list the service
// answers after the change.
Result<std::vector<std::string>> save_pay_run_columns(
    db::Database& db, lib::Arg<"hidden", std::optional<std::vector<std::string>>> hidden) {
    // Null is turned into an empty list, so the service sees no difference between null and [];
    // either one asks for no hidden columns.
    return payroll::set_hidden_pay_run_columns(db, hidden->value_or(std::vector<std::string>{}));
}

Result<std::vector<std::string>> get_pay_run_columns(db::Database& db) {
    return payroll::list_hidden_pay_run_columns(db);
}

// The splits sent are the whole new set for the paycheck, not additions to it: a caller changing
// one split has to send the others along.
Result<std::vector<PayrollItemSplit>> save_payroll_item_splits(
    db::Database& db, lib::Arg<"payrollItemId", std::int64_t> item_id,
    lib::Arg<"splits", std::optional<std::vector<PayrollItemSplit>>> splits) {
    // A null list therefore acts like an empty one and replaces the present splits with none.
    return payroll::replace_payroll_item_splits(db, *item_id, splits->value_or(std::vector<PayrollItemSplit>{}));
}

Result<std::vector<PayrollItemSplit>> get_payroll_item_splits(db::Database& db,
                                                              lib::Arg<"payrollItemId", std::int64_t> item_id) {
    return payroll::list_payroll_item_splits(db, *item_id);
}

// The balance is the new figure itself, not a difference: sending 12.5 asks for a balance of 12.5,
// whatever it was before.
Status adjust_pto_balance(db::Database& db, lib::Arg<"employeeId", std::int64_t> employee_id,
                          lib::Arg<"leaveType", std::string> leave_type, lib::Arg<"balance", double> balance,
                          lib::Arg<"date", std::string> date, lib::Arg<"note", std::optional<std::string>> note) {
    // The service takes the date before the balance, the reverse of the command's order. The leave
    // type and the date are neighbouring strings here, so a swap would go unnoticed by the
    // compiler. The note stays an optional, without the fallback used for the lists above.
    return payroll::set_pto_balance(db, *employee_id, *leave_type, *date, *balance, *note);
}

// Takes only the employee, so entries of the different leave types are not separated by this
// command.
Result<std::vector<models::PtoLedgerEntry>> get_pto_ledger(db::Database& db,
                                                           lib::Arg<"employeeId", std::int64_t> employee_id) {
    return payroll::list_pto_ledger(db, *employee_id);
}

// Addressed by pay run alone; the hours are computed on each call instead of being taken from the
// front end.
Result<std::vector<models::TrackedHours>> get_tracked_hours(db::Database& db,
                                                            lib::Arg<"payRunId", std::int64_t> pay_run_id) {
    return payroll::compute_tracked_hours(db, *pay_run_id);
}

}  // namespace

// Reads and writes are registered alike; nothing in this table marks which commands change data.
void register_pay_run_item_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "update_payroll_item", &update_payroll_item);
    lib::add_command(r, "remove_payroll_item", &remove_payroll_item);
    lib::add_command(r, "save_pay_run_columns", &save_pay_run_columns);
    lib::add_command(r, "get_pay_run_columns", &get_pay_run_columns);
    lib::add_command(r, "save_payroll_item_splits", &save_payroll_item_splits);
    lib::add_command(r, "get_payroll_item_splits", &get_payroll_item_splits);
    lib::add_command(r, "adjust_pto_balance", &adjust_pto_balance);
    lib::add_command(r, "get_pto_ledger", &get_pto_ledger);
    lib::add_command(r, "get_tracked_hours", &get_tracked_hours);
}

}  // namespace qv::commands::payroll_detail
