/*
 * Runs the federal withholding calculation over a table of pay frequencies, certificate answers,
 * years and wages, and compares the result with amounts worked out to the cent. Each certificate
 * starts from the defaults and changes just the answers its case is about, so a wrong amount
 * points at one rule. The function is called directly, with no database or fixture.
 */
#include <gtest/gtest.h>

#include "services/payroll_tax/federal_withholding.hpp"

namespace {

using qv::models::FilingStatus;
using qv::models::PayFrequency;
using qv::payroll_tax::FederalW4;
using qv::payroll_tax::federal_income_tax_withholding;

struct FederalCase {
    const char* name;
    PayFrequency frequency;
    FederalW4 w4;
    int year;
    double wages;
    // Withholding for one pay period, not for the year, already rounded to cents.
    double expected;
};

TEST(FederalWithholding, SchedulesAndCertificateAnswers) {
    const FederalW4 single{};
    // Halving the schedule also halves the 16,100 taken off first: 52,000 - 8,050 = 43,950 a year
    // is taxed at 7,025, or 270.19 in each of 26 periods.
    FederalW4 two_jobs;
    two_jobs.multiple_jobs = true;
    // 2,000 biweekly gives a yearly tax of 4,060, less than the 5,000 credit. The tax stops at
    // zero instead of going negative, and the extra 10 is added after that.
    FederalW4 big_credit;
    big_credit.dependent_credit = 5000;
    big_credit.extra_withholding = 10;
    FederalW4 separately;
    separately.filing_status = FilingStatus::MarriedFilingSeparately;
    FederalW4 jointly;
    jointly.filing_status = FilingStatus::MarriedFilingJointly;
    FederalW4 head;
    head.filing_status = FilingStatus::HeadOfHousehold;
    FederalW4 on_threshold;  // 66500 - 16100 = 50400, the 22 % threshold
    on_threshold.other_income = 66500;
    // 26 x 2,000 is 52,000, so these deductions alone use up the pay and the 16,100 would take it
    // below zero.
    FederalW4 deductions;
    deductions.deductions = 52000;

    const FederalCase cases[] = {
        {"single biweekly 2026", PayFrequency::Biweekly, single, 2026, 2000, 156.15},
        {"multiple jobs halves the schedule", PayFrequency::Biweekly, two_jobs, 2026, 2000, 270.19},
        {"credit above the tax leaves the extra", PayFrequency::Biweekly, big_credit, 2026, 2000, 10.00},
        {"2024 uses the 2025 schedule", PayFrequency::Biweekly, single, 2024, 2000, 161.60},
        {"2025 schedule", PayFrequency::Biweekly, single, 2025, 2000, 161.60},
        {"2027 uses the 2026 schedule", PayFrequency::Biweekly, single, 2027, 2000, 156.15},
        {"married separately as single", PayFrequency::Biweekly, separately, 2026, 2000, 156.15},
        {"married jointly", PayFrequency::Biweekly, jointly, 2026, 4000, 312.31},
        {"head of household", PayFrequency::Biweekly, head, 2026, 2000, 114.92},
        {"income exactly on a threshold", PayFrequency::Biweekly, on_threshold, 2026, 0, 223.08},
        {"deductions take income to zero", PayFrequency::Biweekly, deductions, 2026, 2000, 0.0},
        {"monthly", PayFrequency::Monthly, single, 2026, 4000, 298.33},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(federal_income_tax_withholding(c.frequency, c.w4, c.year, c.wages), c.expected) << c.name;
}

}  // namespace
