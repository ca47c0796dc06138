/*
 * Compares, for each kind of payroll withholding, what was withheld plus the employer's share with
 * the payments recorded for that kind in the same period. The public function checks both dates
 * and their order before anything is read, then runs the helper in one transaction so that sums
 * and payments come from the same state of the data.
 */
#include "services/payroll/withholdings_owed.hpp"

#include <cmath>

#include "db/connection.hpp"
#include "repositories/payroll/withholding_rows.hpp"
#include "repositories/payroll_tax/tax_payment_sums.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/read_date.hpp"

namespace qv::payroll {

namespace {

// The kind is also the key by which payments are looked up, so changing its text would detach the
// payments recorded under it.
struct WithholdingKind {
    const char* kind;
    const char* label;
    double withheld;
    double employer;
};

Result<std::vector<models::WithholdingOwedRow>> withholding_owed_rows(db::Database& db, std::string_view start_date,
                                                          std::string_view end_date) {
    auto sums = repo::sum_period_withholdings(db, start_date, end_date);
    if (!sums) return fail(sums.error());
    // The array order is the order of the returned rows. Only the retirement plan carries an
    // employer amount here.
    const WithholdingKind kinds[] = {
        {"retirement_plan", "401(k) / retirement plan", sums->retirement_employee, sums->retirement_employer},
        {"health_insurance", "Health, dental and vision premiums", sums->health, 0.0},
        {"hsa", "HSA contributions", sums->hsa, 0.0},
        {"garnishment", "Garnishments", sums->garnishment, 0.0},
        {"other_deduction", "Other deductions and fringe contributions", sums->other, 0.0},
    };
    std::vector<models::WithholdingOwedRow> rows;
    for (const auto& k : kinds) {
        auto paid = repo::sum_tax_payments(db, k.kind, start_date, end_date);
        if (!paid) return fail(paid.error());
        const double paid_cents = round_cents(*paid);
        const double total = round_cents(k.withheld + k.employer);
        // Both sides must be zero to skip a kind. A payment of 25.00 with nothing withheld still
        // gives a row, owing -25.00.
        if (std::abs(total) < 0.005 && std::abs(paid_cents) < 0.005) continue;
        // Withheld 100.00, employer 50.00 and paid 120.00 leave 30.00 owed; an overpayment shows
        // as a negative amount.
        rows.push_back({k.kind, k.label, round_cents(k.withheld), round_cents(k.employer), paid_cents,
                        round_cents(total - paid_cents)});
    }
    return rows;
}

}  // namespace

Result<std::vector<models::WithholdingOwedRow>> withholdings_owed(db::Database& db, std::string_view start_date,
                                                                  std::string_view end_date) {
    if (auto r = check_read_date(start_date, "Start date"); !r) return fail(r.error());
    if (auto r = check_read_date(end_date, "End date"); !r) return fail(r.error());
    if (auto r = require_dates_in_order(start_date, end_date, "The period"); !r) return fail(r.error());
    return db::with_transaction(db, [&]() { return withholding_owed_rows(db, start_date, end_date); });
}

}  // namespace qv::payroll
