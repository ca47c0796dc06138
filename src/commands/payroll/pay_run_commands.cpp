// The pay-run lifecycle commands: create, list, open, approve, process and
// delete. None writes an audit row.
#include <vector>

#include "commands/payroll/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll/pay_run.hpp"
#include "services/payroll/pay_runs.hpp"

namespace qv::commands::payroll_detail {

namespace {

using models::PayRun;

// Three of the arguments are dates held as plain strings, so the compiler can't tell them apart;
// the names in the Arg types are what keep them in place.
Result<PayRun> create_pay_run(db::Database& db, lib::Arg<"payPeriodStart", std::string> start,
                              lib::Arg<"payPeriodEnd", std::string> end, lib::Arg<"payDate", std::string> pay_date,
                              lib::Arg<"employeeIds", std::optional<std::vector<std::int64_t>>> employee_ids,
                              lib::Arg<"offCycle", std::optional<bool>> off_cycle) {
    // The arguments are gathered in one struct, assigned field by field, so the dates can't be
    // swapped by position in the service call.
    models::CreatePayRunArgs args;
    args.pay_period_start = *start;
    args.pay_period_end = *end;
    args.pay_date = *pay_date;
    // Kept as an optional, so the service can still tell a null list from an empty one.
    args.employee_ids = *employee_ids;
    // A missing flag means a regular run: null gives false, and only an explicit true gives an
    // off-cycle run.
    args.off_cycle = off_cycle->value_or(false);
    return payroll::create_pay_run(db, args);
}

Result<std::vector<models::PayRunSummary>> get_pay_runs(db::Database& db,
                                                        lib::Arg<"filter", models::PayRunFilter> filter) {
    return repo::find_pay_runs(db, *filter);
}

// Both reads use the repository directly; the commands that change a run go through the payroll
// service.
Result<PayRun> get_pay_run(db::Database& db, lib::Arg<"id", std::int64_t> id) { return repo::load_pay_run(db, *id); }

Status approve_pay_run(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return payroll::approve_pay_run(db, *id);
}

// The run's state is not looked at here, so whether it may be processed is decided in the service,
// as for approval.
Status process_pay_run(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return payroll::process_pay_run(db, *id);
}

// A processed run's refusal is the one plain sentence of these commands.
std::expected<void, std::string> delete_pay_run(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    // The result is kept in a local because its error is inspected before the reply is chosen, and
    // the reference taken below points into it.
    auto removed = payroll::delete_pay_run(db, *id);
    if (removed) return {};
    const AppError& e = removed.error();
    // Both the kind and the exact text must match. Another business rule, or the same text under
    // another kind, falls through to the formatted reply. Comparing with the service's own
    // constant keeps the two in step if the wording changes.
    if (e.kind() == AppError::Kind::BusinessRule && e.message() == payroll::kProcessedRunDeleteRefusal)
        return std::unexpected(std::string(payroll::kProcessedRunDeleteRefusal));
    // Any other failure is turned into text by the shared formatter, as this command's error type
    // is a string.
    return std::unexpected(format_app_error(e));
}

}  // namespace

void register_pay_run_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "create_pay_run", &create_pay_run);
    lib::add_command(r, "get_pay_runs", &get_pay_runs);
    lib::add_command(r, "get_pay_run", &get_pay_run);
    lib::add_command(r, "approve_pay_run", &approve_pay_run);
    lib::add_command(r, "process_pay_run", &process_pay_run);
    lib::add_command(r, "delete_pay_run", &delete_pay_run);
}

}  // namespace qv::commands::payroll_detail
