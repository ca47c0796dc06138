// Workers' compensation: the report of processed payroll by class with its
// premium, and the argument record that assigns an employee's class. The
// class record itself (WorkersCompClass) lives with the payroll tax settings.
// Amounts are dollars; rates are dollars per 100 dollars of payroll.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// set_employee_workers_comp_class: no class (absent or null) clears it.
struct EmployeeClassArgs {
    std::int64_t employee_id = 0;         // required
    std::optional<std::int64_t> class_id;
};
QV_JSON_RECORD_DECLARE(EmployeeClassArgs);

// One class with payroll in the period; the line of employees without a
// class has no id, code or description and rate 0.
struct WorkersCompReportLine {
    std::optional<std::int64_t> class_id;
    std::optional<std::string> code;
    std::optional<std::string> description;
    double rate_per_100 = 0.0;
    std::int64_t employee_count = 0;  // distinct employees paid
    double gross_wages = 0.0;
    double overtime_premium = 0.0;    // taken out of reportable payroll; 0 when included
    double tips = 0.0;
    double reportable_payroll = 0.0;  // gross - overtime premium - tips
    double premium = 0.0;             // reportable / 100 x rate
};
QV_JSON_RECORD_DECLARE(WorkersCompReportLine);

struct WorkersCompReport {
    std::string start_date;  // as requested
    std::string end_date;    // as requested
    bool include_overtime_premium = false;
    std::vector<WorkersCompReportLine> lines;  // by code, the line without a class last
    double total_reportable = 0.0;
    double total_premium = 0.0;
};
QV_JSON_RECORD_DECLARE(WorkersCompReport);

}  // namespace qv::models
