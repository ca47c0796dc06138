/*
 * Checks the state tax withheld from one paycheck against worked figures, using employees and tax
 * tables built in memory. One test runs a list of cases through the same steps: put the case's
 * table, if it has one, in a map keyed by state, fill the input with pointers to the map and the
 * employee, and compare the result. The other makes two Connecticut calls on one input, changing
 * the employee and the wages between them. Figures that start from annual income take the wages
 * times the pay periods, less deductions, tax them for the year, then divide by the periods and
 * round to cents.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "models/payroll/employee.hpp"
#include "services/payroll/state_withholding.hpp"

namespace {

using qv::models::Employee;
using qv::models::FilingStatus;
using qv::models::PayFrequency;
using qv::models::StateTaxBracket;
using qv::models::StateTaxTable;
using qv::models::StateTaxType;
using qv::payroll::LoadedStateTaxTable;
using qv::payroll::StateTaxTables;

// Leaves deductions, thresholds and allowances unset, so a case turns on just the field it adds.
// For bracketed and no-tax tables the caller changes tax_type afterwards and passes a rate of 0.
StateTaxTable flat_table(const char* code, double rate, int year = 2026) {
    StateTaxTable t;
    t.state_code = code;
    t.tax_year = year;
    t.tax_type = StateTaxType::FlatRate;
    t.flat_rate = rate;
    return t;
}

// base is the tax already due at threshold, and rate applies to the income above it: the 10,000
// bracket below carries 400, which is 4 % of the first 10,000.
StateTaxBracket bracket(const char* status, double threshold, double rate, double base, int order) {
    StateTaxBracket b;
    b.filing_status = status;
    b.threshold = threshold;
    b.rate = rate;
    b.base_tax = base;
    b.bracket_order = order;
    return b;
}

struct WithholdingCase {
    const char* name;
    const char* state;
    // nullopt leaves the state out of the map, which sends the calculation to its fallback rates:
    // 1,000 gives 49.50 in IL and 50.00 for the code XX.
    std::optional<LoadedStateTaxTable> table;
    Employee employee;
    // The status passed in the input, separate from the employee's own state_filing_status.
    FilingStatus status;
    // The state the employee's certificate entries were made for. When it differs from the taxed
    // state, a rate election and additional allowances drop out, while ordinary allowances still
    // count.
    const char* certificate_state;
    double wages;
    double expected;
};

// Weekly pay means 52 periods, so the usual 1,000 in the cases stands for 52,000 a year.
Employee weekly() {
    Employee e;
    e.pay_frequency = PayFrequency::Weekly;
    return e;
}
// Lets a case set employee fields inside the braced list: f edits a fresh weekly employee by
// reference, and the changed employee is returned.
template <class F>
Employee weekly_with(F f) {
    Employee e = weekly();
    f(e);
    return e;
}

TEST(StateWithholding, WorkedFiguresOfEveryRule) {
    // This rate would give 50.00 on 1,000. The cases expect 36.52, 0 and 69.90, so the result has
    // to come from the code letter's own rules. The letter is trimmed and its case ignored: " e "
    // works as E and doesn't fall back to F.
    StateTaxTable ct_table = flat_table("CT", 0.05);
    // Three different rates tell which rows were picked: 10.00 means single, 20.00 married, 30.00
    // the letter table. An unset state status counts as single even when the input says married,
    // and rate table c wins over a state status of single.
    StateTaxTable nj = flat_table("NJ", 0);
    nj.tax_type = StateTaxType::Bracketed;
    const std::vector<StateTaxBracket> nj_brackets = {bracket("single", 0, 0.01, 0, 1),
                                                      bracket("married_filing_jointly", 0, 0.02, 0, 1),
                                                      bracket("table_c", 0, 0.03, 0, 1)};
    // The higher bracket is listed first, so a search that simply kept the last match would stop
    // at the 0 bracket and give 40.00 instead of 48.08.
    StateTaxTable ny = flat_table("NY", 0);
    ny.tax_type = StateTaxType::Bracketed;
    const std::vector<StateTaxBracket> ny_brackets = {bracket("single", 10000, 0.05, 400, 2),
                                                      bracket("single", 0, 0.04, 0, 1)};
    StateTaxTable threshold = flat_table("KY", 0.04);
    threshold.minimum_withholding_threshold = 60000;
    StateTaxTable allowance = flat_table("IL", 0.05);
    allowance.allowance_value = 2600;
    allowance.additional_allowance_value = 1000;
    StateTaxTable co = flat_table("CO", 0.044);
    co.standard_deduction_single = 5200;
    // The deduction depends on claiming an allowance. With none, 6 % falls on the full wages; with
    // one, 10 % of the annual 52,000 is deducted, as that is less than the 15,000 here.
    StateTaxTable sc = flat_table("SC", 0.06);
    sc.standard_deduction_single = 15000;
    // Utah takes 4.5 % of the whole 52,000, which is 2,340, less a credit of K = 0.045 * 20,000,
    // leaving the 1,440 below. The credit then shrinks by 1.3 % of the income above 9,348 (52,000
    // - 42,652), by K at most.
    StateTaxTable ut = flat_table("UT", 0.045);
    ut.standard_deduction_single = 20000;  // K = 900
    // At 1,000 a week: (52,000 - 5,000) * 0.01 / 52 = 9.04. The 250 case is 13,000 a year, or
    // 8,000 after the deduction, and withholds nothing.
    StateTaxTable ca = flat_table("CA", 0.01);
    ca.minimum_withholding_threshold = 10000;
    ca.standard_deduction_single = 5000;
    // The elected 2.5 % replaces this 3 % when the certificate is Arizona's; with a California
    // certificate the table's rate stands and 1,000 gives 30.00.
    StateTaxTable az = flat_table("AZ", 0.03);
    StateTaxTable none = flat_table("TX", 0);
    none.tax_type = StateTaxType::NoTax;

    const WithholdingCase cases[] = {
        {"TX fallback", "TX", std::nullopt, weekly(), FilingStatus::Single, "TX", 1000, 0},
        {"IL fallback", "IL", std::nullopt, weekly(), FilingStatus::Single, "IL", 1000, 49.50},
        {"XX fallback", "XX", std::nullopt, weekly(), FilingStatus::Single, "XX", 1000, 50.00},
        {"AZ election", "AZ", LoadedStateTaxTable{az, {}}, weekly_with([](Employee& e) { e.state_withholding_rate = 0.025; }),
         FilingStatus::Single, "AZ", 1000, 25.00},
        {"AZ election of another state", "AZ", LoadedStateTaxTable{az, {}},
         weekly_with([](Employee& e) { e.state_withholding_rate = 0.025; }), FilingStatus::Single, "CA", 1000, 30.00},
        {"no tax", "TX", LoadedStateTaxTable{none, {}}, weekly(), FilingStatus::Single, "TX", 1000, 0},
        {"CT code F", "CT", LoadedStateTaxTable{ct_table, {}},
         weekly_with([](Employee& e) { e.state_rate_table = "F"; }), FilingStatus::Single, "CT", 1000, 36.52},
        {"CT no certificate single is F", "CT", LoadedStateTaxTable{ct_table, {}}, weekly(), FilingStatus::Single, "CT",
         1000, 36.52},
        {"CT code E", "CT", LoadedStateTaxTable{ct_table, {}},
         weekly_with([](Employee& e) { e.state_rate_table = " e "; }), FilingStatus::Single, "CT", 1000, 0},
        {"CT code N", "CT", LoadedStateTaxTable{ct_table, {}},
         weekly_with([](Employee& e) { e.state_rate_table = "N"; }), FilingStatus::Single, "CT", 1000, 69.90},
        {"NJ without status is single", "NJ", LoadedStateTaxTable{nj, nj_brackets}, weekly(),
         FilingStatus::MarriedFilingJointly, "NJ", 1000, 10.00},
        {"NJ married", "NJ", LoadedStateTaxTable{nj, nj_brackets},
         weekly_with([](Employee& e) { e.state_filing_status = "married"; }), FilingStatus::MarriedFilingJointly, "NJ",
         1000, 20.00},
        {"NJ table c", "NJ", LoadedStateTaxTable{nj, nj_brackets},
         weekly_with([](Employee& e) {
             e.state_filing_status = "single";
             e.state_rate_table = "c";
         }),
         FilingStatus::Single, "NJ", 1000, 30.00},
        {"single brackets serve married", "NY", LoadedStateTaxTable{ny, ny_brackets}, weekly(),
         FilingStatus::HeadOfHousehold, "NY", 1000, 48.08},  // 400 + 0.05 * 42000 = 2500 / 52
        {"threshold above wages", "KY", LoadedStateTaxTable{threshold, {}}, weekly(), FilingStatus::Single, "KY", 1000,
         0},
        {"allowances of another state count", "IL", LoadedStateTaxTable{allowance, {}},
         weekly_with([](Employee& e) {
             e.state_allowances = 2;
             e.state_additional_allowances = 3;
         }),
         FilingStatus::Single, "WI", 1000, 45.00},  // (52000 - 5200) * 0.05 / 52
        {"additional allowances in the certificate's state", "IL", LoadedStateTaxTable{allowance, {}},
         weekly_with([](Employee& e) {
             // Lower-case il still matches IL, so 3 * 1,000 joins 2 * 2,600 to make the 8,200
             // deducted.
             e.state_allowances = 2;
             e.state_additional_allowances = 3;
         }),
         FilingStatus::Single, "il", 1000, 42.12},  // (52000 - 8200) * 0.05 / 52
        {"CO exemption replaces the deduction", "CO", LoadedStateTaxTable{co, {}},
         weekly_with([](Employee& e) { e.state_exemption_amount = 3000; }), FilingStatus::Single, "CO", 1000,
         41.46},  // (52000 - 3000) * 0.044 / 52
        {"CO default deduction", "CO", LoadedStateTaxTable{co, {}}, weekly(), FilingStatus::Single, "CO", 1000,
         39.60},  // (52000 - 5200) * 0.044 / 52
        {"SC no allowances no deduction", "SC", LoadedStateTaxTable{sc, {}}, weekly(), FilingStatus::Single, "SC", 1000,
         60.00},
        {"SC 10% cap", "SC", LoadedStateTaxTable{sc, {}}, weekly_with([](Employee& e) { e.state_allowances = 1; }),
         FilingStatus::Single, "SC", 1000, 54.00},  // deduction min(5200, 15000)
        {"UT 2026 add-on", "UT", LoadedStateTaxTable{ut, {}}, weekly(), FilingStatus::Single, "UT", 1000,
         38.36},  // 1440 + min(900, 42652 * 0.013 = 554.476) = 1994.476 / 52 = 38.355
        {"CA 2026 threshold", "CA", LoadedStateTaxTable{ca, {}}, weekly(), FilingStatus::Single, "CA", 250, 0},
        {"CA above threshold", "CA", LoadedStateTaxTable{ca, {}}, weekly(), FilingStatus::Single, "CA", 1000, 9.04},
    };
    for (const WithholdingCase& c : cases) {
        // Built anew for each case: emplace doesn't replace an existing key, so a shared map would
        // keep an earlier case's table and could supply one to a case meant to have none.
        StateTaxTables tables;
        if (c.table) tables.emplace(c.state, *c.table);
        qv::payroll::StateWithholdingInput in;
        in.state_code = c.state;
        in.wages = c.wages;
        in.tables = &tables;
        in.employee = &c.employee;
        in.filing_status = c.status;
        in.certificate_state = c.certificate_state;
        // The comparison forgives floating-point noise but not a fraction of a cent, so the
        // function has to return an amount already rounded.
        EXPECT_DOUBLE_EQ(qv::payroll::state_withholding_for_state(in), c.expected) << c.name;
    }
}

TEST(StateWithholding, ConnecticutCodesAcrossTheWageRange) {
    // Annual figures from the tables: code A at 30,000 (exemption 12,000 - 6 steps = 6,000, taxable 24,000:
    // 200 + 0.045 * 14,000 = 830; credit 0.14 - 0.01 * 9 -> floor 0.10) = 747 / 12.
    StateTaxTables tables{{"CT", LoadedStateTaxTable{flat_table("CT", 0.05), {}}}};
    Employee e;
    e.pay_frequency = PayFrequency::Monthly;
    e.state_rate_table = "A";
    qv::payroll::StateWithholdingInput in{"CT", 2500, &tables, &e, FilingStatus::Single, "CT"};
    EXPECT_DOUBLE_EQ(qv::payroll::state_withholding_for_state(in), 62.25);
    // Code D: no exemption and no credit, add-back and recapture at 120,000:
    // 4,750 + 0.06 * 20,000 = 5,950; add-back 10 * 25 = 250; recapture 3 steps * 25 = 75.
    e.state_rate_table = "D";
    // The input points at e, so the new code is seen without building it again. 10,000 a month is
    // the 120,000 above, and the parts add up to 6,275 / 12 = 522.92.
    in.wages = 10000;
    EXPECT_DOUBLE_EQ(qv::payroll::state_withholding_for_state(in), 522.92);
}

}  // namespace
