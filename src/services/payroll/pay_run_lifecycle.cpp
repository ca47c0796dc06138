// Editing, approving, processing and deleting pay runs (see pay_runs.hpp).
#include "db/connection.hpp"
#include "repositories/payroll/employee_rows.hpp"
#include "repositories/payroll/pay_run_store.hpp"
#include "repositories/payroll/payroll_item_store.hpp"
#include "repositories/payroll_tax/local_tax_rows.hpp"
#include "services/payroll/pay_run_posting.hpp"
#include "services/payroll/pay_runs.hpp"
#include "services/payroll/paycheck_checks.hpp"
#include "services/payroll/paycheck_settlement.hpp"
#include "services/payroll_tax/paycheck_computation.hpp"
#include "util/money.hpp"

namespace qv::payroll {

namespace {

// What a check pays before deductions, and what comes off it, in cents.
struct PaycheckCents {
    // Whole cents, so that the comparison of the two sides is exact and no floating-point
    // remainder can tip it.
    std::int64_t pays = 0;
    std::int64_t withheld = 0;
};

PaycheckCents paycheck_cents(const models::PayrollItem& p) {
    return {to_cents(p.gross_pay) - to_cents(p.cash_tips) - to_cents(p.shareholder_health) +
                to_cents(p.reimbursements) + to_cents(p.advance_amount),
            to_cents(p.total_deductions) + to_cents(p.garnishment_amount) + to_cents(p.advance_repayment)};
}

// Refuses a paycheck whose deductions exceed its pay: its net was floored at
// 0, so the books would credit withholdings that were never withheld.
Status check_paychecks_cover_deductions(const models::PayRun& run) {
    for (const auto& p : run.items) {
        const auto c = paycheck_cents(p);
        // Equal amounts pass, so a check that nets exactly to zero can be approved. Against 89000
        // paid, 89000 withheld is accepted and 89001 is refused.
        if (c.withheld <= c.pays) continue;
        const std::string name = p.employee_name.value_or("Employee " + std::to_string(p.employee_id));
        return fail(AppError::validation(name + "'s deductions come to more than this check pays (" +
                                         format_cents(c.withheld) + " withheld from " + format_cents(c.pays) +
                                         "). Lower a deduction or the advance repayment on the draft, then "
                                         "approve again."));
    }
    return {};
}

}  // namespace

// The paycheck is computed anew from `input` instead of being adjusted, then written over the
// stored row. Limits are tested at three points: the entered figures before any work, the computed
// paycheck before the first write, and the run's totals at the end.
Result<models::PayrollItem> update_payroll_item(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id,
                                                const models::PayrollInput& input) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::PayrollItem> {
        auto run = repo::load_pay_run(db, pay_run_id);
        if (!run) return fail(run.error());
        if (run->status != models::PayRunStatus::Draft)
            return fail(AppError::business_rule("Can only update payroll items in draft pay runs"));
        if (auto s = check_payroll_input(c, input); !s) return fail(s.error());
        auto e = repo::load_employee(db, employee_id);
        if (!e) return fail(e.error());
        const std::int32_t tax_year = repo::pay_date_year(run->pay_date);
        // The stored pay date isn't validated again here, so one that is too short gives the year
        // "0000" rather than a fragment of a year.
        const std::string year = run->pay_date.size() < 4 ? std::string("0000") : run->pay_date.substr(0, 4);
        const double ytd_gross = repo::ytd_gross_wages_of(db, employee_id, year);
        auto ytd_fica = repo::ytd_fica_wages_of(db, employee_id, year);
        if (!ytd_fica) return fail(ytd_fica.error());

        // A copy, because the wage and off-cycle fields are overwritten with figures from the
        // books. Advances and allocation lines are still read from `input` further down.
        models::PayrollInput in = input;
        in.ytd_gross_wages = ytd_gross;
        in.ytd_fica_wages = *ytd_fica;
        in.off_cycle = run->run_type == "off_cycle";
        auto item = payroll_tax::compute_paycheck(db, *e, in, tax_year, run->pay_date);
        if (!item) return fail(item.error());
        if (auto s = check_computed_paycheck(*item); !s) return fail(s.error());
        item->employee_id = employee_id;
        item->pay_run_id = pay_run_id;

        auto item_id = repo::find_payroll_item_id(db, pay_run_id, employee_id);
        if (!item_id) return fail(item_id.error());
        item->id = *item_id;
        // The old local tax rows must go before settle_paycheck works out the new ones, or the
        // paycheck would keep both sets.
        if (auto s = repo::delete_payroll_item_local_taxes(db, *item_id); !s) return fail(s.error());
        auto local = settle_paycheck(db, *e, *item, ytd_gross, run->pay_date, input.advance_amount,
                                     input.advance_repayment);
        if (!local) return fail(local.error());
        // Stored on every update, unlike in create_pay_run, because the row still holds the
        // previous figures even when there is no local tax or garnishment.
        if (auto s = repo::store_payroll_item(db, pay_run_id, employee_id, *item); !s) return fail(s.error());
        if (auto s = repo::delete_wage_allocations(db, *item_id); !s) return fail(s.error());
        for (const auto& line : input.wage_allocations) {
            // Written as a negated "both above zero", so a NaN also drops the line. A line of 8
            // hours at a base rate of 0 isn't stored.
            if (!(line.hours > 0.0 && line.base_rate > 0.0)) continue;
            if (auto id = repo::insert_wage_allocation(db, *item_id, line); !id) return fail(id.error());
        }
        // The totals can be checked only after they are refreshed from the new paycheck, so this
        // last limit is tested after the writes. A refusal here still undoes them, since it fails
        // the transaction.
        if (auto s = repo::refresh_pay_run_totals(db, pay_run_id); !s) return fail(s.error());
        if (auto s = check_pay_run_totals(c, pay_run_id); !s) return fail(s.error());
        return std::move(*item);
    });
}

Status remove_payroll_item(db::Database& db, std::int64_t pay_run_id, std::int64_t employee_id) {
    return db::with_transaction(db, [&]() -> Status {
        auto run = repo::load_pay_run(db, pay_run_id);
        if (!run) return fail(run.error());
        if (run->status != models::PayRunStatus::Draft)
            return fail(AppError::business_rule("Only a draft pay run's employees can be changed."));
        // The count is tested before the employee is looked for, so a run with one paycheck gives
        // this answer whichever employee id is passed.
        if (run->items.size() <= 1)
            return fail(AppError::validation("A pay run needs at least one employee. Delete the run instead."));
        return repo::delete_payroll_item(db, pay_run_id, employee_id);
    });
}

Status approve_pay_run(db::Database& db, std::int64_t pay_run_id) {
    return db::with_transaction(db, [&]() -> Status {
        auto run = repo::load_pay_run(db, pay_run_id);
        if (!run) return fail(run.error());
        if (run->status != models::PayRunStatus::Draft)
            return fail(AppError::business_rule("Pay run must be in draft status to approve"));
        // One failing paycheck holds back the whole run, which stays a draft so that the paycheck
        // can still be edited; update_payroll_item accepts only drafts.
        if (auto s = check_paychecks_cover_deductions(*run); !s) return s;
        return repo::set_pay_run_status(db, pay_run_id, models::PayRunStatus::Approved);
    });
}

Status process_pay_run(db::Database& db, std::int64_t pay_run_id) {
    return db::with_transaction(db, [&]() -> Status {
        // Only the run's state is read here; post_pay_run loads the paychecks itself once it has
        // completed their rows. A successful read without a value means there is no such run.
        auto state = repo::read_pay_run_state(db, pay_run_id);
        if (!state) return fail(state.error());
        if (!*state) return fail(AppError::not_found("Pay run " + std::to_string(pay_run_id) + " not found"));
        if ((*state)->status != models::PayRunStatus::Approved)
            return fail(AppError::business_rule("Pay run must be approved before processing"));
        // post_pay_run doesn't test the status itself, so the check above is what prevents a
        // second journal entry: a repeated call finds the run processed and stops there.
        return post_pay_run(db, pay_run_id);
    });
}

Status delete_pay_run(db::Database& db, std::int64_t pay_run_id) {
    return db::with_transaction(db, [&]() -> Status {
        auto state = repo::read_pay_run_state(db, pay_run_id);
        if (!state) return fail(state.error());
        if (!*state) return fail(AppError::not_found("Pay run " + std::to_string(pay_run_id) + " not found"));
        if ((*state)->status == models::PayRunStatus::Processed)
            return fail(AppError::business_rule(std::string(kProcessedRunDeleteRefusal)));
        // voids_run_id marks a run that reverses another. It is kept whatever its status, so what
        // remains deletable is an ordinary draft or approved run.
        if ((*state)->status == models::PayRunStatus::Void || (*state)->voids_run_id)
            return fail(AppError::business_rule(
                "A voided pay run stays on record with its reversing entry, so it can't be deleted."));
        return repo::delete_pay_run_row(db, pay_run_id);
    });
}

}  // namespace qv::payroll
