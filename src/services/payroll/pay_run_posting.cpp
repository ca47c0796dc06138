/*
 * Takes a run from approved to processed. The run's rows are completed first and only then loaded,
 * and that one loaded copy feeds both the journal entry and the time-off records. The entry has to
 * exist before the run can be linked to it, and the status changes last. Each step returns its
 * error at once, leaving the caller's transaction to undo the earlier ones.
 */
#include "services/payroll/pay_run_posting.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "models/ledger/journal_entry.hpp"
#include "repositories/payroll/employee_rows.hpp"
#include "repositories/payroll/pay_run_posting_rows.hpp"
#include "repositories/payroll/pay_run_rows.hpp"
#include "repositories/payroll/pay_run_store.hpp"
#include "services/ledger/posting.hpp"
#include "services/payroll/payroll_journal.hpp"
#include "services/payroll/pto_ledger.hpp"
#include "util/dates.hpp"
#include "models/payroll/pay_run.hpp"

namespace qv::payroll {

namespace {

constexpr std::int64_t kCurrentPostingVersion = 3;

// The vacation hours this paycheck accrues before the cap.
Result<double> pto_accrual_before_cap(db::Database& db, const models::PayRun& run, const models::Employee& e,
                                      const models::PayrollItem& item) {
    // The rate test is negated so that a NaN rate accrues nothing, just like zero or a negative
    // one.
    if (run.run_type == "off_cycle" || !(e.pto_accrual_rate > 0.0)) return 0.0;
    const auto& period = e.pto_accrual_period;
    // Overtime and double-time hours count once each, without their pay multiplier: a rate of 0.05
    // with 80 regular and 5 overtime hours accrues 4.25 hours.
    if (period == "per_hour_worked")
        return e.pto_accrual_rate * (item.regular_hours + item.overtime_hours + item.double_time_hours);
    std::size_t prefix = 0;
    // The prefix is how much of the pay date must match: for 2026-03-15, seven bytes give
    // "2026-03" and four give "2026". Any other period text leaves it at 0 and accrues the full
    // rate on every regular run.
    if (period == "monthly") prefix = 7;
    else if (period == "annually") prefix = 4;
    if (prefix == 0) return e.pto_accrual_rate;
    // A pay date too short for the prefix matches nothing, so it accrues.
    std::optional<std::string> month_or_year;
    if (run.pay_date.size() >= prefix) month_or_year = run.pay_date.substr(0, prefix);
    auto already = has_vacation_accrual_in_period(db, item.employee_id, month_or_year);
    if (!already) return fail(already.error());
    // A second regular run paid in the same month adds nothing for a monthly accrual, because the
    // first one already did.
    return *already ? 0.0 : e.pto_accrual_rate;
}

}  // namespace

Status record_pay_run_pto(db::Database& db, const models::PayRun& run) {
    for (const auto& item : run.items) {
        auto e = repo::load_employee(db, item.employee_id);
        if (!e) return fail(e.error());
        auto accrual = pto_accrual_before_cap(db, run, *e, item);
        if (!accrual) return fail(accrual.error());
        double hours = *accrual;
        // A cap of 0 or below means no cap. With a cap of 120, a balance of 118 cuts an accrual of
        // 4 to 2, and a balance of 125 gives 0 rather than a negative accrual.
        if (e->pto_max_accrual > 0.0) {
            // Read before this paycheck's used hours are recorded, so they make no room under the
            // cap: at a balance of 120 with a cap of 120, taking 8 hours accrues 0 and leaves 112.
            auto balance = pto_balance_of(db, item.employee_id, "vacation");
            if (!balance) return fail(balance.error());
            hours = std::min(hours, std::max(e->pto_max_accrual - *balance, 0.0));
        }
        const std::string note = run.pay_run_number;
        if (auto r = record_pto_entry(db, item.employee_id, run.id, run.pay_date, hours, "vacation", "accrual", note);
            !r)
            return fail(r.error());
        // Used hours are recorded as negative amounts, accruals as positive ones. Sick time has
        // only a used row here; no sick accrual is recorded.
        if (auto r = record_pto_entry(db, item.employee_id, run.id, run.pay_date, -item.vacation_hours, "vacation",
                                      "used", note);
            !r)
            return fail(r.error());
        if (auto r = record_pto_entry(db, item.employee_id, run.id, run.pay_date, -item.sick_hours, "sick", "used",
                                      note);
            !r)
            return fail(r.error());
    }
    return {};
}

Status post_pay_run(db::Database& db, std::int64_t pay_run_id) {
    // These three updates must come before load_pay_run, or the journal lines would be built from
    // a run without its classes and completed splits.
    if (auto s = repo::stamp_pay_run_classes(db, pay_run_id); !s) return s;
    if (auto s = repo::set_pay_run_posting_version(db, pay_run_id, kCurrentPostingVersion); !s) return s;
    if (auto s = repo::complete_pay_run_splits(db, pay_run_id); !s) return s;
    auto run = repo::load_pay_run(db, pay_run_id);
    if (!run) return fail(run.error());

    std::vector<const models::PayrollItem*> items;
    items.reserve(run->items.size());
    // The pointers refer into run->items, so that vector must not grow or be moved while they are
    // in use.
    for (const auto& item : run->items) items.push_back(&item);
    auto lines = build_payroll_journal_lines(db, *run, items);
    if (!lines) return fail(lines.error());

    models::JournalEntry entry;
    entry.entry_date = run->pay_date;
    entry.description = "Payroll - " + models::pay_run_name(run->pay_date, run->run_type == "off_cycle") + " (" + dates::display_date(run->pay_period_start) +
                        " to " + dates::display_date(run->pay_period_end) + ")";
    entry.source_type = "payroll";
    entry.source_id = pay_run_id;
    entry.is_posted = true;
    entry.lines = std::move(*lines);
    // The number is drawn inside this transaction (an empty number takes a
    // fresh "JE-" one), so nobody takes it in between.
    auto entry_id = ledger::post_journal_entry(db, entry, ledger::PostOptions{.generated_number_prefix = "JE-"});
    if (!entry_id) return fail(entry_id.error());
    if (auto s = repo::link_pay_run_entry(db, pay_run_id, *entry_id); !s) return s;
    if (auto s = record_pay_run_pto(db, *run); !s) return s;
    return repo::set_pay_run_status(db, pay_run_id, models::PayRunStatus::Processed);
}

}  // namespace qv::payroll
