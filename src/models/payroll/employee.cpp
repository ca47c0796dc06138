/*
 * Ties the members of the employee records to their JSON keys, one table per record, so that a
 * member takes part in JSON by its entry here. A plain member with no mark has to be in the input,
 * an optional one may be missing, and `defaulted` leaves the struct's initialiser standing when
 * the key is missing. `money` marks dollar amounts. The tables nest: the update arguments hold a
 * whole Employee, which in turn holds its pay lines, so a change to an inner table changes the
 * outer JSON too.
 */
#include "models/payroll/employee.hpp"

#include "json/record.hpp"

namespace qv::models {

// Either key may be missing, and the two cases stay apart from a stored id. The struct's defaulted
// equality compares both members, absence included: class 3 without an account equals another
// class 3 without one, but not class 3 with account 7.
QV_JSON_RECORD(EmployeePayLine, field("class_id", &Self::class_id), field("account_id", &Self::account_id));

// Entry order is the written key order. A missing `defaulted` key reads as its initialiser, not as
// "unchanged": without `is_active` the record is active, without `overtime_multiplier` it gets
// 1.5. `ssn` is read but `not_written`, which leaves 76 of the 77 keys on output. The two bank
// numbers lack that mark, so their keys are written with whatever the record holds, and keeping
// the numbers in depends on loaded records leaving them absent. `pay_rate` has no default and must
// be sent. `retirement_contribution_value` is not marked as money because its unit follows
// `retirement_contribution_type`, "percent" at first.
QV_JSON_RECORD(Employee,
               field("id", &Self::id),
               field("employee_number", &Self::employee_number),
               field("first_name", &Self::first_name),
               field("last_name", &Self::last_name),
               field("email", &Self::email),
               field("phone", &Self::phone),
               field("address_line1", &Self::address_line1),
               field("address_line2", &Self::address_line2),
               field("city", &Self::city),
               field("state", &Self::state),
               field("postal_code", &Self::postal_code),
               field("country", &Self::country),
               field("hire_date", &Self::hire_date),
               field("termination_date", &Self::termination_date),
               field("employment_type", &Self::employment_type, defaulted),
               field("department", &Self::department),
               field("job_title", &Self::job_title),
               field("pay_type", &Self::pay_type, defaulted),
               field("pay_rate", &Self::pay_rate),
               field("pay_frequency", &Self::pay_frequency, defaulted),
               field("filing_status", &Self::filing_status, defaulted),
               field("multiple_jobs", &Self::multiple_jobs, defaulted),
               field("dependent_credit", &Self::dependent_credit, defaulted | money),
               field("other_income", &Self::other_income, defaulted | money),
               field("deductions", &Self::deductions, defaulted | money),
               field("extra_withholding", &Self::extra_withholding, defaulted | money),
               field("tax_filing_status", &Self::tax_filing_status),
               field("federal_allowances", &Self::federal_allowances, defaulted),
               field("state_allowances", &Self::state_allowances, defaulted),
               field("additional_withholding", &Self::additional_withholding, defaulted | money),
               field("state_filing_status", &Self::state_filing_status),
               field("state_additional_allowances", &Self::state_additional_allowances, defaulted),
               field("state_exemption_amount", &Self::state_exemption_amount, defaulted | money),
               field("state_withholding_rate", &Self::state_withholding_rate),
               field("state_withholding_exempt", &Self::state_withholding_exempt, defaulted),
               field("state_rate_table", &Self::state_rate_table),
               field("state_extra_withholding", &Self::state_extra_withholding, defaulted | money),
               field("state_reduced_withholding", &Self::state_reduced_withholding, defaulted | money),
               field("bank_name", &Self::bank_name),
               field("bank_routing_number", &Self::bank_routing_number),
               field("bank_account_number", &Self::bank_account_number),
               field("bank_account_last_four", &Self::bank_account_last_four),
               field("bank_account_type", &Self::bank_account_type),
               field("ssn_last_four", &Self::ssn_last_four),
               field("ssn", &Self::ssn, not_written),
               field("is_shareholder_owner", &Self::is_shareholder_owner, defaulted),
               field("shareholder_health_insurance", &Self::shareholder_health_insurance, defaulted | money),
               field("fica_exempt", &Self::fica_exempt, defaulted),
               field("futa_exempt", &Self::futa_exempt, defaulted),
               field("suta_exempt", &Self::suta_exempt, defaulted),
               field("retirement_plan_type", &Self::retirement_plan_type, defaulted),
               field("retirement_contribution_type", &Self::retirement_contribution_type, defaulted),
               field("retirement_contribution_value", &Self::retirement_contribution_value, defaulted),
               field("employer_match_percent", &Self::employer_match_percent, defaulted),
               field("employer_match_limit", &Self::employer_match_limit, defaulted | money),
               field("health_insurance_premium", &Self::health_insurance_premium, defaulted | money),
               field("health_insurance_pretax", &Self::health_insurance_pretax, defaulted),
               field("dental_insurance_premium", &Self::dental_insurance_premium, defaulted | money),
               field("vision_insurance_premium", &Self::vision_insurance_premium, defaulted | money),
               field("hsa_contribution", &Self::hsa_contribution, defaulted | money),
               field("overtime_multiplier", &Self::overtime_multiplier, defaulted),
               field("double_time_multiplier", &Self::double_time_multiplier, defaulted),
               field("overtime_rule", &Self::overtime_rule, defaulted),
               field("pto_accrual_rate", &Self::pto_accrual_rate, defaulted),
               field("pto_accrual_period", &Self::pto_accrual_period, defaulted),
               field("pto_balance", &Self::pto_balance, defaulted),
               field("pto_max_accrual", &Self::pto_max_accrual, defaulted),
               field("sick_balance", &Self::sick_balance, defaulted),
               field("work_state", &Self::work_state),
               field("is_international", &Self::is_international, defaulted),
               field("work_country", &Self::work_country, defaulted),
               field("class_id", &Self::class_id),
               field("wage_account_id", &Self::wage_account_id),
               field("pay_lines", &Self::pay_lines, defaulted),
               field("is_active", &Self::is_active, defaulted),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at));

QV_JSON_RECORD(EmployeeSummary, field("id", &Self::id), field("employee_number", &Self::employee_number),
               field("full_name", &Self::full_name), field("email", &Self::email),
               field("department", &Self::department), field("job_title", &Self::job_title),
               field("pay_type", &Self::pay_type), field("pay_rate", &Self::pay_rate),
               field("is_active", &Self::is_active), field("pay_frequency", &Self::pay_frequency),
               field("employment_type", &Self::employment_type),
               field("termination_date", &Self::termination_date));

// Every member is optional, so an empty object is a valid filter. `is_active` therefore has three
// states: true, false, and absent for employees of both kinds.
QV_JSON_RECORD(EmployeeFilter, field("search", &Self::search), field("department", &Self::department),
               field("is_active", &Self::is_active), field("page", &Self::page),
               field("per_page", &Self::per_page));

// A missing filter and a filter with nothing set are different values but ask for the same list,
// one without conditions.
QV_JSON_RECORD(EmployeeListArgs, field("filter", &Self::filter));

// `employee` is required and goes through the Employee table, so this is a way in for `ssn` and
// the bank numbers. `expected_row_version` stands beside the employee because the Employee table
// has no entry for the version; it may be left out, as for a new employee, which has no earlier
// version to name.
QV_JSON_RECORD(EmployeeArgs, field("employee", &Self::employee),
               field("expected_row_version", &Self::expected_row_version));

// Carries the last four digits of the account and no full bank number, so the list can be shown
// without the input-only values. An absent `prenote_date` means that no prenote file has held the
// employee.
QV_JSON_RECORD(DirectDepositEmployee, field("employee_id", &Self::employee_id),
               field("employee_name", &Self::employee_name), field("account_type", &Self::account_type),
               field("account_last_four", &Self::account_last_four), field("prenote_date", &Self::prenote_date));

}  // namespace qv::models
