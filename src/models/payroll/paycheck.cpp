/*
 * Turns pay runs and their paychecks into JSON, converts the run status to and from its stored
 * text, and works out what a run costs the company. The cost is derived from the paychecks and
 * totals already in the run, so those have to be in place before fill_pay_run_cost is called, and
 * that call has to come before the run is written. The status words appear in the JSON table and
 * in both text functions, and all three have to agree.
 */
#include "models/payroll/paycheck.hpp"

#include "util/money.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_ENUM(PayRunStatus, {Self::Draft, "draft"}, {Self::Approved, "approved"}, {Self::Processed, "processed"},
             {Self::Void, "void"});

// Returns string literals, so the pointer stays valid for the whole program and the caller must
// not free it.
const char* pay_run_status_text(PayRunStatus status) {
    switch (status) {
        case PayRunStatus::Approved: return "approved";
        case PayRunStatus::Processed: return "processed";
        case PayRunStatus::Void: return "void";
        // Draft leaves the switch to share the final return, which also catches a value outside
        // the enum. With no default label, a compiler that checks enum switches can point out a
        // status added later.
        case PayRunStatus::Draft: break;
    }
    return "draft";
}

// Undoes pay_run_status_text for all four statuses. Matching is exact, so "Void", "void " and an
// empty text all become Draft without an error; a new status needs a line here or its stored runs
// read back as drafts.
PayRunStatus pay_run_status_from_text(std::string_view text) {
    if (text == "approved") return PayRunStatus::Approved;
    if (text == "processed") return PayRunStatus::Processed;
    if (text == "void") return PayRunStatus::Void;
    return PayRunStatus::Draft;
}

// A new paycheck member reaches the JSON only through an entry here, placed as in the struct to
// keep the key order. Hours, ids and flags carry no money mark; pay, taxes, deductions and taxable
// wages do.
QV_JSON_RECORD(PayrollItem, field("id", &Self::id), field("pay_run_id", &Self::pay_run_id),
               field("employee_id", &Self::employee_id), field("regular_hours", &Self::regular_hours),
               field("overtime_hours", &Self::overtime_hours), field("regular_pay", &Self::regular_pay, money),
               field("overtime_pay", &Self::overtime_pay, money), field("gross_pay", &Self::gross_pay, money),
               field("federal_tax", &Self::federal_tax, money), field("state_tax", &Self::state_tax, money),
               field("social_security", &Self::social_security, money), field("medicare", &Self::medicare, money),
               field("other_deductions", &Self::other_deductions, money),
               field("total_deductions", &Self::total_deductions, money), field("net_pay", &Self::net_pay, money),
               field("employer_social_security", &Self::employer_social_security, money),
               field("employer_medicare", &Self::employer_medicare, money),
               field("employer_futa", &Self::employer_futa, money),
               field("employer_suta", &Self::employer_suta, money), field("employee_name", &Self::employee_name),
               field("retirement_employee", &Self::retirement_employee, money),
               field("retirement_employer", &Self::retirement_employer, money),
               field("health_insurance", &Self::health_insurance, money),
               field("dental_insurance", &Self::dental_insurance, money),
               field("vision_insurance", &Self::vision_insurance, money),
               field("hsa_contribution", &Self::hsa_contribution, money),
               field("double_time_hours", &Self::double_time_hours),
               field("double_time_pay", &Self::double_time_pay, money), field("vacation_hours", &Self::vacation_hours),
               field("vacation_pay", &Self::vacation_pay, money), field("sick_hours", &Self::sick_hours),
               field("sick_pay", &Self::sick_pay, money), field("work_state", &Self::work_state),
               field("bonus_pay", &Self::bonus_pay, money), field("commission_pay", &Self::commission_pay, money),
               field("tips", &Self::tips, money), field("cash_tips", &Self::cash_tips, money),
               field("reimbursements", &Self::reimbursements, money),
               field("advance_amount", &Self::advance_amount, money),
               field("advance_repayment", &Self::advance_repayment, money),
               field("garnishment_amount", &Self::garnishment_amount, money),
               field("employer_fringe_cost", &Self::employer_fringe_cost, money),
               field("ss_taxable_wages", &Self::ss_taxable_wages, money),
               field("medicare_taxable_wages", &Self::medicare_taxable_wages, money),
               field("shareholder_health", &Self::shareholder_health, money),
               field("supplemental_flat", &Self::supplemental_flat), field("class_id", &Self::class_id),
               field("check_number", &Self::check_number),
               field("check_bank_account_id", &Self::check_bank_account_id),
               field("direct_deposit_file_id", &Self::direct_deposit_file_id),
               field("created_at", &Self::created_at));

// The two computed totals are written like stored ones and are 0 until fill_pay_run_cost has run,
// so a run written too early shows no cost. Each entry of `items` goes through the PayrollItem
// table.
QV_JSON_RECORD(PayRun, field("id", &Self::id), field("pay_run_number", &Self::pay_run_number),
               field("pay_period_start", &Self::pay_period_start), field("pay_period_end", &Self::pay_period_end),
               field("pay_date", &Self::pay_date), field("status", &Self::status),
               field("total_gross_pay", &Self::total_gross_pay, money),
               field("total_deductions", &Self::total_deductions, money),
               field("total_net_pay", &Self::total_net_pay, money),
               field("total_employer_taxes", &Self::total_employer_taxes, money),
               field("journal_entry_id", &Self::journal_entry_id), field("approved_at", &Self::approved_at),
               field("approved_by", &Self::approved_by), field("processed_at", &Self::processed_at),
               field("run_type", &Self::run_type), field("posting_version", &Self::posting_version),
               field("voided_at", &Self::voided_at), field("void_reason", &Self::void_reason),
               field("voids_run_id", &Self::voids_run_id), field("items", &Self::items),
               field("created_at", &Self::created_at), field("updated_at", &Self::updated_at),
               field("total_employer_contributions", &Self::total_employer_contributions, money),
               field("total_cost", &Self::total_cost, money));

// Leaves the sum unrounded so that the caller can round once. Employer taxes are not part of it;
// they reach the cost through the run's `total_employer_taxes`.
double employer_contributions_of(const PayrollItem& p) { return p.retirement_employer + p.employer_fringe_cost; }

// Overwrites both results, so a second call with the same data changes nothing. Paychecks of
// 100.10 + 20.00 and 50.25 + 0 give contributions of 170.35; with gross pay of 5000.00 and
// employer taxes of 382.50 the cost is 5552.85. Without items the contributions are 0 and the cost
// is gross pay plus taxes.
void fill_pay_run_cost(PayRun& run) {
    double contributions = 0.0;
    for (const auto& item : run.items) contributions += employer_contributions_of(item);
    // Rounding comes after the loop: three paychecks of 0.004 give 0.01, where rounding each would
    // give 0.
    run.total_employer_contributions = round_cents(contributions);
    // Uses the rounded contributions from the line before, so the cost matches the figure shown
    // beside it. Taxes come from the run's total because the paychecks have no member for
    // employer-paid local taxes.
    run.total_cost = round_cents(run.total_gross_pay + run.total_employer_taxes + run.total_employer_contributions);
}

}  // namespace qv::models
