/*
 * Checks how court-ordered deductions are worked out for a paycheck and how they change its net
 * pay. Most tests build the orders and a paycheck without taxes in memory, pass both to
 * settle_garnishments, and read the results that it writes back into the same PayrollItem. The
 * protected amounts per pay frequency are pinned first, because the expected figures for creditor
 * orders rest on them. Only the last test needs a database: it goes through compute_garnishments
 * to show that a failed read is reported and leaves the paycheck alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "models/payroll/paycheck.hpp"
#include "models/payroll/payroll_records.hpp"
#include "services/payroll_tax/garnishment_withholding.hpp"
#include "support/company_db.hpp"

namespace {

using qv::models::Garnishment;
using qv::models::PayFrequency;
using qv::models::PayrollItem;
namespace pt = qv::payroll_tax;

// Percentages are whole numbers, 25 for 25 %. The amount goes into percent or amount according to
// the method, and the other field keeps its default.
Garnishment order(const char* type, const char* method, double amount_or_percent, double max_percent,
                  int priority = 100, bool active = true) {
    Garnishment g;
    g.garnishment_type = type;
    g.method = method;
    (std::string_view(method) == "percent" ? g.percent : g.amount) = amount_or_percent;
    g.max_percent = max_percent;
    g.priority = priority;
    g.is_active = active;
    return g;
}

// A paycheck whose disposable earnings are `disposable` (no taxes) and whose
// deductions are those taxes, so that the garnishment decides the net pay.
PayrollItem garnishable(double disposable) {
    PayrollItem item;
    item.gross_pay = disposable;
    return item;
}

// The frequency matters as much as the earnings: it picks the protected amount that a creditor
// order may not touch.
struct GarnishmentCase {
    const char* name;
    std::vector<Garnishment> orders;
    PayFrequency frequency;
    double disposable;
    double expected;
};

// 30 hours at the federal minimum wage of 7.25 are 217.50 a week. Longer periods scale it by the
// year: 217.50 x 52 / 24 = 471.25 and 217.50 x 52 / 12 = 942.50.
TEST(GarnishmentWithholding, ProtectedEarningsInCents) {
    EXPECT_EQ(pt::protected_earnings_cents(PayFrequency::Weekly), 21750);
    EXPECT_EQ(pt::protected_earnings_cents(PayFrequency::Biweekly), 43500);
    EXPECT_EQ(pt::protected_earnings_cents(PayFrequency::Semimonthly), 47125);
    EXPECT_EQ(pt::protected_earnings_cents(PayFrequency::Monthly), 94250);
}

TEST(GarnishmentWithholding, AmountsWithinTheLimits) {
    // A creditor gets the least of the order, 25 % of the earnings and what lies above the
    // protected amount: 500 biweekly gives min(200, 125, 500 - 435) = 65.00. Child support goes
    // first even with the higher priority number, and its 600.00 uses up the creditor's 250.00.
    // Two creditors share one 250.00: the first takes 200, the second the remaining 50. 3.3339 %
    // of 1,000 is 33.339, cut to 33.33.
    const GarnishmentCase cases[] = {
        {"creditor within the protected earnings", {order("creditor", "fixed", 200, 25)}, PayFrequency::Biweekly,
         500, 65.00},
        {"semimonthly protects 471.25", {order("creditor", "fixed", 200, 25)}, PayFrequency::Semimonthly, 500,
         28.75},
        {"monthly protects 942.50", {order("creditor", "fixed", 200, 25)}, PayFrequency::Monthly, 1000, 57.50},
        {"child support first, the creditor finds no room",
         {order("creditor", "fixed", 200, 25, 1), order("child_support", "percent", 60, 60, 50)},
         PayFrequency::Biweekly, 1000, 600.00},
        {"two creditors share the room",
         {order("creditor", "fixed", 200, 25, 10), order("creditor", "fixed", 100, 25, 20)}, PayFrequency::Biweekly,
         1000, 250.00},
        {"a percentage is truncated to cents", {order("creditor", "percent", 3.3339, 25)}, PayFrequency::Biweekly,
         1000, 33.33},
        {"an inactive order is ignored", {order("creditor", "fixed", 200, 25, 100, false)}, PayFrequency::Biweekly,
         1000, 0.0},
        {"no disposable earnings", {order("child_support", "fixed", 200, 60)}, PayFrequency::Biweekly, 0, 0.0},
        {"the order's own cap", {order("child_support", "fixed", 700, 50)}, PayFrequency::Weekly, 1000, 500.00},
    };
    for (const auto& c : cases) {
        PayrollItem item = garnishable(c.disposable);
        pt::settle_garnishments(c.orders, c.frequency, item, 0, 0, 0);
        EXPECT_DOUBLE_EQ(item.garnishment_amount, c.expected) << c.name;
        EXPECT_DOUBLE_EQ(item.net_pay, std::max(c.disposable - c.expected, 0.0)) << c.name;
    }
}

// The fourth argument only lowers the disposable earnings and is not deducted a second time: 600 -
// 100 - 65 = 435.
TEST(GarnishmentWithholding, LocalTaxesLowerDisposableEarnings) {
    PayrollItem item = garnishable(600);
    item.total_deductions = 100;  // the local tax, already among the deductions
    pt::settle_garnishments({order("creditor", "fixed", 200, 25)}, PayFrequency::Biweekly, item, 100, 0, 0);
    EXPECT_DOUBLE_EQ(item.garnishment_amount, 65.00);  // D = 500
    EXPECT_DOUBLE_EQ(item.net_pay, 435.00);
}

// A repayment stops at the pay that is left, so 300 owed against 200 takes 200 and net pay ends at
// zero. An advance is added after the deductions: 1,000 - 250 + 100 = 850. A negative repayment
// counts as none, or it would raise the net pay.
TEST(GarnishmentWithholding, AdvanceAndRepayment) {
    PayrollItem repay = garnishable(200);
    pt::settle_garnishments({}, PayFrequency::Biweekly, repay, 0, 0, 300);
    EXPECT_DOUBLE_EQ(repay.advance_repayment, 200.00);
    EXPECT_DOUBLE_EQ(repay.net_pay, 0.0);

    PayrollItem advance = garnishable(1000);
    advance.total_deductions = 250;
    pt::settle_garnishments({}, PayFrequency::Biweekly, advance, 0, 100, 0);
    EXPECT_DOUBLE_EQ(advance.advance_amount, 100.00);
    EXPECT_DOUBLE_EQ(advance.net_pay, 850.00);

    PayrollItem negative = garnishable(1000);
    pt::settle_garnishments({}, PayFrequency::Biweekly, negative, 0, 0, -50);
    EXPECT_DOUBLE_EQ(negative.advance_repayment, 0.0);
    EXPECT_DOUBLE_EQ(negative.net_pay, 1000.00);
}

TEST(GarnishmentWithholding, AnUnreadableOrderListFailsThePaycheck) {
    qv::test::CompanyDb company;
    company.exec("DROP TABLE garnishments");
    qv::models::Employee e;
    e.id = 1;
    PayrollItem item = garnishable(1000);
    // A marker that differs from the gross of 1,000, so that any recalculated net pay would show.
    item.net_pay = 1234;
    auto r = pt::compute_garnishments(company.db(), e, item, 0, 0, 0);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), qv::AppError::Kind::Database);
    EXPECT_DOUBLE_EQ(item.net_pay, 1234);  // left as it was
}

}  // namespace
