// Workers' compensation: the company's class codes, each employee's class and
// the payroll and premium by class of a range of pay dates. The range's dates
// must be real "YYYY-MM-DD" days, as they are compared as text; a range
// starting after its end has no lines.
#include <optional>
#include <vector>

#include "commands/payroll/register.hpp"
#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "lib/command_binding.hpp"
#include "models/payroll/workers_comp.hpp"
#include "models/payroll_tax/payroll_tax_settings.hpp"
#include "services/payroll/workers_comp.hpp"

namespace qv::commands::payroll_detail {

namespace {

// Active or not, by code.
Result<std::vector<models::WorkersCompClass>> get_workers_comp_classes(db::Database& db) {
    return payroll::load_workers_comp_classes(db);
}

// A class without `is_active` is saved active. The class's id.
Result<std::int64_t> save_workers_comp_class(db::Database& db, lib::Arg<"class", models::WorkersCompClass> cls) {
    return payroll::store_workers_comp_class(db, std::move(*cls));
}

// Refused while employees are in the class.
Status delete_workers_comp_class(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return payroll::remove_workers_comp_class(db, *id);
}

// Null when the employee has no class.
Result<std::optional<std::int64_t>> get_employee_workers_comp_class(db::Database& db,
                                                                    lib::Arg<"employeeId", std::int64_t> employee_id) {
    return payroll::load_employee_workers_comp_class(db, *employee_id);
}

// A null or absent class takes the employee out of every class. A missing
// employee or class is named in plain words ("Employee {id} not found",
// "Workers' compensation class {id} not found"), checked in the assignment's
// transaction, rather than answered with the foreign-key failure's text.
Status set_employee_workers_comp_class(db::Database& db, lib::Arg<"employeeId", std::int64_t> employee_id,
                                       lib::Arg<"classId", std::optional<std::int64_t>> class_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (!class_id->has_value()) return payroll::assign_employee_workers_comp_class(db, *employee_id, *class_id);
        if (auto r = db::require_rows(c, {{"employees", *employee_id, "Employee"},
                                          {"workers_comp_classes", *class_id, "Workers' compensation class"}});
            !r)
            return r;
        return payroll::assign_employee_workers_comp_class(db, *employee_id, *class_id);
    });
}

Result<models::WorkersCompReport> get_workers_comp_report(
    db::Database& db, lib::DateArg<"startDate"> start_date, lib::DateArg<"endDate"> end_date,
    lib::Arg<"includeOvertimePremium", bool> include_overtime_premium) {
    return payroll::build_workers_comp_report(db, *start_date, *end_date, *include_overtime_premium);
}

}  // namespace

void register_workers_comp_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_workers_comp_classes", &get_workers_comp_classes);
    lib::add_command(r, "save_workers_comp_class", &save_workers_comp_class);
    lib::add_command(r, "delete_workers_comp_class", &delete_workers_comp_class);
    lib::add_command(r, "get_employee_workers_comp_class", &get_employee_workers_comp_class);
    lib::add_command(r, "set_employee_workers_comp_class", &set_employee_workers_comp_class);
    lib::add_command(r, "get_workers_comp_report", &get_workers_comp_report);
}

}  // namespace qv::commands::payroll_detail
