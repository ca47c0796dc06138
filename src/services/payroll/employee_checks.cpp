/*
 * Decides whether an employee record may be stored, running its checks in a fixed order and
 * returning the first refusal. Checks that need only the record come first: names, texts,
 * allowances, dates, e-mail and figures. Those that query the database follow, for a duplicate
 * employee number and for the classes and accounts the record names. The demand for a hire date
 * comes last and applies to new employees alone. The record is taken as const, so nothing in it is
 * corrected along the way.
 */
#include "services/payroll/employee_checks.hpp"

#include <string>
#include <utility>

#include "db/plain_refusals.hpp"
#include "models/payroll/deposit_account_type.hpp"
#include "services/payroll/payroll_figures.hpp"
#include "util/field_checks.hpp"

namespace qv::payroll {

namespace {

// Inclusive: 99 passes. The refusal builds its text from this constant, so the two can't drift
// apart.
constexpr std::int32_t kMaxAllowances = 99;

Status check_employee_dates(const models::Employee& e) {
    if (auto r = check_optional_record_date(e.hire_date, "Hire date"); !r) return r;
    if (auto r = check_optional_record_date(e.termination_date, "Termination date"); !r) return r;
    // The order is compared only when both dates are present, so someone still employed, with no
    // termination date, passes. Each date has been checked on its own by now, so a malformed one
    // is reported under its own label and not as a wrong order.
    if (e.hire_date && e.termination_date)
        return require_dates_in_order(*e.hire_date, *e.termination_date, "The employment");
    return {};
}

Status check_employee_figures(const models::Employee& e) {
    // Each figure is paired with the label its refusal shows, and a new figure needs only a new
    // row. Money, multipliers and accrual figures share this check, which refuses negative values
    // as well as those over the limit. The retirement contribution is listed whatever its type;
    // the percent case is narrowed further down.
    if (auto r = check_payroll_figures({{e.pay_rate, "Pay rate"},
                                        {e.dependent_credit, "Dependent credit"},
                                        {e.other_income, "Other income"},
                                        {e.deductions, "Deductions"},
                                        {e.extra_withholding, "Extra withholding"},
                                        {e.additional_withholding, "Additional withholding"},
                                        {e.state_exemption_amount, "State exemption amount"},
                                        {e.state_extra_withholding, "State extra withholding"},
                                        {e.shareholder_health_insurance, "Shareholder health insurance"},
                                        {e.retirement_contribution_value, "Retirement contribution"},
                                        {e.employer_match_limit, "Employer match limit"},
                                        {e.health_insurance_premium, "Health insurance premium"},
                                        {e.dental_insurance_premium, "Dental insurance premium"},
                                        {e.vision_insurance_premium, "Vision insurance premium"},
                                        {e.hsa_contribution, "HSA contribution"},
                                        {e.overtime_multiplier, "Overtime multiplier"},
                                        {e.double_time_multiplier, "Double-time multiplier"},
                                        {e.pto_accrual_rate, "PTO accrual rate"},
                                        {e.pto_max_accrual, "PTO maximum accrual"}});
        !r)
        return r;
    // A negative reduced withholding is stored as 0 (the certificate's rule).
    if (auto r = check_payroll_limit(e.state_reduced_withholding, "State reduced withholding"); !r) return r;
    // The two balances go through the limit check alone and not through the list above, whose
    // check also refuses negative values.
    if (auto r = check_payroll_limit(e.pto_balance, "Vacation balance"); !r) return r;
    if (auto r = check_payroll_limit(e.sick_balance, "Sick balance"); !r) return r;
    if (auto r = require_percent_range(e.employer_match_percent, "Employer match percent"); !r) return r;
    // The same field holds an amount or a percent depending on the type. With type "percent" a
    // value of 150 is refused here; with another type it is held only to the general limit.
    if (e.retirement_contribution_type == "percent")
        if (auto r = require_percent_range(e.retirement_contribution_value, "Retirement contribution percent"); !r)
            return r;
    return {};
}

Status check_employee_rows(db::Connection& c, const models::Employee& e) {
    // The label tells the user which reference is missing, since classes and accounts are looked
    // up for the employee and again for each pay line.
    if (auto r = db::require_rows(c, {{"classes", e.class_id, "Class"}, {"accounts", e.wage_account_id, "Wage account"}});
        !r)
        return r;
    // One bad line refuses the whole record; an employee without pay lines passes straight
    // through.
    for (const auto& line : e.pay_lines)
        if (auto r = db::require_rows(c, {{"classes", line.class_id, "Pay line class"},
                                          {"accounts", line.account_id, "Pay line account"}});
            !r)
            return r;
    return {};
}

// Every text of the record that is shown, printed or written into a file.
Status check_employee_texts(const models::Employee& e) {
    if (auto r = require_plain_text(e.first_name, kNameMaxChars, "First name"); !r) return r;
    if (auto r = require_plain_text(e.last_name, kNameMaxChars, "Last name"); !r) return r;
    // Optional texts only, held by pointer to avoid copies. A new optional text field of the
    // record has to be added here to be checked.
    for (const auto& [text, label] : {std::pair{&e.employee_number, "Employee number"}, {&e.email, "Email"},
                                      {&e.phone, "Phone"}, {&e.address_line1, "Address line 1"},
                                      {&e.address_line2, "Address line 2"}, {&e.city, "City"}, {&e.state, "State"},
                                      {&e.postal_code, "Postal code"}, {&e.country, "Country"},
                                      {&e.department, "Department"}, {&e.job_title, "Job title"},
                                      {&e.tax_filing_status, "Tax filing status"},
                                      {&e.state_filing_status, "State filing status"},
                                      {&e.state_rate_table, "State rate table"}, {&e.bank_name, "Bank name"},
                                      {&e.bank_account_type, "Bank account type"}, {&e.work_state, "Work state"}})
        if (auto r = require_optional_plain_text(*text, kNameMaxChars, label); !r) return r;
    // Runs after the loop, so the value quoted in the message has already passed the plain-text
    // and length check. The dereference relies on the reader accepting an absent type, so that
    // only a present one can fail.
    if (!models::read_deposit_account_type(e.bank_account_type))
        return fail(AppError::validation("Bank account type must be Checking or Savings (it was \"" +
                                         *e.bank_account_type + "\")"));
    // Kept out of the loop because this field goes through the check for required texts, not the
    // optional one.
    if (auto r = require_plain_text(e.work_country, kNameMaxChars, "Work country"); !r) return r;
    // The state whose withholding a paycheck figures; an employee working
    // abroad may name a province instead.
    if (!e.is_international)
        if (auto r = require_optional_state_code(e.work_state, "Work state"); !r) return r;
    return {};
}

// Withholding allowances are a small count on a certificate: 0 to 99.
Status check_employee_allowances(const models::Employee& e) {
    for (const auto& [count, label] : {std::pair{e.federal_allowances, "Federal allowances"},
                                       {e.state_allowances, "State allowances"},
                                       {e.state_additional_allowances, "State additional allowances"}}) {
        // The label is a plain character pointer, so it is made a std::string before the + can
        // join the texts. A count of -1 stops here, 100 stops at the next test, and 0 to 99 pass.
        if (count < 0) return fail(AppError::validation(std::string(label) + " can't be negative"));
        if (count > kMaxAllowances)
            return fail(AppError::validation(std::string(label) + " can't be more than " +
                                             std::to_string(kMaxAllowances)));
    }
    return {};
}

}  // namespace

Status check_employee_record(db::Connection& c, const models::Employee& e, std::optional<std::int64_t> stored_id) {
    // Both names are tested for blankness before any other text, so a missing name is the first
    // thing reported.
    if (auto r = require_non_empty(e.first_name, "First name"); !r) return r;
    if (auto r = require_non_empty(e.last_name, "Last name"); !r) return r;
    if (auto r = check_employee_texts(e); !r) return r;
    if (auto r = check_employee_allowances(e); !r) return r;
    if (auto r = check_employee_dates(e); !r) return r;
    // Second check of the address: its length and characters were covered with the other texts.
    if (auto r = validate_optional_email(e.email, "Email"); !r) return r;
    if (auto r = check_employee_figures(e); !r) return r;
    // An absent or empty number is not looked up, so any number of employees may go without one.
    if (e.employee_number && !e.employee_number->empty()) {
        // Passing stored_id leaves the employee's own row out of the search: saving employee 7
        // again with its unchanged number is not a duplicate. For a new record nothing is left
        // out.
        auto r = db::require_unused(c, "employees", "employee_number", *e.employee_number, "Employee number", stored_id);
        if (!r) return r;
    }
    if (auto r = check_employee_rows(c, e); !r) return r;
    // A new employee starts on a day: the new-hire report, the first pay
    // period and the year's forms count from it.
    if (!stored_id) return require_non_empty(e.hire_date.value_or(""), "Hire date");
    // Reached only for an employee already stored, so a record without a hire date can still be
    // changed.
    return {};
}

}  // namespace qv::payroll
