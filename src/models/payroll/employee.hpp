// The employee record of payroll and the small records around it: pay lines,
// list rows and filter, the sensitive identifiers taken out of an incoming
// record, and the update argument record of the LAN host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/payroll/payroll_enums.hpp"

namespace qv::models {

// A further class and account combination of an employee; an absent account
// means the employee's own wage account.
struct EmployeePayLine {
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> account_id;
    bool operator==(const EmployeePayLine&) const = default;
};
QV_JSON_RECORD_DECLARE(EmployeePayLine);

// One `employees` row (77 fields, in the stored record order). JSON reader:
// `first_name`, `last_name` and `pay_rate` required, optional texts and ids
// absent when missing, every other field defaulted as initialised below.
// JSON writer: 76 keys, never `ssn`. `ssn`, `bank_routing_number` and
// `bank_account_number` travel inward only: a loaded record never has them.
struct Employee {
    std::optional<std::int64_t> id;
    std::optional<std::string> employee_number;
    std::string first_name;
    std::string last_name;
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> address_line1;
    std::optional<std::string> address_line2;
    std::optional<std::string> city;
    std::optional<std::string> state;
    std::optional<std::string> postal_code;
    std::optional<std::string> country;
    std::optional<std::string> hire_date;
    std::optional<std::string> termination_date;
    EmploymentType employment_type = EmploymentType::FullTime;
    std::optional<std::string> department;
    std::optional<std::string> job_title;
    PayType pay_type = PayType::Salary;
    double pay_rate = 0.0;
    PayFrequency pay_frequency = PayFrequency::Biweekly;
    FilingStatus filing_status = FilingStatus::Single;
    bool multiple_jobs = false;
    double dependent_credit = 0.0;
    double other_income = 0.0;
    double deductions = 0.0;
    double extra_withholding = 0.0;
    std::optional<std::string> tax_filing_status;
    std::int32_t federal_allowances = 0;
    std::int32_t state_allowances = 0;
    double additional_withholding = 0.0;
    std::optional<std::string> state_filing_status;
    std::int32_t state_additional_allowances = 0;
    double state_exemption_amount = 0.0;
    std::optional<double> state_withholding_rate;
    bool state_withholding_exempt = false;
    std::optional<std::string> state_rate_table;
    double state_extra_withholding = 0.0;
    double state_reduced_withholding = 0.0;
    std::optional<std::string> bank_name;
    std::optional<std::string> bank_routing_number;  // input only
    std::optional<std::string> bank_account_number;  // input only
    std::optional<std::string> bank_account_last_four;
    std::optional<std::string> bank_account_type;
    std::optional<std::string> ssn_last_four;
    std::optional<std::string> ssn;  // input only, never written
    bool is_shareholder_owner = false;
    double shareholder_health_insurance = 0.0;
    bool fica_exempt = false;
    bool futa_exempt = false;
    bool suta_exempt = false;
    std::string retirement_plan_type = "none";
    std::string retirement_contribution_type = "percent";
    double retirement_contribution_value = 0.0;
    double employer_match_percent = 0.0;
    double employer_match_limit = 0.0;
    double health_insurance_premium = 0.0;
    bool health_insurance_pretax = true;
    double dental_insurance_premium = 0.0;
    double vision_insurance_premium = 0.0;
    double hsa_contribution = 0.0;
    double overtime_multiplier = 1.5;
    double double_time_multiplier = 2.0;
    std::string overtime_rule = "weekly_40";
    double pto_accrual_rate = 0.0;
    std::string pto_accrual_period = "per_pay_period";
    double pto_balance = 0.0;   // vacation hours
    double pto_max_accrual = 0.0;
    double sick_balance = 0.0;  // sick hours
    std::optional<std::string> work_state;
    bool is_international = false;
    std::string work_country = "US";
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> wage_account_id;
    std::vector<EmployeePayLine> pay_lines;
    bool is_active = true;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // The stored edit version, given with a single employee read
    // (get_employee) so that the edit form can send it back as
    // expectedRowVersion; never stored from a record.
    std::optional<std::int64_t> row_version;
    // The service the employee's time is billed as when its project names
    // none (the income account of billed time); defaults to absent.
    std::optional<std::int64_t> service_id;
};
QV_JSON_RECORD_DECLARE(Employee);

// One row of the employee list (12 fields). `pay_frequency` and
// `employment_type` stay texts as stored ("biweekly" / "full_time" for NULL).
struct EmployeeSummary {
    std::int64_t id = 0;
    std::optional<std::string> employee_number;
    std::string full_name;
    std::optional<std::string> email;
    std::optional<std::string> department;
    std::optional<std::string> job_title;
    PayType pay_type = PayType::Salary;
    double pay_rate = 0.0;
    bool is_active = false;
    std::string pay_frequency;
    std::string employment_type;
    std::optional<std::string> termination_date;
};
QV_JSON_RECORD_DECLARE(EmployeeSummary);
using EmployeeListItem = EmployeeSummary;
using EmployeeListEntry = EmployeeSummary;

// The employee list's filter; every field optional. `search` matches first
// name, last name or e-mail containing it (SQLite LIKE); paging only when
// `page` or `per_page` is given.
struct EmployeeFilter {
    std::optional<std::string> search;
    std::optional<std::string> department;
    std::optional<bool> is_active;
    std::optional<std::int32_t> page;
    std::optional<std::int32_t> per_page;
};
QV_JSON_RECORD_DECLARE(EmployeeFilter);

// list_employees on the LAN host; a missing filter means no conditions.
struct EmployeeListArgs {
    std::optional<EmployeeFilter> filter;
};
QV_JSON_RECORD_DECLARE(EmployeeListArgs);

// create_employee / update_employee on the LAN host.
struct EmployeeArgs {
    Employee employee;
    std::optional<std::int64_t> expected_row_version;  // the row_version the client read
};
QV_JSON_RECORD_DECLARE(EmployeeArgs);

// An active employee with both bank numbers stored, payable by direct deposit.
struct DirectDepositEmployee {
    std::int64_t employee_id = 0;
    std::string employee_name;
    std::string account_type;  // "checking" when none is stored
    std::optional<std::string> account_last_four;
    std::optional<std::string> prenote_date;  // latest prenote file that held the employee
};
QV_JSON_RECORD_DECLARE(DirectDepositEmployee);

// The three identifiers taken out of an incoming record: ASCII digits only,
// never empty (absent instead). Not a JSON record: they never travel outward.
struct SensitiveEmployeeFields {
    std::optional<std::string> ssn;
    std::optional<std::string> bank_routing_number;
    std::optional<std::string> bank_account_number;

    bool any() const { return ssn || bank_routing_number || bank_account_number; }
};

}  // namespace qv::models
