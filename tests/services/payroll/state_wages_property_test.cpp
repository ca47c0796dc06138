// State withholding by each state's own rule, on random paychecks: the
// built-in tables give what their formula says (a flat rate above Ohio's
// exempt amount, graduated brackets, a standard deduction), with no step at
// an amount the rate only starts from; a paycheck's state wages are gross pay
// less its pre-tax deductions with allocation lines or without, and its
// statement lists every tax and deduction, adding up to its totals.
// QV_STATE_WAGES_SEED picks another sequence.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "repositories/payroll/employee_rows.hpp"
#include "repositories/payroll/pay_run_rows.hpp"
#include "services/company_files/default_data.hpp"
#include "services/documents/pay_stub_pdf.hpp"
#include "services/payroll/pay_run_company.hpp"
#include "services/payroll/paycheck_stub.hpp"
#include "services/payroll/state_withholding.hpp"
#include "services/payroll_tax/builtin_state_tables.hpp"
#include "services/payroll_tax/paycheck_state.hpp"
#include "support/pdf_pages.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace {

using namespace qv::payroll;
using qv::to_cents;
using qv::models::PayFrequency;
namespace pt = qv::payroll_tax;

// The states drawn: flat with an exempt amount (OH), flat on all wages (IL,
// PA), flat after a standard deduction (KY, NC), graduated with a zero band
// (MN) or after a deduction (VA), and none (TX).
const char* const kStates[] = {"OH", "IL", "PA", "KY", "NC", "MN", "VA", "TX"};

const pt::BuiltinStateTable& builtin(std::string_view code) {
    for (const auto& t : pt::builtin_state_tables())
        if (t.state_code == code) return t;
    ADD_FAILURE() << "no built-in table for " << code;
    return pt::builtin_state_tables().front();
}

// The state's published annual formula, written out here from the built-in
// row's own figures: single, no allowances. Taxable income is the annual
// wages less the standard deduction; a floor withholds nothing below it; the
// rate (or the brackets) falls on what lies above the exempt amount.
double annual_tax_by_rule(std::string_view code, double annual) {
    const auto& t = builtin(code);
    if (t.tax_type == qv::models::StateTaxType::NoTax) return 0.0;
    const double taxable = std::max(annual - t.deduction_single, 0.0);
    if (taxable < t.minimum_withholding_threshold) return 0.0;
    const double above = std::max(taxable - t.exempt_income_threshold, 0.0);
    if (t.tax_type == qv::models::StateTaxType::FlatRate) return above * t.flat_rate.value_or(0.0);
    const pt::BuiltinBracket* in_force = nullptr;
    for (const auto& b : pt::builtin_state_brackets())
        if (b.state_code == code && b.filing_status == "single" && b.threshold < above) in_force = &b;
    return in_force ? in_force->base_tax + in_force->rate * (above - in_force->threshold) : 0.0;
}

int periods_of(PayFrequency f) { return qv::payroll::pay_periods_per_year(f); }

class StateWagesProperty : public qv::test::PayRunCompanyTest {
protected:
    std::mt19937 rng{std::getenv("QV_STATE_WAGES_SEED")
                         ? std::uint32_t(std::atoi(std::getenv("QV_STATE_WAGES_SEED")))
                         : 20260205u};
    double money(double lo, double hi) { return qv::round_cents(std::uniform_real_distribution<double>(lo, hi)(rng)); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    qv::payroll::StateTaxTables tables;

    void SetUp() override {
        if (scalar("SELECT COUNT(*) FROM state_tax_tables") == 0) {
            ASSERT_TRUE(qv::company_files::seed_default_data(db()));
        }
        for (const char* code : kStates) {
            auto loaded = pt::load_paycheck_state_table(db(), code, "2026-03-02");
            ASSERT_TRUE(loaded && *loaded) << code;
            tables.emplace(code, std::move(**loaded));
        }
    }

    double withheld(const char* code, double wages, PayFrequency f) {
        qv::models::Employee e;
        e.pay_frequency = f;
        qv::payroll::StateWithholdingInput in;
        in.state_code = code;
        in.wages = wages;
        in.tables = &tables;
        in.employee = &e;
        in.certificate_state = code;
        return qv::payroll::state_withholding_for_state(in);
    }
};

// Ohio's figures of the table's own words: 2.75 % of the income above
// $26,050, so 26,049 and 26,051 a year withhold next to nothing (not 0.00 and
// 716.40) and 79,802.16 a year semimonthly withholds 61.59, not 91.44.
TEST_F(StateWagesProperty, OhioTaxesOnlyTheIncomeAboveItsAmount) {
    const struct {
        double annual;
        PayFrequency frequency;
        double expected;
    } cases[] = {
        {26049, PayFrequency::Monthly, 0.00},         {26051, PayFrequency::Monthly, 0.00},
        {26050 + 12 * 100, PayFrequency::Monthly, 2.75}, {79802.16, PayFrequency::Semimonthly, 61.59},
        {20000, PayFrequency::Weekly, 0.00},
    };
    for (const auto& c : cases) {
        const int n = periods_of(c.frequency);
        EXPECT_DOUBLE_EQ(withheld("OH", c.annual / n, c.frequency), c.expected) << c.annual;
    }
}

// Random wages in every drawn state and pay frequency withhold the rule's
// figure, and a dollar more a period never costs more than the top rate of a
// dollar (no cliff) except across a floor.
TEST_F(StateWagesProperty, BuiltInTablesFollowTheirStatesFormula) {
    const PayFrequency frequencies[] = {PayFrequency::Weekly, PayFrequency::Biweekly, PayFrequency::Semimonthly,
                                        PayFrequency::Monthly};
    for (int i = 0; i < 4000; ++i) {
        const char* code = kStates[pick(0, std::size(kStates) - 1)];
        const PayFrequency f = frequencies[pick(0, 3)];
        const int n = periods_of(f);
        const double wages = i % 5 == 0 ? qv::round_cents((builtin(code).exempt_income_threshold +
                                                           builtin(code).deduction_single) / n + money(-20, 20))
                                        : money(0, 12000);
        const double expected = qv::round_cents(annual_tax_by_rule(code, wages * n) / n);
        ASSERT_NEAR(withheld(code, wages, f), expected, 0.0051) << code << " " << wages << " x " << n;
        if (builtin(code).minimum_withholding_threshold == 0) {
            const double step = withheld(code, wages + 1, f) - withheld(code, wages, f);
            ASSERT_LE(step, 0.2 + 0.011) << code << " " << wages << " x " << n;
        }
    }
}

// Random paychecks with allocation lines, pre-tax and after-tax deductions
// and local taxes: the state tax is each state's formula on its part of the
// one state-wage figure (gross less pre-tax deductions, box 16's), and the
// stub lists every tax and deduction, adding up to its totals.
TEST_F(StateWagesProperty, RandomPaychecksFollowTheStateWageFigure) {
    company.exec("INSERT INTO local_tax_definitions (name, default_rate, is_employer_paid) VALUES "
                 "('Columbus City Tax', 0.025, 0), ('Dublin City Tax', 0.02, 0), ('Transit', 0.01, 1)");
    std::vector<std::int64_t> staff;
    static const char* frequencies[] = {"weekly", "biweekly", "semimonthly", "monthly"};
    for (int i = 0; i < 16; ++i) {
        const auto id = hire("E" + std::to_string(i), "Staff" + std::to_string(i));
        std::string set = "pay_frequency = '" + std::string(frequencies[pick(0, 3)]) + "', state = '" +
                          kStates[pick(0, std::size(kStates) - 1)] + "', pay_rate = " + std::to_string(money(15, 90));
        if (chance(0.6))
            set += ", health_insurance_premium = " + std::to_string(money(0, 250)) +
                   ", health_insurance_pretax = " + std::to_string(pick(0, 1)) +
                   ", hsa_contribution = " + std::to_string(money(0, 60));
        if (chance(0.6))
            set += ", retirement_contribution_type = 'percent', retirement_contribution_value = " +
                   std::to_string(pick(1, 8)) + ", employer_match_percent = 50, employer_match_limit = 6";
        company.exec("UPDATE employees SET " + set + " WHERE id = " + std::to_string(id));
        for (int l = 1; l <= 3; ++l)
            if (chance(0.35))
                company.exec("INSERT INTO employee_local_taxes (employee_id, local_tax_id) VALUES (" +
                             std::to_string(id) + ", " + std::to_string(l) + ")");
        staff.push_back(id);
    }

    auto date = *qv::dates::parse_civil_date("2026-01-02");
    int allocated = 0, itemised = 0;
    for (int r = 0; r < 25; ++r) {
        date = *qv::dates::add_days(date, 7);
        const auto run = create_run(run_args(qv::dates::format_civil_date(date), staff));
        ASSERT_NE(run, 0);
        for (const auto id : staff) {
            qv::models::PayrollInput in = hours(money(10, 80), chance(0.3) ? pick(1, 10) : 0);
            if (chance(0.5)) {
                for (int a = pick(1, 3); a > 0; --a) {
                    qv::models::WageAllocationInput line;
                    line.hours = money(1, 40);
                    line.base_rate = money(15, 60);
                    if (chance(0.7)) line.work_state = kStates[pick(0, std::size(kStates) - 1)];
                    in.wage_allocations.push_back(line);
                }
                ++allocated;
            }
            in.bonus = chance(0.2) ? money(0, 500) : 0;
            auto item = update_payroll_item(db(), run, id, in);
            ASSERT_TRUE(item) << error_text(item);
            auto e = qv::repo::load_employee(db(), id);
            ASSERT_TRUE(e);

            const double premiums = item->health_insurance + item->dental_insurance + item->vision_insurance;
            const double state_wages = std::max(item->gross_pay - item->retirement_employee - item->hsa_contribution -
                                                    (e->health_insurance_pretax ? premiums : 0.0),
                                                0.0);
            const auto parts = pt::paycheck_state_wages(*e, in, item->gross_pay, state_wages);
            std::int64_t parts_cents = 0;
            double expected = 0.0;
            for (const auto& [code, wages] : parts) {
                parts_cents += to_cents(wages);
                const int n = periods_of(e->pay_frequency);
                expected += qv::round_cents(annual_tax_by_rule(code, wages * n) / n);
            }
            EXPECT_EQ(parts_cents, to_cents(state_wages)) << "run " << r << " employee " << id;
            EXPECT_NEAR(item->state_tax, expected, 0.0051) << "run " << r << " employee " << id;
        }

        auto loaded = qv::repo::load_pay_run(db(), run);
        ASSERT_TRUE(loaded);
        for (const auto& item : loaded->items) {
            auto f = qv::payroll::paycheck_stub_figures(db(), *loaded, item);
            ASSERT_TRUE(f) << format_app_error(f.error());
            std::int64_t lines = 0;
            for (const auto& l : f->taxes_and_deductions) {
                lines += to_cents(l.current);
                EXPECT_FALSE(l.label == "Other" && std::abs(l.current) > 0.005)
                    << "run " << r << " employee " << item.employee_id << ": " << l.current << " not itemised";
            }
            EXPECT_EQ(lines, to_cents(f->deductions_total.current)) << "run " << r;
            EXPECT_EQ(to_cents(f->deductions_total.current), to_cents(item.total_deductions));
            std::int64_t earned = 0;
            for (const auto& l : f->earnings) earned += to_cents(l.current);
            EXPECT_EQ(earned, to_cents(f->gross.current));
            std::int64_t adjusted = 0;
            for (const auto& l : f->adjustments) adjusted += to_cents(l.current);
            // A paycheck withholding more than it pays nets at 0 (approval refuses it).
            const std::int64_t paid = to_cents(f->gross.current) - to_cents(f->deductions_total.current) + adjusted;
            EXPECT_EQ(std::max<std::int64_t>(paid, 0), to_cents(f->net.current))
                << "run " << r << " employee " << item.employee_id;
            if (f->taxes_and_deductions.size() > 5) ++itemised;
        }
        ASSERT_TRUE(delete_pay_run(db(), run));
    }
    EXPECT_GT(allocated, 50);
    EXPECT_GT(itemised, 20);
}

}  // namespace
