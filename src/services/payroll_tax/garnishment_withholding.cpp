/*
 * Splits a paycheck's disposable earnings among the employee's active orders, then works out the
 * advance repayment and net pay from what remains. Child support is taken first under its own cap,
 * and what it took shrinks the room for the other orders. The paycheck must already hold its gross
 * pay, taxes and total deductions, local taxes included, because they are read here and not
 * recomputed.
 */
#include "services/payroll_tax/garnishment_withholding.hpp"

#include <algorithm>
#include <cmath>

#include "services/payroll/garnishments.hpp"
#include "util/money.hpp"

namespace qv::payroll_tax {

namespace {

constexpr std::int64_t kProtectedWeeklyCents = 30 * 725;

// Down to whole cents. The cent count is nudged by a millionth of a cent
// first so that a binary double just below a whole cent (0.29 * 100 is
// 28.999...) is not cut a cent short.
double truncate_cents(double x) { return std::floor(x * 100.0 + 1e-6) / 100.0; }

bool is_child_support(const models::Garnishment& g) { return g.garnishment_type == "child_support"; }

// Percentages are whole numbers, so 25 means a quarter. An order for a fixed 200 with a maximum of
// 25 percent wants 150 when disposable earnings are 600.
double wanted_amount(const models::Garnishment& g, double disposable) {
    const double wanted = g.method == "percent" ? g.percent / 100.0 * disposable : g.amount;
    return std::min(wanted, g.max_percent / 100.0 * disposable);
}

// Withholds from `room` for each order of the group in turn; the sum taken.
double withhold_within(const std::vector<const models::Garnishment*>& group, double disposable, double room) {
    double taken = 0.0;
    for (const models::Garnishment* g : group) {
        // Less than half a cent of room is rounding residue from the subtractions below, so the
        // remaining orders get nothing.
        if (room <= 0.005) break;
        const double amount = truncate_cents(std::max(std::min(wanted_amount(*g, disposable), room), 0.0));
        if (amount > 0.0) {
            taken += amount;
            room -= amount;
        }
    }
    return taken;
}

// The most generous order sets the cap for its whole group, while wanted_amount still holds each
// order to its own. An empty group gives 0 and so no room.
double highest_max_percent(const std::vector<const models::Garnishment*>& group) {
    double highest = 0.0;
    for (const models::Garnishment* g : group) highest = std::max(highest, g->max_percent);
    return highest;
}

}  // namespace

std::int64_t protected_earnings_cents(models::PayFrequency frequency) {
    switch (frequency) {
        case models::PayFrequency::Weekly: return kProtectedWeeklyCents;
        case models::PayFrequency::Biweekly: return kProtectedWeeklyCents * 2;
        // Multiplying before dividing keeps the integer arithmetic exact: 21750 * 52 / 24 is
        // 47125, whereas 52 / 24 alone would be cut to 2.
        case models::PayFrequency::Semimonthly: return kProtectedWeeklyCents * 52 / 24;
        case models::PayFrequency::Monthly: return kProtectedWeeklyCents * 52 / 12;
    }
    return kProtectedWeeklyCents * 2;
}

void settle_garnishments(const std::vector<models::Garnishment>& orders, models::PayFrequency frequency,
                         models::PayrollItem& item, double local_taxes, double advance_amount,
                         double requested_repayment) {
    std::vector<const models::Garnishment*> active;
    for (const auto& g : orders)
        if (g.is_active) active.push_back(&g);
    // The sort has to be stable, since orders of equal priority are paid in list order and an
    // earlier one can use up the room.
    std::stable_sort(active.begin(), active.end(), [](auto* a, auto* b) { return a->priority < b->priority; });

    // Taxes alone reduce disposable earnings. Retirement, premiums and HSA contributions lower net
    // pay but not the base for the orders.
    const double disposable = std::max(
        item.gross_pay - item.federal_tax - item.state_tax - item.social_security - item.medicare - local_taxes, 0.0);
    double withheld = 0.0;
    if (!active.empty() && disposable > 0.0) {
        std::vector<const models::Garnishment*> support;
        std::vector<const models::Garnishment*> others;
        for (auto* g : active) (is_child_support(*g) ? support : others).push_back(g);
        const double support_taken =
            withhold_within(support, disposable, highest_max_percent(support) / 100.0 * disposable);
        const double protected_amount = from_cents(protected_earnings_cents(frequency));
        // The smaller of the percentage cap and the excess over protected earnings, less the
        // support already taken. On a weekly 500 with a 25 percent cap and 100 of support, that is
        // min(125, 282.50) - 100 = 25.
        const double other_room =
            std::max(std::min(highest_max_percent(others) / 100.0 * disposable,
                              std::max(disposable - protected_amount, 0.0)) -
                         support_taken,
                     0.0);
        withheld = support_taken + withhold_within(others, disposable, other_room);
    }
    item.garnishment_amount = round_cents(withheld);

    // Local taxes are not subtracted here because total_deductions already holds them.
    // Garnishments are not part of that total, so they come off separately.
    const double available = item.gross_pay - item.total_deductions + item.reimbursements - item.cash_tips -
                             item.shareholder_health + advance_amount - item.garnishment_amount;
    // A negative repayment asked for counts as none (it would raise net pay).
    item.advance_repayment =
        round_cents(std::min(std::max(available, 0.0), std::max(requested_repayment, 0.0)));
    item.advance_amount = round_cents(advance_amount);
    // The repayment is capped by what is available, so the floor matters when deductions exceed
    // pay. With 550 available and 600 requested, 550 is repaid and net pay is 0.
    item.net_pay = round_cents(std::max(available - item.advance_repayment, 0.0));
}

Status compute_garnishments(db::Database& db, const models::Employee& e, models::PayrollItem& item,
                            double local_taxes, double advance_amount, double requested_repayment) {
    auto orders = payroll::list_garnishments(db, e.id.value_or(0));
    if (!orders) return fail(orders.error());
    settle_garnishments(*orders, e.pay_frequency, item, local_taxes, advance_amount, requested_repayment);
    return {};
}

}  // namespace qv::payroll_tax
