// The inputs and figures of one paycheck, and the pay run that holds the
// paychecks. Amounts are dollars; rates per hour are dollars per hour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One block of hours of a paycheck (prevailing-wage work on a project). A
// fringe rate "as cash" is paid to the employee and taxed as wages; the other
// fringe rates are paid to a plan by the employer.
struct WageAllocationInput {
    std::optional<std::int64_t> project_id;
    std::optional<std::string> description;
    std::optional<std::string> work_state;
    double hours = 0.0;
    double base_rate = 0.0;
    double health_welfare_rate = 0.0;
    bool health_welfare_as_cash = false;
    double pension_rate = 0.0;
    bool pension_as_cash = false;
    double training_rate = 0.0;
    bool training_as_cash = false;
    double other_fringe_rate = 0.0;
    bool other_fringe_as_cash = false;
};
// Read only: `hours` and `base_rate` required, the fringe rates and flags
// default to 0 / false when missing (null is refused), the first three none.
QV_JSON_RECORD_DECLARE(WageAllocationInput);

// The inputs of one paycheck (18 fields). `ytd_fica_wages` are the
// employee's FICA wages of the calendar year before this paycheck.
struct PayrollInput {
    double regular_hours = 0.0;
    double overtime_hours = 0.0;
    double double_time_hours = 0.0;
    double bonus = 0.0;
    double commission = 0.0;
    double tips = 0.0;
    double cash_tips = 0.0;
    double reimbursements = 0.0;
    double advance_amount = 0.0;
    double advance_repayment = 0.0;
    double ytd_gross_wages = 0.0;
    double ytd_fica_wages = 0.0;
    double vacation_hours = 0.0;
    double sick_hours = 0.0;
    std::vector<WageAllocationInput> wage_allocations;
    std::optional<std::string> work_state;  // this paycheck's work state, over the employee's
    bool supplemental_flat = false;         // bonus and commission withheld at the flat 22 %
    bool off_cycle = false;
};
// Read only (the pay-run editor's row): `regular_hours`, `overtime_hours`,
// `bonus`, `commission`, `reimbursements` and `ytd_gross_wages` required;
// every other number defaults to 0, the list to empty, the flags to false.
// In the array form `work_state` (position 15) must be there.
QV_JSON_RECORD_DECLARE(PayrollInput);

// One paycheck (a `payroll_items` row), fields in the stored record order.
struct PayrollItem {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> pay_run_id;
    std::int64_t employee_id = 0;
    double regular_hours = 0.0;
    double overtime_hours = 0.0;
    double regular_pay = 0.0;
    double overtime_pay = 0.0;
    double gross_pay = 0.0;
    double federal_tax = 0.0;
    double state_tax = 0.0;
    double social_security = 0.0;
    double medicare = 0.0;
    double other_deductions = 0.0;
    double total_deductions = 0.0;
    double net_pay = 0.0;
    double employer_social_security = 0.0;
    double employer_medicare = 0.0;
    double employer_futa = 0.0;
    double employer_suta = 0.0;
    std::optional<std::string> employee_name;
    double retirement_employee = 0.0;
    double retirement_employer = 0.0;
    double health_insurance = 0.0;
    double dental_insurance = 0.0;
    double vision_insurance = 0.0;
    double hsa_contribution = 0.0;
    double double_time_hours = 0.0;
    double double_time_pay = 0.0;
    double vacation_hours = 0.0;
    double vacation_pay = 0.0;
    double sick_hours = 0.0;
    double sick_pay = 0.0;
    std::optional<std::string> work_state;
    double bonus_pay = 0.0;
    double commission_pay = 0.0;
    double tips = 0.0;
    double cash_tips = 0.0;
    double reimbursements = 0.0;
    double advance_amount = 0.0;
    double advance_repayment = 0.0;
    double garnishment_amount = 0.0;
    double employer_fringe_cost = 0.0;
    double ss_taxable_wages = 0.0;
    double medicare_taxable_wages = 0.0;
    double shareholder_health = 0.0;
    bool supplemental_flat = false;
    std::optional<std::int64_t> class_id;
    std::optional<std::string> check_number;
    std::optional<std::int64_t> check_bank_account_id;
    std::optional<std::int64_t> direct_deposit_file_id;
    std::optional<std::string> created_at;
};
// Written in field order (51 keys, `id` null before it is stored); the value
// tree (json::build) carries the same keys in byte order. Not read.
QV_JSON_RECORD_DECLARE(PayrollItem);

// "draft", "approved", "processed", "void".
enum class PayRunStatus { Draft, Approved, Processed, Void };
QV_JSON_ENUM_DECLARE(PayRunStatus);

// The stored text of a status; reading maps every text other than
// "approved", "processed" and "void" (exact case) to Draft.
const char* pay_run_status_text(PayRunStatus status);
PayRunStatus pay_run_status_from_text(std::string_view text);

// One pay run with its paychecks.
struct PayRun {
    std::optional<std::int64_t> id;
    std::string pay_run_number;
    std::string pay_period_start;
    std::string pay_period_end;
    std::string pay_date;
    PayRunStatus status = PayRunStatus::Draft;
    double total_gross_pay = 0.0;
    double total_deductions = 0.0;
    double total_net_pay = 0.0;
    double total_employer_taxes = 0.0;
    std::optional<std::int64_t> journal_entry_id;
    std::optional<std::string> approved_at;
    std::optional<std::string> approved_by;
    std::optional<std::string> processed_at;
    std::string run_type = "regular";
    std::optional<std::int64_t> posting_version;
    std::optional<std::string> voided_at;
    std::optional<std::string> void_reason;
    std::optional<std::int64_t> voids_run_id;
    std::vector<PayrollItem> items;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // Computed by fill_pay_run_cost, never stored.
    double total_employer_contributions = 0.0;
    double total_cost = 0.0;
};
// Written in field order, `status` lower case, `items` as PayrollItem. Not read.
QV_JSON_RECORD_DECLARE(PayRun);

// What the employer pays into plans for one paycheck: the retirement match
// and the prevailing-wage fringes paid to plans (the amount the run's journal
// entry books as employer benefits).
double employer_contributions_of(const PayrollItem& p);

// The run's cost to the company, the one figure every screen shows: its
// employer contributions (the paychecks' employer_contributions_of, summed
// and rounded once) and total_cost = gross pay + employer taxes (employer-paid
// local taxes included) + those contributions, in cents.
void fill_pay_run_cost(PayRun& run);

}  // namespace qv::models
