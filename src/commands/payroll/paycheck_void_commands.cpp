// Voiding processed payroll from the pay-run screen: one paycheck, or the
// whole run. Both reply null; every rule lives in the void service.
#include <optional>
#include <string>

#include "commands/payroll/register.hpp"
#include "lib/command_binding.hpp"
#include "services/payroll/payroll_void_service.hpp"

namespace qv::commands::payroll_detail {

namespace {

// An absent reason voids with an empty one.
Status void_paycheck(db::Database& db, lib::Arg<"payRunId", std::int64_t> pay_run_id,
                     lib::Arg<"employeeId", std::int64_t> employee_id,
                     lib::Arg<"reason", std::optional<std::string>> reason) {
    auto done = payroll::void_paycheck(db, *pay_run_id, *employee_id, reason->value_or(""));
    if (!done) return fail(done.error());
    return {};
}

Status void_pay_run(db::Database& db, lib::Arg<"id", std::int64_t> id,
                    lib::Arg<"reason", std::optional<std::string>> reason) {
    auto done = payroll::void_pay_run(db, *id, reason->value_or(""));
    if (!done) return fail(done.error());
    return {};
}

}  // namespace

void register_paycheck_void_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "void_paycheck", &void_paycheck);
    lib::add_command(r, "void_pay_run", &void_pay_run);
}

}  // namespace qv::commands::payroll_detail
