// An employee's leaving and returning: the plan of a final paycheck, the
// termination with its optional draft off-cycle run, the rehire, and the move
// of a contractor to the vendors. The services check the dates ("Enter the
// {label} as YYYY-MM-DD.") and run each change in one transaction.
#include <optional>
#include <string>

#include "commands/payroll/register.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll/employment_lifecycle.hpp"
#include "models/payroll/pay_run.hpp"
#include "models/payroll/payroll_requests.hpp"
#include "services/payroll/termination_service.hpp"

namespace qv::commands::payroll_detail {

namespace {

Result<models::FinalPayPlan> plan_final_pay(db::Database& db, lib::Arg<"employeeId", std::int64_t> employee_id,
                                            lib::Arg<"terminationDate", std::string> termination_date) {
    return payroll::plan_final_pay(db, *employee_id, *termination_date);
}

// The draft final run, or null when no final pay date was given.
Result<std::optional<models::PayRun>> terminate_employee(db::Database& db,
                                                         lib::Arg<"request", models::TerminationRequest> request) {
    return payroll::terminate_employee(db, *request);
}

Status rehire_employee(db::Database& db, lib::Arg<"employeeId", std::int64_t> employee_id,
                       lib::Arg<"hireDate", std::string> hire_date) {
    return payroll::rehire_employee(db, *employee_id, *hire_date);
}

// The new vendor's id.
Result<std::int64_t> move_contractor_to_vendors(db::Database& db, lib::Arg<"employeeId", std::int64_t> employee_id) {
    return payroll::move_contractor_to_vendors(db, *employee_id);
}

}  // namespace

void register_employment_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "plan_final_pay", &plan_final_pay);
    lib::add_command(r, "terminate_employee", &terminate_employee);
    lib::add_command(r, "rehire_employee", &rehire_employee);
    lib::add_command(r, "move_contractor_to_vendors", &move_contractor_to_vendors);
}

}  // namespace qv::commands::payroll_detail
