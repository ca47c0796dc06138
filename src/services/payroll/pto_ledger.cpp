/*
 * Keeps each stored leave balance in step with its ledger by sending changes through one sequence
 * of read, update and insert. record_pto_entry works from a difference in hours; set_pto_balance
 * turns a wanted balance into such a difference and hands it on. Both open a transaction and the
 * inner one joins the outer, so the balance that set_pto_balance reads is the one the entry is
 * applied to. The other functions pass their query straight to the repository.
 */
#include "services/payroll/pto_ledger.hpp"

#include <cmath>
#include <utility>

#include "db/connection.hpp"
#include "repositories/payroll/employee_rows.hpp"
#include "repositories/payroll/pto_rows.hpp"
#include "services/payroll/payroll_figures.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::payroll {

Result<double> pto_balance_of(db::Database& db, std::int64_t employee_id, std::string_view leave_type) {
    return repo::read_pto_balance(db, employee_id, leave_type);
}

Result<double> record_pto_entry(db::Database& db, std::int64_t employee_id, std::optional<std::int64_t> pay_run_id,
                                std::string_view entry_date, double hours, std::string_view leave_type,
                                std::string_view kind, std::optional<std::string> note) {
    // The balance read, its update and the row are one unit: two entries
    // cannot interleave and a failed insert leaves the balance as it was.
    return db::with_transaction(db, [&]() -> Result<double> {
        // Rounded before the zero test and the sum, so the row's hours and the balance move by the
        // same amount.
        const double h = round_cents(hours);
        auto before = repo::read_pto_balance(db, employee_id, leave_type);
        if (!before) return before;
        // h is already in hundredths, so this is a zero test that tolerates floating-point noise:
        // 0.004 hours rounds to 0 and the balance comes back as read.
        if (std::fabs(h) < 0.005) return *before;
        const double after = round_cents(*before + h);
        if (auto w = repo::write_pto_balance(db, employee_id, leave_type, after); !w) return fail(w.error());
        repo::PtoRow row{employee_id, pay_run_id, std::string(entry_date), std::string(leave_type),
                         std::string(kind), h, after, std::move(note)};
        if (auto ins = repo::insert_pto_row(db, row); !ins) return fail(ins.error());
        return after;
    });
}

Result<bool> has_vacation_accrual_in_period(db::Database& db, std::optional<std::int64_t> employee_id,
                                            std::optional<std::string> period_prefix) {
    return repo::vacation_accrual_exists(db, employee_id, std::move(period_prefix));
}

Status set_pto_balance(db::Database& db, std::int64_t employee_id, std::string_view leave_type,
                       std::string_view date, double new_balance, std::optional<std::string> note) {
    if (leave_type != "vacation" && leave_type != "sick")
        return fail(AppError::validation("Leave is vacation or sick"));
    // Entry dates are compared as text (monthly and yearly accrual prefixes),
    // so only a real, zero-padded day is taken.
    if (auto d = parse_calendar_date_field(date, "Date"); !d) return d;
    if (auto b = check_payroll_limit(new_balance, "Balance"); !b) return b;
    return db::with_transaction(db, [&]() -> Status {
        // An unknown employee is named, not answered as a row the query missed.
        if (auto e = repo::load_employee(db, employee_id); !e) return fail(e.error());
        // The ledger takes changes, not targets, so the difference is worked out here: with 10.25
        // stored and 12 wanted, the entry is 1.75 and the balance after it 12.00. A balance
        // already at the target writes no row and still succeeds.
        auto before = repo::read_pto_balance(db, employee_id, leave_type);
        if (!before) return fail(before.error());
        auto r = record_pto_entry(db, employee_id, std::nullopt, date, new_balance - *before, leave_type,
                                  "adjustment", note ? std::move(note) : std::optional<std::string>("Adjusted by hand"));
        if (!r) return fail(r.error());
        return {};
    });
}

Result<std::vector<models::PtoLedgerEntry>> list_pto_ledger(db::Database& db, std::int64_t employee_id) {
    return repo::list_pto_ledger_rows(db, employee_id);
}

}  // namespace qv::payroll
