// create_pay_run (see pay_runs.hpp).
#include <algorithm>
#include <set>

#include "db/connection.hpp"
#include "repositories/payroll/employee_rows.hpp"
#include "repositories/payroll/pay_run_store.hpp"
#include "repositories/payroll/payroll_item_store.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/payroll/pay_runs.hpp"
#include "services/payroll/payroll_figures.hpp"
#include "services/payroll/overtime_service.hpp"
#include "services/payroll/paycheck_settlement.hpp"
#include "services/payroll_tax/paycheck_computation.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "models/payroll/pay_run.hpp"
#include "util/dates.hpp"

namespace qv::payroll {

namespace {

// The length and fifth-byte test first (its wording kept for "2026-1-15" and
// "2026/01/15"), then a real day: "2026-13-99" must never reach the books,
// where a pay date compared as text could slip past the closed-period guard.
Status check_run_date(std::string_view text, std::string_view label) {
    // The length is tested first, so text[4] is never read past the end. A ten-byte text such as
    // "26-01-2026" gets by the length test and fails on its fifth byte, "1".
    if (text.size() < 10 || text[4] != '-')
        return fail(AppError::validation(std::string(label) + " must be in YYYY-MM-DD format"));
    return parse_calendar_date_field(text, label);
}

// An empty termination date counts as none. Callers dereference termination_date only after this
// has returned true. It doesn't say whether the date has passed; each caller compares it with the
// period start.
bool has_left(const models::Employee& e) { return e.termination_date && !e.termination_date->empty(); }

std::string employee_full_name(const models::Employee& e) { return e.first_name + " " + e.last_name; }

// Shared by two refusals in chosen_employees: an id that can't be loaded, and an employee whose
// status keeps them off the run.
std::string inactive_employee_text(std::int64_t id) {
    return "Employee " + std::to_string(id) + ": isn't an active employee, so they can't be paid on a run.";
}

// Used only for employees chosen by id. every_active_employee passes over contractors without a
// word, so a run for everyone isn't blocked by them.
std::string contractor_text(const models::Employee& e) {
    return employee_full_name(e) +
           " is set up as a contractor. Contractors aren't paid through payroll — no withholding and no W-2. Pay "
           "them as a vendor, and their payments go on a 1099-NEC.";
}

// The query supplies ids. Each employee is then loaded in full, and that loaded record is what the
// filters test and what later reaches compute_paycheck. One failed load fails the whole selection,
// so nobody drops off a run unnoticed.
Result<std::vector<models::Employee>> every_active_employee(db::Database& db, const std::string& period_start) {
    models::EmployeeFilter filter;
    filter.is_active = true;
    auto listed = repo::query_employees(db, filter);
    if (!listed) return fail(listed.error());
    // Two empty results are told apart: nobody is active at all (here), or some are active but the
    // filters below removed every one of them.
    if (listed->empty()) return fail(AppError::validation("No active employees found"));
    std::vector<models::Employee> out;
    for (const auto& row : *listed) {
        auto e = repo::load_employee(db, row.id);
        if (!e) return fail(e.error());
        if (e->employment_type == models::EmploymentType::Contractor) continue;
        // YYYY-MM-DD dates sort as text in calendar order, so a plain string comparison works. An
        // employee who left on 2026-01-10 is kept for a period starting 2026-01-10 or earlier and
        // dropped for one starting 2026-01-11, because days worked inside the period are still
        // owed.
        if (has_left(*e) && *e->termination_date < period_start) continue;
        out.push_back(std::move(*e));
    }
    if (out.empty())
        return fail(AppError::validation(
            "No one to pay: every active employee is set up as a contractor or has left."));
    return out;
}

// An id the caller named is never silently left out: an employee who can't be paid ends the
// selection with a refusal that says why. Only repeated ids are skipped.
Result<std::vector<models::Employee>> chosen_employees(db::Database& db, const std::vector<std::int64_t>& ids,
                                                       const std::string& period_start, bool off_cycle) {
    std::vector<models::Employee> out;
    std::set<std::int64_t> seen;
    for (const auto id : ids) {
        // insert reports false in `second` for an id already seen, so {7, 3, 7} yields employees 7
        // and 3 with one paycheck each.
        if (!seen.insert(id).second) continue;
        auto e = repo::load_employee(db, id);
        if (!e) return fail(AppError::validation(inactive_employee_text(id)));
        if (e->employment_type == models::EmploymentType::Contractor)
            return fail(AppError::validation(contractor_text(*e)));
        const bool left = has_left(*e);
        // An active employee passes on either kind of run. An inactive one passes only on an
        // off-cycle run and only with a termination date, so an inactive employee without a date
        // is refused on both.
        if (!(e->is_active || (off_cycle && left))) return fail(AppError::validation(inactive_employee_text(id)));
        // On a regular run only active employees get this far, so this catches a record still
        // marked active whose last day is before the period. An off-cycle run lets the same person
        // through, which is how final pay can reach them.
        if (left && *e->termination_date < period_start && !off_cycle)
            return fail(AppError::validation(employee_full_name(*e) + " left on " + *e->termination_date +
                                             ", before this pay period. Pay anything still owed on an off-cycle "
                                             "run."));
        out.push_back(std::move(*e));
    }
    // Reached only with an empty id list: the first id of any other list is either added or
    // returns a refusal.
    if (out.empty()) return fail(AppError::validation("Choose at least one employee to pay."));
    return out;
}

// The year's guards: no run dated before the latest processed one, none on
// or before the prior-payroll balances. A failing query fails the creation.
Status check_run_order(db::Database& db, const std::string& pay_date, std::string_view year) {
    // The read gives an optional inside a Result, hence two tests: a failed query stops the
    // creation, while an absent date means there is no processed run to be ordered against.
    auto latest = repo::latest_processed_pay_date(db, year);
    if (!latest) return fail(latest.error());
    // The same day is allowed. With a latest run of 2026-03-15, a new pay date of 2026-03-15
    // passes and 2026-03-14 is refused.
    if (*latest && pay_date < **latest)
        return fail(AppError::validation(
            "Pay runs must be entered in chronological order: a processed run dated " + **latest +
            " already exists this year. To back-enter earlier payroll (e.g. history from a previous system), enter "
            "it oldest-first before processing later runs."));
    auto as_of = repo::latest_prior_payroll_as_of(db, year);
    if (!as_of) return fail(as_of.error());
    // Stricter than the test above, since the balances already include wages of their own last
    // day. Balances through 2026-03-31 refuse a pay date of 2026-03-31; 2026-04-01 is the first
    // one accepted.
    if (*as_of && !(pay_date > **as_of))
        return fail(AppError::validation("Prior-payroll opening balances cover wages through " + **as_of +
                                         ". New pay runs must be dated after that date, or year-to-date wages would "
                                         "be double-counted."));
    return {};
}

// A regular run pays each employee for its period once: a period sharing a
// day with a processed regular run of the same employee is refused in words
// (extra pay for paid time goes on an off-cycle run).
Status check_period_unpaid(db::Database& db, const std::vector<models::Employee>& employees,
                           const models::CreatePayRunArgs& args) {
    if (args.off_cycle) return {};
    // Stops at the first employee with a clash. The list is already sorted by name when this is
    // called, so the message names the first one in that order, and one clash refuses the run for
    // everybody on it.
    for (const auto& e : employees) {
        auto paid = repo::processed_run_paying(db, e.id.value_or(0), args.pay_period_start, args.pay_period_end);
        if (!paid) return fail(paid.error());
        if (!*paid) continue;
        const auto& p = **paid;
        return fail(AppError::validation(
            e.first_name + " " + e.last_name + " was already paid for " + dates::display_date(p.period_start) +
            " to " + dates::display_date(p.period_end) + " on the processed " + models::pay_run_name(p.pay_date) +
            ", which shares days with " + dates::display_date(args.pay_period_start) + " to " +
            dates::display_date(args.pay_period_end) + ". Choose a period after " + dates::display_date(p.period_end) +
            ", leave that employee off this run, or make an off-cycle run for extra pay."));
    }
    return {};
}

// The hours a new paycheck starts with. Off cycle: none. Salaried: the
// period's usual hours (the pay does not depend on them). Hourly: the hours of
// the employee's time entries in the pay period split by their overtime rule;
// without entries, a full-time employee's usual full-time hours for the
// period, and anyone else none, for the hours step to ask for. A part-timer is
// never given an assumed full-time period.
Result<models::HoursSplit> opening_hours(db::Database& db, const models::Employee& e,
                                         const models::CreatePayRunArgs& args) {
    if (args.off_cycle) return models::HoursSplit{};
    models::HoursSplit usual;
    // Worked out before the pay type is looked at because two cases return it: salaried employees,
    // and full-time hourly employees without time entries.
    usual.regular = default_regular_hours(e.pay_frequency, false);
    if (e.pay_type != models::PayType::Hourly) return usual;
    auto tracked = tracked_hours_in_period(db, e, args.pay_period_start, args.pay_period_end);
    if (!tracked) return fail(tracked.error());
    // Tracked time wins even when it is far below the usual hours: a full-timer with 12 tracked
    // hours starts with 12. The usual hours stand in only when nothing was tracked.
    if (*tracked) return (*tracked)->split;
    return e.employment_type == models::EmploymentType::FullTime ? usual : models::HoursSplit{};
}

}  // namespace

// The date checks come before everything else because the later steps rely on them: the guards
// compare dates as text and the year is cut from the first four bytes.
Result<models::PayRun> create_pay_run(db::Database& db, const models::CreatePayRunArgs& args) {
    if (auto s = check_run_date(args.pay_date, "Pay date"); !s) return fail(s.error());
    if (auto s = check_run_date(args.pay_period_start, "Pay period start"); !s) return fail(s.error());
    if (auto s = check_run_date(args.pay_period_end, "Pay period end"); !s) return fail(s.error());
    if (auto s = require_dates_in_order(args.pay_period_start, args.pay_period_end, "The pay period"); !s)
        return fail(s.error());

    // A failure returned anywhere in this block undoes all of it. If the fifth paycheck can't be
    // computed, the run row and the four paychecks already inserted go too.
    return db::with_transaction(db, [&]() -> Result<models::PayRun> {
        models::PayRun run;
        run.pay_run_number = ledger::new_entry_number("PR-");
        run.pay_period_start = args.pay_period_start;
        run.pay_period_end = args.pay_period_end;
        run.pay_date = args.pay_date;
        run.run_type = args.off_cycle ? "off_cycle" : "regular";
        // The pay date decides the tax year, not the period. A period from 2025-12-21 to
        // 2026-01-03 paid on 2026-01-09 uses 2026 and its year-to-date wages.
        const std::int32_t tax_year = repo::pay_date_year(args.pay_date);
        const std::string year = args.pay_date.substr(0, 4);

        auto employees = args.employee_ids
                             ? chosen_employees(db, *args.employee_ids, args.pay_period_start, args.off_cycle)
                             : every_active_employee(db, args.pay_period_start);
        if (!employees) return fail(employees.error());
        // This order carries through to the inserted paychecks and run.items. The sort is stable,
        // so employees with the same full name keep the order in which they were selected.
        std::stable_sort(employees->begin(), employees->end(), [](const auto& a, const auto& b) {
            if (a.last_name != b.last_name) return a.last_name < b.last_name;
            return a.first_name < b.first_name;
        });
        if (auto s = check_run_order(db, args.pay_date, year); !s) return fail(s.error());
        if (auto s = check_period_unpaid(db, *employees, args); !s) return fail(s.error());

        // The run row goes in before its paychecks because each of them is stored under the run's
        // id. Its totals aren't known yet and are written by update_pay_run_totals after the loop.
        auto run_id = repo::insert_pay_run_row(db, run);
        if (!run_id) return fail(run_id.error());
        run.id = *run_id;

        double gross = 0.0, deductions = 0.0, net = 0.0, employer = 0.0;
        for (const auto& e : *employees) {
            const std::int64_t employee_id = e.id.value_or(0);
            const double ytd_gross = repo::ytd_gross_wages_of(db, employee_id, year);
            auto ytd_fica = repo::ytd_fica_wages_of(db, employee_id, year);
            if (!ytd_fica) return fail(ytd_fica.error());
            models::PayrollInput input;
            auto hours = opening_hours(db, e, args);
            if (!hours) return fail(hours.error());
            input.regular_hours = hours->regular;
            input.overtime_hours = hours->overtime;
            input.double_time_hours = hours->double_time;
            input.ytd_gross_wages = ytd_gross;
            input.ytd_fica_wages = *ytd_fica;
            input.off_cycle = args.off_cycle;
            auto item = payroll_tax::compute_paycheck(db, e, input, tax_year, args.pay_date);
            if (!item) return fail(item.error());
            item->employee_id = employee_id;
            // Stored before it is settled, so that settle_paycheck receives a paycheck which
            // already has its own id and its run's id.
            auto item_id = repo::insert_payroll_item(db, *run_id, *item);
            if (!item_id) return fail(item_id.error());
            item->id = *item_id;
            item->pay_run_id = *run_id;
            // The two zeros are the advance and its repayment. A new draft has neither;
            // update_payroll_item passes the entered amounts in the same places.
            auto local = settle_paycheck(db, e, *item, ytd_gross, args.pay_date, 0.0, 0.0);
            if (!local) return fail(local.error());
            // The row inserted above predates settling, so it is stored again when local tax or a
            // garnishment came off the employee's pay. Local tax paid only by the employer doesn't
            // cause a second write; it counts in the employer total below.
            if (local->employee_withheld > 0.0 || item->garnishment_amount > 0.0)
                if (auto s = repo::store_payroll_item(db, *run_id, employee_id, *item); !s) return fail(s.error());
            // The sums are taken after settling, so they include what it changed, and before the
            // paycheck is moved into run.items, after which its fields must not be read.
            gross += item->gross_pay;
            deductions += item->total_deductions;
            net += item->net_pay;
            // The employer's side only, none of it taken from the employee. Local 5.00, social
            // security 62.00, Medicare 14.50, FUTA 6.00 and SUTA 27.00 add 114.50.
            employer += local->employer_paid + item->employer_social_security + item->employer_medicare +
                        item->employer_futa + item->employer_suta;
            run.items.push_back(std::move(*item));
        }
        // Each total rounded once, so 500 paychecks show 1234567.89.
        run.total_gross_pay = round_cents(gross);
        run.total_deductions = round_cents(deductions);
        run.total_net_pay = round_cents(net);
        run.total_employer_taxes = round_cents(employer);
        models::fill_pay_run_cost(run);
        if (auto s = repo::update_pay_run_totals(db, run); !s) return fail(s.error());
        return run;
    });
}

}  // namespace qv::payroll
