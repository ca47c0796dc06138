// The certified-payroll figures of public-works projects: per employee the
// hours of each wage allocation of processed paychecks with its base rate and
// fringe rates, each fringe split by whether it went to a plan or was paid in
// cash. Hours, rates per hour and dollars; no figure is rounded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One wage allocation, as stored with its paycheck.
struct PrevailingWageLine {
    std::optional<std::int64_t> project_id;  // none: "Unassigned"
    std::string project_name;
    std::optional<std::string> work_state;
    double hours = 0.0;
    double base_rate = 0.0;  // the allocation's base rate, else its rate
    double base_pay = 0.0;   // hours x base rate
    double health_welfare_rate = 0.0;
    bool health_welfare_to_plan = true;  // false only when stored as cash (exactly 1)
    double pension_rate = 0.0;
    bool pension_to_plan = true;
    double training_rate = 0.0;
    bool training_to_plan = true;
    double other_fringe_rate = 0.0;
    bool other_fringe_to_plan = true;
    double total_package_rate = 0.0;  // base rate + the four fringe rates
    double total_amount = 0.0;        // hours x total package rate
};
QV_JSON_RECORD_DECLARE(PrevailingWageLine);

// The thirteen sums of an employee or of the whole report.
struct PrevailingWageTotals {
    double total_hours = 0.0;
    double total_base_pay = 0.0;
    double health_welfare_to_plan = 0.0;
    double health_welfare_as_cash = 0.0;
    double pension_to_plan = 0.0;
    double pension_as_cash = 0.0;
    double training_to_plan = 0.0;
    double training_as_cash = 0.0;
    double other_fringe_to_plan = 0.0;
    double other_fringe_as_cash = 0.0;
    double total_fringe_to_plan = 0.0;  // the four fringes paid to plans
    double total_fringe_as_cash = 0.0;  // the four fringes paid as cash
    double total_package = 0.0;         // fringe to plan + base pay + fringe as cash
};
QV_JSON_RECORD_DECLARE(PrevailingWageTotals);

// One employee: its sums are written flat between the name and the lines.
struct PrevailingWageEmployee : PrevailingWageTotals {
    std::int64_t employee_id = 0;
    std::string employee_name;  // first name, space, last name
    std::vector<PrevailingWageLine> projects;  // one per allocation, in query order
};
QV_JSON_RECORD_DECLARE(PrevailingWageEmployee);

// JSON {start_date, end_date, employees, totals}.
struct PrevailingWageReport {
    std::string start_date;  // as requested
    std::string end_date;    // as requested
    std::vector<PrevailingWageEmployee> employees;  // by name, then id
    PrevailingWageTotals totals;  // sums over the employees
};
QV_JSON_RECORD_DECLARE(PrevailingWageReport);

}  // namespace qv::models
